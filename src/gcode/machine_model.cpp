#include "gcode/machine_model.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pyrolux {
namespace {

[[noreturn]] void Fail(const GcodeBlock& block, const std::string& what) {
    throw Error("line " + std::to_string(block.line) + ": " + what);
}

// The mean depth below Z 0 while Z runs evenly from z0 to z1 (0 when it stays above).
double MeanDepth(double z0, double z1) {
    if (z0 >= 0 && z1 >= 0) return 0;
    if (z0 <= 0 && z1 <= 0) return -(z0 + z1) / 2;
    const double below = -std::min(z0, z1), above = std::max(z0, z1);
    return below * below / (2 * (below + above));
}

// The share of the way from z0 to z1 that lies below Z 0.
double ShareBelow(double z0, double z1) {
    if (z0 >= 0 && z1 >= 0) return 0;
    if (z0 <= 0 && z1 <= 0) return 1;
    const double below = -std::min(z0, z1), above = std::max(z0, z1);
    return below / (below + above);
}

bool On(GcodeBlock::Tool tool) {
    return tool == GcodeBlock::Tool::OnClockwise || tool == GcodeBlock::Tool::OnCounter;
}

constexpr std::uint64_t kProgressStep = 8 << 20;

}  // namespace

void Extent::Add(double x, double y) {
    if (!any) {
        any = true;
        left = right = x;
        bottom = top = y;
        return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
}

MachineModel::MachineModel(const MachineFigures& figures, double dotSize)
    : figures_(figures), planner_(figures.acceleration), burns_(dotSize) {}

// The laser's power on a move: S on feed moves while the tool is on (a switched tool
// with no S at all counts 1), and in a program that has not switched the tool yet; or
// the analog output's value.
double MachineModel::LaserPower(bool feedMove) const {
    if (!feedMove) return 0;
    double power = analogPower_;
    if (On(tool_)) power = std::max(power, power_ ? *power_ : 1.0);
    else if (tool_ == GcodeBlock::Tool::None && power_) power = std::max(power, *power_);
    return power;
}

// The laser's power standing still: while the tool is switched on, or the analog
// output is set.
double MachineModel::DwellPower() const {
    if (!On(tool_)) return analogPower_;
    return std::max(analogPower_, power_ ? *power_ : 1.0);
}

void MachineModel::Run(const GcodeBlock& block) {
    if (ended_) return;
    ++report_.lines;
    if (block.units == GcodeBlock::Units::Inch) unit_ = 25.4;
    if (block.units == GcodeBlock::Units::Millimetre) unit_ = 1;
    if (block.distance != GcodeBlock::Distance::None)
        relative_ = block.distance == GcodeBlock::Distance::Relative;
    if (block.Has(GcodeBlock::kF)) feed_ = block.f;
    if (block.Has(GcodeBlock::kS)) power_ = block.s;
    if (block.analogOutput && block.output == 0) analogPower_ = block.outputValue;
    if (block.tool != GcodeBlock::Tool::None) {
        // Switching the tool waits for the moves before it to end.
        if (block.tool != tool_) planner_.Stop();
        tool_ = block.tool;
    }
    if (block.motion != GcodeBlock::Motion::None) motion_ = block.motion;
    if (block.dwell) Dwell(block);
    if (block.HasAxis()) MoveTo(block);
    if (block.programEnd) {
        planner_.Stop();
        tool_ = GcodeBlock::Tool::Off;
        ended_ = true;
    }
}

void MachineModel::Dwell(const GcodeBlock& block) {
    const double seconds =
        figures_.dwellUnits == DwellUnits::Milliseconds ? block.p / 1000 : block.p;
    planner_.Wait(seconds);
    if (!(seconds > 0)) return;
    double energy = DwellPower() * seconds;
    if (z_ < 0) energy += -z_ * seconds;
    burns_.Point(x_, y_, energy);
}

void MachineModel::MoveTo(const GcodeBlock& block) {
    if (motion_ == GcodeBlock::Motion::None) Fail(block, "a move before any G0 or G1");
    const bool feedMove = motion_ == GcodeBlock::Motion::Feed;
    double rate = figures_.rapidRate;  // mm/min
    if (feedMove) {
        if (!feed_) Fail(block, "a feed move (G1) before any feed rate F");
        if (!(*feed_ > 0)) Fail(block, "a feed move (G1) at feed 0");
        rate = std::min(rate, *feed_ * unit_);
    }
    auto target = [&](GcodeBlock::Word w, double value, double now) {
        if (!block.Has(w)) return now;
        return relative_ ? now + value * unit_ : value * unit_;
    };
    const double x1 = target(GcodeBlock::kX, block.x, x_);
    const double y1 = target(GcodeBlock::kY, block.y, y_);
    const double z1 = target(GcodeBlock::kZ, block.z, z_);
    const double dx = x1 - x_, dy = y1 - y_, dz = z1 - z_;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);

    if (!report_.travel.any) report_.travel.Add(x_, y_);
    report_.travel.Add(x1, y1);
    if (length > 0) {
        const double speed = rate / 60;  // mm/s
        planner_.Move(dx, dy, dz, speed);
        const double seconds = length / speed;
        const double power = LaserPower(feedMove);
        const double below = ShareBelow(z_, z1);
        if (power > 0 || below > 0) {
            const double z0 = z_;
            if (below > 0) {
                burns_.Line(x_, y_, x1, y1, [&](std::int64_t k, std::int64_t n) {
                    const double part = seconds / static_cast<double>(n);
                    const double za = z0 + dz * static_cast<double>(k) / static_cast<double>(n);
                    const double zb = z0 + dz * static_cast<double>(k + 1) / static_cast<double>(n);
                    return (power + MeanDepth(za, zb)) * part;
                });
            } else {
                // A laser above the material: the same energy along the whole move.
                burns_.Line(x_, y_, x1, y1, [&](std::int64_t, std::int64_t n) {
                    return power * seconds / static_cast<double>(n);
                });
            }
            const double marking = power > 0 ? length : length * below;
            report_.travelOn += marking;
            report_.travelOff += length - marking;
        } else {
            report_.travelOff += length;
        }
    }
    x_ = x1;
    y_ = y1;
    z_ = z1;
}

MachineReport MachineModel::Report() {
    MachineReport report = report_;
    report.seconds = planner_.Seconds();
    report.burntPoints = burns_.Burnt();
    if (!burns_.Empty()) {
        report.burnt.Add(burns_.Left(), burns_.Bottom());
        report.burnt.Add(burns_.Right(), burns_.Top());
    }
    return report;
}

std::optional<GcodePreview> PreviewGcodeFile(const std::filesystem::path& path,
                                             const PreviewOptions& options) {
    try {
        GcodeFileReader reader(path);
        MachineModel model(options.figures, options.dotSize);
        GcodeBlock block;
        bool any = false;
        std::uint64_t nextProgress = kProgressStep;
        try {
            while (!model.Ended() && reader.Next(block)) {
                any = true;
                model.Run(block);
                if (options.progress && reader.BytesRead() >= nextProgress) {
                    nextProgress = reader.BytesRead() + kProgressStep;
                    if (!options.progress(reader.BytesRead(), reader.Size())) return std::nullopt;
                }
            }
        } catch (const GcodeSyntaxError& e) {
            if (!any) throw Error(std::string("not a G-code program: ") + e.what());
            throw;
        }
        if (!any) {
            throw Error(reader.Size() == 0
                            ? "the file is empty"
                            : "the file holds no G-code, only blank lines and comments");
        }
        GcodePreview preview;
        preview.report = model.Report();
        preview.report.lines = reader.Lines();
        if (options.picture) preview.picture = model.Burns().Picture();
        return preview;
    } catch (const Error& e) {
        throw Error(path.string() + ": " + e.what());
    }
}

}  // namespace pyrolux

#pragma once
// A machine that runs a program written by one of the shipped post-processors and
// records what it burns: for each cell of the picture how often it was burnt and the
// dose it got (the tool's power as a fraction of full power, times the milliseconds it
// spent on the cell), and every fault a real machine would show: the tool on during a
// rapid, a burn off a cell's centre or across part of a cell, the tool left on at the
// end.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "gcode_checks.h"

namespace pyrolux::testing {

// How the machine's tool is driven.
enum class Tool {
    LaserM4,        // GRBL laser mode: G1 burns at S / power while M3 or M4 is on; G0 never burns
    SmoothieLaser,  // Smoothieware: G1 burns at its S (a fraction of full power); G0 never burns
    AnalogOut,      // LinuxCNC M67 / M68 E0 Q: every move burns at Q / power
    Spindle,        // M3 switches the tool on (at S / power if S is given); moves and dwells burn
    HotTip,         // Z below 0 is the tip on the wood: touching and dwelling there burns
};

// The picture's cells in machine coordinates: column c and row r (0 at the top) have
// their centre at (left + (c + 1/2) d, top - (r + 1/2) d).
struct CellGrid {
    int w = 0, h = 0;
    double d = 0;
    double left = 0, top = 0;

    double Right() const { return left + w * d; }
    double Bottom() const { return top - h * d; }
};

struct BurnRecord {
    std::vector<int> burns;    // per cell r * w + c
    std::vector<double> dose;  // per cell, fraction of full power x milliseconds
    std::vector<std::string> faults;
};

class BurnSimulator {
public:
    BurnSimulator(Tool tool, CellGrid grid, double fullPower)
        : tool_(tool), grid_(grid), fullPower_(fullPower) {
        record_.burns.assign(static_cast<std::size_t>(grid.w * grid.h), 0);
        record_.dose.assign(record_.burns.size(), 0.0);
    }

    void Run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) Line(line);
        if (ToolOn() || (tool_ == Tool::AnalogOut && q_ > 0) || (tool_ == Tool::HotTip && z_ < 0))
            Fault("the tool is left on at the end");
        std::string last;
        for (const std::string& line : lines)
            if (!line.empty()) last = line;
        if (last != "M2" && last != "M30")
            Fault("the program does not end with M2 or M30: " + last);
    }

    const BurnRecord& Record() const { return record_; }

private:
    static constexpr double kEps = 1e-6;

    void Fault(const std::string& what) { record_.faults.push_back(what); }

    bool ToolOn() const {
        return tool_ != Tool::HotTip && tool_ != Tool::SmoothieLaser && tool_ != Tool::AnalogOut &&
               on_;
    }

    // The power of the tool as a fraction of full power, for a move of this mode.
    double MovePower(int motion) const {
        switch (tool_) {
            case Tool::LaserM4: return motion == 1 && on_ ? s_ / fullPower_ : 0;
            case Tool::SmoothieLaser: return motion == 1 ? s_ : 0;
            case Tool::AnalogOut: return q_ / fullPower_;
            case Tool::Spindle: return on_ ? (sGiven_ ? s_ / fullPower_ : 1.0) : 0;
            case Tool::HotTip: return 0;
        }
        return 0;
    }

    std::optional<int> CellAt(double x, double y) const {
        const double c = (x - grid_.left) / grid_.d - 0.5;
        const double r = (grid_.top - y) / grid_.d - 0.5;
        const double cr = std::round(c), rr = std::round(r);
        if (std::abs(c - cr) > kEps || std::abs(r - rr) > kEps) return std::nullopt;
        if (cr < 0 || rr < 0 || cr >= grid_.w || rr >= grid_.h) return std::nullopt;
        return static_cast<int>(rr) * grid_.w + static_cast<int>(cr);
    }

    void Burn(int cell, double dose) {
        ++record_.burns[static_cast<std::size_t>(cell)];
        record_.dose[static_cast<std::size_t>(cell)] += dose;
    }

    bool OnFrame(double x0, double y0, double x1, double y1) const {
        const auto near = [](double a, double b) { return std::abs(a - b) < kEps; };
        const bool vertical = near(x0, x1) && (near(x0, grid_.left) || near(x0, grid_.Right()));
        const bool horizontal = near(y0, y1) && (near(y0, grid_.top) || near(y0, grid_.Bottom()));
        return vertical || horizontal;
    }

    // A burning move: the contour along the frame burns no cell; anything else must be a
    // stroke along a row's centre line from one cell edge to another, and burns the
    // cells it crosses for the time it spends on each.
    void BurnMove(double x0, double y0, double x1, double y1, double power,
                  const std::string& line) {
        if (OnFrame(x0, y0, x1, y1)) return;
        const double row = (grid_.top - y0) / grid_.d - 0.5;
        const double from = (std::min(x0, x1) - grid_.left) / grid_.d;
        const double to = (std::max(x0, x1) - grid_.left) / grid_.d;
        if (std::abs(y0 - y1) > kEps || std::abs(row - std::round(row)) > kEps ||
            std::abs(from - std::round(from)) > kEps || std::abs(to - std::round(to)) > kEps ||
            row < -kEps || std::round(row) >= grid_.h || from < -kEps || std::round(to) > grid_.w) {
            Fault("a burning move that is not a stroke across whole cells of a row: " + line);
            return;
        }
        if (feed_ <= 0) {
            Fault("a burning move without a feed: " + line);
            return;
        }
        const double ms = 60000.0 * grid_.d / feed_;
        for (int c = static_cast<int>(std::round(from)); c < static_cast<int>(std::round(to)); ++c)
            Burn(static_cast<int>(std::round(row)) * grid_.w + c, power * ms);
    }

    void DwellAt(double seconds, const std::string& line) {
        double power = 0;
        if (tool_ == Tool::Spindle && on_) power = sGiven_ ? s_ / fullPower_ : 1.0;
        if (tool_ == Tool::HotTip && z_ < 0) power = 1.0;
        if (power <= 0) return;
        const auto cell = CellAt(x_, y_);
        if (!cell) {
            Fault("a dwell with the tool on off a cell's centre: " + line);
            return;
        }
        // A touching tip has already counted its burn when it came down.
        if (tool_ == Tool::HotTip) record_.dose[static_cast<std::size_t>(*cell)] += seconds * 1000;
        else Burn(*cell, power * seconds * 1000);
    }

    void Line(const std::string& line) {
        const auto words = ParseGcodeLine(line, "GMXYZFSPEQ");
        if (!words) {
            Fault("not G-code: " + line);
            return;
        }
        std::optional<double> x, y, z, p, q;
        bool dwell = false, analog = false;
        for (const GcodeWord& w : *words) {
            switch (w.letter) {
                case 'X': x = w.value; break;
                case 'Y': y = w.value; break;
                case 'Z': z = w.value; break;
                case 'P': p = w.value; break;
                case 'Q': q = w.value; break;
                case 'F': feed_ = w.value; break;
                case 'S':
                    s_ = w.value;
                    sGiven_ = true;
                    break;
                case 'G':
                    if (w.value == 0 || w.value == 1) motion_ = static_cast<int>(w.value);
                    if (w.value == 4) dwell = true;
                    break;
                case 'M':
                    if (w.value == 3 || w.value == 4) on_ = true;
                    if (w.value == 5) on_ = false;
                    if (w.value == 67 || w.value == 68) analog = true;
                    break;
                default: break;
            }
        }
        // Spindle and output changes come before the line's motion.
        if (analog) {
            if (!q) Fault("M67 or M68 without Q: " + line);
            else q_ = *q;
        }
        if (dwell) {
            if (!p) Fault("G4 without P: " + line);
            else DwellAt(*p, line);
        }
        if (!x && !y && !z) return;
        if (motion_ < 0) {
            Fault("a move before any G0 or G1: " + line);
            return;
        }
        const double nx = x.value_or(x_), ny = y.value_or(y_), nz = z.value_or(z_);
        const double power = MovePower(motion_);
        if (motion_ == 0 && power > 0) Fault("the tool is on during a rapid: " + line);
        if (tool_ == Tool::HotTip) {
            if (z_ < 0 && (nx != x_ || ny != y_)) Fault("the tip drags over the wood: " + line);
            if (z_ >= 0 && nz < 0) {
                const auto cell = CellAt(nx, ny);
                if (cell) Burn(*cell, 0);
                else Fault("the tip touches off a cell's centre: " + line);
            }
        } else if (power > 0 && (nx != x_ || ny != y_)) {
            BurnMove(x_, y_, nx, ny, power, line);
        }
        x_ = nx;
        y_ = ny;
        z_ = nz;
    }

    Tool tool_;
    CellGrid grid_;
    double fullPower_;
    BurnRecord record_;
    double x_ = 0, y_ = 0, z_ = 0;
    double feed_ = 0, s_ = 0, q_ = 0;
    bool sGiven_ = false;
    bool on_ = false;
    int motion_ = -1;
};

}  // namespace pyrolux::testing

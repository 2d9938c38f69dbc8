// The whole generation, end to end: a dotted 4000 x 3000 picture through the shipped
// GRBL post-processor into a file, one script call per pixel. In the same run, the
// floor: a plain C++ loop that visits the pixels in the same order and writes the same
// lines to the same kind of file without any script. Both report pixels per second
// ("px/s"); the run ends with the two figures and their ratio.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/clock.h"
#include "filters/dither.h"
#include "gcode/generator.h"
#include "gcode/output_file.h"
#include "gcode/scan_order.h"
#include "image/bitmap.h"
#include "vbscript/script_control.h"

namespace {

using namespace pyrolux;
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kPixels = kWidth * double{kHeight};
const fs::path kGrbl = fs::path(PYROLUX_SHIPPED_POSTPROCESSORS) / "GRBL Laser.ppc";

// Soft shapes dithered into dots, about half of them black, as a prepared photo is.
const TBitmap& DottedPicture() {
    static const TBitmap picture = [] {
        TBitmap grey(kWidth, kHeight, TPixelFormat::pf32bit);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* p = grey.ScanLine(y);
            for (int x = 0; x < kWidth; ++x, p += 4) {
                const double shade = 0.5 + 0.4 * std::sin(x / 370.0) * std::cos(y / 260.0);
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 * shade);
            }
        }
        TBitmap dots;
        DitherToDots(grey, dots);
        return dots;
    }();
    return picture;
}

// A folder for the programs, removed at the end.
struct Scratch {
    fs::path folder = fs::temp_directory_path() / ("pyrolux-gcode-bench-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(folder); }
    ~Scratch() { fs::remove_all(folder); }
};
Scratch& Folder() {
    static Scratch scratch;
    return scratch;
}

double g_scriptRate = 0;
double g_floorRate = 0;

// Whether the two programs are the same, byte for byte: the floor must do the work the
// script does, no less.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount()) return false;
        if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
        if (fa.gcount() == 0) return true;
    }
}

class ToFile final : public GenerationObserver {
public:
    explicit ToFile(fs::path path) : path_(std::move(path)) {}
    std::optional<fs::path> ChooseOutputFile(const PostprocessorSettings&) override { return path_; }

private:
    fs::path path_;
};

void BM_GenerateThroughGrblScript(benchmark::State& state) {
    const fs::path script = Folder().folder / "GRBL Laser.ppc";
    fs::copy_file(kGrbl, script, fs::copy_options::overwrite_existing);
    const fs::path output = Folder().folder / "script.nc";
    TBitmap picture = DottedPicture();
    TQuickPixels pixels;
    vbs::ScriptControl control;
    ScriptControlHost host(control);
    ToFile observer(output);
    TSteadyClock clock;
    GcodeJob job;
    for (auto _ : state) {
        const GenerationResult result =
            GenerateGcode(job, script, {picture, picture, pixels}, host, observer, clock);
        if (result.outcome != GenerationOutcome::Written) state.SkipWithError("not written");
    }
    state.counters["px/s"] = benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- the floor: the GRBL post-processor's lines, formatted in C++ ------------------

// A coordinate to three decimals, halves to even, without trailing zeros, as the
// script's Num() writes it.
void AppendNumber(std::string& line, double value) {
    double r = std::nearbyint(value * 1000) / 1000;
    if (std::abs(r) < 0.0005) r = 0;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, r).ptr;
    line.append(text, end);
}

class FloorWriter {
public:
    FloorWriter(GcodeOutputFile& out, double dot, int power) : out_(out), dot_(dot), power_(power) {}

    void Pixel(double x, double y, int value) {
        if (!started_) {
            dir_ = 1;
        } else if (y == lastY_) {
            if (x > lastX_) dir_ = 1;
            else if (x < lastX_) dir_ = -1;
        } else {
            dir_ = -dir_;
        }
        started_ = true;
        lastX_ = x;
        lastY_ = y;
        const long s = std::lround(std::nearbyint(power_ * (255 - value) / 255.0));
        if (s <= 0) return;
        // With the zero point on the left a dot burns the cell from x to x + d,
        // crossed in the direction its row runs.
        const double x0 = dir_ > 0 ? x : x + dot_;
        const double x1 = dir_ > 0 ? x + dot_ : x;
        line_.clear();
        number_.clear();
        AppendNumber(number_, x0);
        if (!head_ || head_->first != number_ || head_->second != y) {
            line_ += "G0 X" + number_ + " Y";
            AppendNumber(line_, y);
            line_ += "\r\n";
        }
        line_ += "G1 X";
        const std::size_t at = line_.size();
        AppendNumber(line_, x1);
        head_ = {line_.substr(at), y};
        line_ += " S";
        line_ += std::to_string(s);
        if (!feedSent_) {
            line_ += " F300";
            feedSent_ = true;
        }
        out_.WriteLine(line_);
    }

private:
    GcodeOutputFile& out_;
    const double dot_;
    const int power_;
    bool started_ = false;
    bool feedSent_ = false;
    int dir_ = 1;
    double lastX_ = 0, lastY_ = 0;
    std::optional<std::pair<std::string, double>> head_;
    std::string line_, number_;
};

void BM_PlainLoopFloor(benchmark::State& state) {
    const TBitmap& picture = DottedPicture();
    const fs::path output = Folder().folder / "floor.nc";
    const PictureGeometry g(kWidth, kHeight, 0.2);
    const ScanOrder order = ScanOrderFor(ZeroPoint::BottomLeft);
    for (auto _ : state) {
        GcodeOutputFile out(output);
        out.WriteLine("(GRBL laser, 4000 x 3000 dots of 0.2 mm)\r\nG21\r\nG90\r\nM4 S0");
        FloorWriter writer(out, g.d, 255);
        for (int k = 0; k < g.h; ++k) {
            const int row = PictureRow(order, k, g.h);
            const std::uint8_t* pixels = picture.ScanLine(row);
            const double y = RowY(ZeroPoint::BottomLeft, g, k);
            const bool leftToRight = RowRunsLeftToRight(order, k);
            for (int i = 0; i < g.w; ++i) {
                const int c = leftToRight ? i : g.w - 1 - i;
                writer.Pixel(ColumnX(ZeroPoint::BottomLeft, g, c), y, pixels[4 * c]);
            }
        }
        out.WriteLine("M5\r\nG0 X0 Y0\r\nM2");
        out.Commit();
    }
    state.counters["px/s"] = benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

// Google Benchmark divides by the measured time only when it reports; this reporter
// keeps the two rates it prints so that the run can end with their ratio.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("px/s");
            if (it == run.counters.end() || run.real_accumulated_time <= 0) continue;
            const double rate = kPixels * static_cast<double>(run.iterations) / run.real_accumulated_time;
            if (run.benchmark_name().starts_with("BM_GenerateThroughGrblScript")) g_scriptRate = rate;
            if (run.benchmark_name().starts_with("BM_PlainLoopFloor")) g_floorRate = rate;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_GenerateThroughGrblScript)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PlainLoopFloor)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_scriptRate > 0 && g_floorRate > 0) {
        const fs::path script = Folder().folder / "script.nc";
        const fs::path floor = Folder().folder / "floor.nc";
        std::printf("\nthrough the GRBL script: %.3g px/s\n", g_scriptRate);
        std::printf("plain C++ floor:         %.3g px/s\n", g_floorRate);
        std::printf("script / floor:          %.3f\n", g_scriptRate / g_floorRate);
        std::printf("the two programs (%ju bytes) are %s\n", fs::file_size(script),
                    SameBytes(script, floor) ? "the same" : "DIFFERENT: the floor is not comparable");
    }
    return 0;
}

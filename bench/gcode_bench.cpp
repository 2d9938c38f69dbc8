// The whole generation, end to end: a dotted 4000 x 3000 picture through the shipped
// GRBL post-processor into a file, one script call per pixel. In the same run, the
// floor: the post-processor's logic ported to plain C++, visiting the pixels in the
// same order and writing the same program to the same kind of file without any
// script. The script runs on one thread and with its rows shared among all cores
// (--jobs). All report pixels per second ("px/s"); the run ends with the figures,
// each script run's ratio to the floor, and whether the programs are the same byte for
// byte (a floor that writes another program is no floor).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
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
    fs::path folder =
        fs::temp_directory_path() / ("pyrolux-gcode-bench-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(folder); }
    ~Scratch() { fs::remove_all(folder); }
};
Scratch& Folder() {
    static Scratch scratch;
    return scratch;
}

double g_serialRate = 0;
double g_parallelRate = 0;
double g_floorRate = 0;
GenerationResult g_parallelResult;

// 0: one job per core.
int JobsOf(std::int64_t arg) { return arg == 0 ? DefaultGenerationJobs() : static_cast<int>(arg); }
fs::path ScriptOutput(std::int64_t arg) {
    return Folder().folder / (arg == 1 ? "serial.nc" : "parallel.nc");
}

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
    std::optional<fs::path> ChooseOutputFile(const PostprocessorSettings&) override {
        return path_;
    }

private:
    fs::path path_;
};

void BM_GenerateThroughGrblScript(benchmark::State& state) {
    const fs::path script = Folder().folder / "GRBL Laser.ppc";
    fs::copy_file(kGrbl, script, fs::copy_options::overwrite_existing);
    const fs::path output = ScriptOutput(state.range(0));
    TBitmap picture = DottedPicture();
    TQuickPixels pixels;
    vbs::ScriptControl control;
    ScriptControlHost host(control);
    ToFile observer(output);
    TSteadyClock clock;
    GcodeJob job;
    GenerationOptions options;
    options.jobs = JobsOf(state.range(0));
    for (auto _ : state) {
        const GenerationResult result =
            GenerateGcode(job, script, {picture, picture, pixels}, host, observer, clock, options);
        if (result.outcome != GenerationOutcome::Written) state.SkipWithError("not written");
        if (options.jobs > 1) g_parallelResult = result;
    }
    state.counters["px/s"] =
        benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- the floor: the GRBL post-processor's logic and lines, in C++ -----------------

// A coordinate to three decimals, halves to even, without trailing zeros, as the
// script's Num() writes it.
void AppendNumber(std::string& line, double value) {
    double r = std::nearbyint(value * 1000) / 1000;
    if (std::abs(r) < 0.0005) r = 0;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, r).ptr;
    line.append(text, end);
}

// Text and one more line of it, as the script's AddLine joins them.
void AddLine(std::string& text, std::string_view line) {
    if (line.empty()) return;
    if (!text.empty()) text += "\r\n";
    text += line;
}

// The GRBL post-processor's logic for the bottom-left zero point without overscan,
// step for step: runs of equal dots become one G1 stroke, light gaps are crossed at
// S0, a row is entered with G0, and words the controller holds are left out.
class GrblFloor {
public:
    GrblFloor(GcodeOutputFile& out, double dot, int power, int feed)
        : out_(out), dot_(dot), power_(power), feed_(std::to_string(feed)), cellY_(dot / 2) {}

    void Pixel(double x, double y, int value) {
        text_.clear();
        if (!started_) {
            started_ = true;
            rowDir_ = 1;  // the zero point is on the left
        } else if (y != lastY_) {
            EndRow(text_);
            rowDir_ = -rowDir_;
        } else if (x > lastX_) {
            rowDir_ = 1;
        } else if (x < lastX_) {
            rowDir_ = -1;
        }
        lastX_ = x;
        lastY_ = y;
        // The dot's cell, entered and left in the direction the row runs.
        double x0, x1;
        if (rowDir_ > 0) {
            x0 = x;
            x1 = x0 + dot_;
        } else {
            x1 = x;
            x0 = x1 + dot_;
        }
        const long s = std::lround(std::nearbyint(power_ * (255 - value) / 255.0));
        if (s > 0 && s == runS_) {
            runTo_ = x1;
        } else {
            EndRun(text_);
            if (s > 0) {
                runS_ = s;
                runFrom_ = x0;
                runTo_ = x1;
                runY_ = y + cellY_;
            }
        }
        if (!text_.empty()) out_.WriteLine(text_);
    }

    // EndNC.
    void End() {
        text_.clear();
        EndRow(text_);
        AddLine(text_, "M5\r\nG0 X0 Y0\r\nM2");
        out_.WriteLine(text_);
    }

private:
    // One move, with only the words that change what the controller holds.
    void Move(std::string& text, int g, double x, double y, long s) {
        move_.clear();
        if (g != modalG_) {
            move_ += g == 0 ? "G0 " : "G1 ";
            modalG_ = g;
        }
        move_ += 'X';
        AppendNumber(move_, x);
        number_.clear();
        AppendNumber(number_, y);
        if (number_ != modalY_) {
            modalY_ = number_;
            move_ += " Y";
            move_ += modalY_;
        }
        if (g == 1) {
            if (s != modalS_) {
                move_ += " S";
                move_ += std::to_string(s);
                modalS_ = s;
            }
            if (!feedSent_) {
                move_ += " F";
                move_ += feed_;
                feedSent_ = true;
            }
        }
        AddLine(text, move_);
    }

    void EndRun(std::string& text) {
        if (runS_ <= 0) return;
        run_.clear();
        if (!onRow_) {
            Move(run_, 0, runFrom_, runY_, 0);
            onRow_ = true;
        } else {
            number_.clear();
            AppendNumber(number_, headX_);
            std::string from;
            AppendNumber(from, runFrom_);
            if (number_ != from) Move(run_, 1, runFrom_, runY_, 0);
        }
        Move(run_, 1, runTo_, runY_, runS_);
        headX_ = runTo_;
        runS_ = 0;
        AddLine(text, run_);
    }

    void EndRow(std::string& text) {
        EndRun(text);
        onRow_ = false;
    }

    GcodeOutputFile& out_;
    const double dot_;
    const int power_;
    const std::string feed_;
    const double cellY_;
    bool started_ = false;
    int rowDir_ = 1;
    double lastX_ = 0, lastY_ = 0;
    long runS_ = 0;
    double runFrom_ = 0, runTo_ = 0, runY_ = 0;
    bool onRow_ = false;
    double headX_ = 0;
    int modalG_ = -1;
    std::string modalY_;
    long modalS_ = 0;
    bool feedSent_ = false;
    std::string text_, run_, move_, number_;
};

void BM_PlainLoopFloor(benchmark::State& state) {
    const TBitmap& picture = DottedPicture();
    const fs::path output = Folder().folder / "floor.nc";
    const PictureGeometry g(kWidth, kHeight, 0.2);
    const ScanOrder order = ScanOrderFor(ZeroPoint::BottomLeft);
    for (auto _ : state) {
        GcodeOutputFile out(output);
        out.WriteLine("(GRBL laser, 4000 x 3000 dots of 0.2 mm)\r\nG21\r\nG90\r\nM4 S0");
        GrblFloor writer(out, g.d, 255, 300);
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
        writer.End();
        out.Commit();
    }
    state.counters["px/s"] =
        benchmark::Counter(kPixels, benchmark::Counter::kIsIterationInvariantRate);
}

// Google Benchmark divides by the measured time only when it reports; this reporter
// keeps the two rates it prints so that the run can end with their ratio.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("px/s");
            if (it == run.counters.end() || run.real_accumulated_time <= 0) continue;
            const double rate =
                kPixels * static_cast<double>(run.iterations) / run.real_accumulated_time;
            if (run.benchmark_name() == "BM_GenerateThroughGrblScript/1/iterations:1/real_time")
                g_serialRate = rate;
            else if (run.benchmark_name().starts_with("BM_GenerateThroughGrblScript"))
                g_parallelRate = rate;
            if (run.benchmark_name().starts_with("BM_PlainLoopFloor")) g_floorRate = rate;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_GenerateThroughGrblScript)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_PlainLoopFloor)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_floorRate > 0) {
        const fs::path floor = Folder().folder / "floor.nc";
        std::printf("\nplain C++ floor:              %.3g px/s\n", g_floorRate);
        const auto report = [&](const char* what, double rate, const fs::path& program) {
            if (rate <= 0) return;
            std::printf("%-29s %.3g px/s, %.3f x the floor, program %s\n", what, rate,
                        rate / g_floorRate,
                        SameBytes(program, floor) ? "the same" : "DIFFERENT: not comparable");
        };
        report("through the GRBL script:", g_serialRate, ScriptOutput(1));
        const std::string parallel = "the same, " + std::to_string(DefaultGenerationJobs()) +
                                     " jobs (" + std::to_string(g_parallelResult.shares) +
                                     " shares, " + std::to_string(g_parallelResult.sharesRunAgain) +
                                     " again):";
        report(parallel.c_str(), g_parallelRate, ScriptOutput(0));
        std::printf("the programs are %ju bytes\n", fs::file_size(floor));
    }
    return 0;
}

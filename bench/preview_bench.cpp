// Reading back the program of a 12-megapixel photo: a 4000 x 3000 grey picture as the
// GRBL post-processor writes it (one G1 stroke a dot with S from its darkness, G0 over
// the white ones), well over 100 MB. Measured: the reader alone, the machine model
// (running time, burnt dots), and the whole preview with the picture drawn into a PNG.
// Each reports the file's megabytes per second ("MB/s").

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gcode/gcode_reader.h"
#include "gcode/machine_model.h"
#include "gcode/preview_picture.h"

namespace {

using namespace pyrolux;
namespace fs = std::filesystem;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kDot = 0.1;

void AppendNumber(std::string& line, double value) {
    double r = std::nearbyint(value * 1000) / 1000;
    if (std::abs(r) < 0.0005) r = 0;
    char text[32];
    line.append(text, std::to_chars(text, text + sizeof text, r).ptr);
}

// The program, written once: soft shapes with a white patch in every few, the rows
// back and forth from the bottom-left zero point.
struct Program {
    fs::path folder =
        fs::temp_directory_path() / ("pyrolux-preview-bench-" + std::to_string(::getpid()));
    fs::path file = folder / "photo.nc";
    double megabytes = 0;

    Program() {
        fs::create_directories(folder);
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::string text = "(GRBL laser, 4000 x 3000 dots of 0.1 mm)\r\nG21\r\nG90\r\nM4 S0\r\n";
        bool feedSent = false;
        double headX = -1, headY = -1;
        for (int k = 0; k < kHeight; ++k) {
            const bool right = k % 2 == 0;
            const double y = k * kDot;
            for (int i = 0; i < kWidth; ++i) {
                const int c = right ? i : kWidth - 1 - i;
                const double shade = 0.5 + 0.45 * std::sin(c / 370.0) * std::cos(k / 260.0);
                const int s = static_cast<int>(std::lround(255 * (1 - shade)));
                if (s <= 0 || (c / 97 + k / 89) % 7 == 0) continue;
                const double x0 = right ? c * kDot : (c + 1) * kDot;
                const double x1 = right ? (c + 1) * kDot : c * kDot;
                if (x0 != headX || y != headY) {
                    text += "G0 X";
                    AppendNumber(text, x0);
                    text += " Y";
                    AppendNumber(text, y);
                    text += "\r\n";
                }
                text += "G1 X";
                AppendNumber(text, x1);
                text += " S" + std::to_string(s);
                if (!feedSent) text += " F1000";
                feedSent = true;
                text += "\r\n";
                headX = x1;
                headY = y;
            }
            if (text.size() > (1 << 20)) {
                std::fwrite(text.data(), 1, text.size(), out);
                megabytes += static_cast<double>(text.size()) / 1e6;
                text.clear();
            }
        }
        text += "M5\r\nG0 X0 Y0\r\nM2\r\n";
        std::fwrite(text.data(), 1, text.size(), out);
        megabytes += static_cast<double>(text.size()) / 1e6;
        std::fclose(out);
    }
    ~Program() { fs::remove_all(folder); }
};

const Program& ThePhoto() {
    static const Program program;
    return program;
}

void Rate(benchmark::State& state) {
    state.counters["MB"] = ThePhoto().megabytes;
    state.counters["MB/s"] =
        benchmark::Counter(ThePhoto().megabytes, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadLines(benchmark::State& state) {
    const Program& photo = ThePhoto();  // written before the clock starts
    for (auto _ : state) {
        GcodeFileReader reader(photo.file);
        GcodeBlock block;
        std::int64_t blocks = 0;
        while (reader.Next(block)) ++blocks;
        benchmark::DoNotOptimize(blocks);
    }
    Rate(state);
}

void BM_MachineModel(benchmark::State& state) {
    PreviewOptions options;
    options.dotSize = kDot;
    options.picture = false;
    for (auto _ : state) {
        const auto preview = PreviewGcodeFile(ThePhoto().file, options);
        state.counters["hours"] = preview->report.seconds / 3600;
        state.counters["dots"] = static_cast<double>(preview->report.burntPoints);
    }
    Rate(state);
}

void BM_PreviewToPng(benchmark::State& state) {
    PreviewOptions options;
    options.dotSize = kDot;
    const fs::path png = ThePhoto().folder / "photo.png";
    for (auto _ : state) {
        const auto preview = PreviewGcodeFile(ThePhoto().file, options);
        SaveBurnPng(preview->picture, png);
    }
    Rate(state);
}

BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MachineModel)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PreviewToPng)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();

// DitherToDots on a 4000 x 3000 photo-like picture, against Pillow's Floyd-Steinberg
// conversion of the same picture. Both report megapixels per second ("MP/s"); the run
// ends with the two figures side by side. The bar: DitherToDots at least as fast.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "filters/dither.h"
#include "image/bitmap.h"
#include "photo.h"

namespace {

using pyrolux::TBitmap;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kMegapixels = kWidth * double{kHeight} / 1e6;

// Built on the first call and then kept, so both benchmarks work on the same pixels. A timed
// benchmark should call it before starting its clock, or the building counts as work.
const TBitmap& Photo() {
    static const TBitmap photo = pyrolux::bench::MakePhoto(kWidth, kHeight);
    return photo;
}

// The photo as a binary PPM (RGB, top row first), which Pillow reads natively.
std::filesystem::path WritePhotoFile() {
    // The process id keeps two runs at the same time from writing to one file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("pyrolux-dither-" + std::to_string(getpid()) + ".ppm");
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << ' ' << kHeight << "\n255\n";
    std::vector<char> row(static_cast<std::size_t>(kWidth) * 3);
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* p = Photo().ScanLine(y);
        // The bitmap holds four bytes per pixel with blue first, while a PPM wants red first, so
        // p[2] leads and the fourth byte is dropped.
        for (int x = 0; x < kWidth; ++x, p += 4) {
            row[3 * x] = static_cast<char>(p[2]);
            row[3 * x + 1] = static_cast<char>(p[1]);
            row[3 * x + 2] = static_cast<char>(p[0]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

// Median seconds of one Pillow conversion, timed by the script itself.
double PillowSeconds(const std::filesystem::path& picture, int repeats) {
    const std::string command = std::string("'") + PYROLUX_PYTHON + "' '" + PYROLUX_DITHER_PILLOW +
                                "' '" + picture.string() + "' " + std::to_string(repeats);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    double seconds = 0;
    const int read = std::fscanf(pipe, "%lf", &seconds);
    // pclose waits for the script to end and gives its exit status, so a script that prints a
    // number and then fails is still rejected below.
    const int status = pclose(pipe);
    if (read != 1 || status != 0 || seconds <= 0)
        throw std::runtime_error("no time from " + command);
    return seconds;
}

// Megapixels per second, set by the benchmarks and read by main. Zero means that the benchmark was
// filtered out or failed.
double ourRate = 0;
double pillowRate = 0;

void BM_DitherToDots(benchmark::State& state) {
    const TBitmap& photo = Photo();
    TBitmap work;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        pyrolux::DitherToDots(photo, work);
        benchmark::DoNotOptimize(work.Bits());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The library may call this function several times with growing iteration counts, and the last
    // call's rate stays. With 12 megapixels a picture, 100 iterations in 2 seconds give 600 MP/s.
    ourRate = kMegapixels * static_cast<double>(state.iterations()) / elapsed.count();
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DitherToDots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PillowFloydSteinberg(benchmark::State& state) {
    const std::filesystem::path picture = WritePhotoFile();
    // A failing script marks the benchmark as skipped instead of ending the program, and the
    // temporary picture is still removed afterwards.
    try {
        for (auto _ : state) {
            // The script repeats the conversion 9 times and reports one time, which is why a
            // single benchmark iteration is enough.
            const double seconds = PillowSeconds(picture, 9);
            state.SetIterationTime(seconds);
            pillowRate = kMegapixels / seconds;
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    std::filesystem::remove(picture);
    state.counters["MP/s"] =
        benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}
// Manual time takes the seconds passed to SetIterationTime, so writing the picture and starting
// Python are left out of the figure.
BENCHMARK(BM_PillowFloydSteinberg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both rates are needed for the ratio, so a run filtered to one benchmark prints no
    // comparison.
    if (ourRate > 0 && pillowRate > 0)
        std::printf(
            "DitherToDots %.1f MP/s, Pillow convert(\"1\") %.1f MP/s: %.2f times Pillow's speed\n",
            ourRate, pillowRate, ourRate / pillowRate);
    return 0;
}

// The dot-correction recompute on a 4000 x 3000 photo, as it runs at every slider move:
// the corrected copy of the base picture turned into dots (or grey shades), in
// recomputes per second. In the same run: a plain copy of the picture (the yardstick:
// no recompute can be faster than the copy it starts with) and the plain sequence of
// the primitives with the format conversions, which the recompute must equal. The bar:
// 5 recomputes a second; the goal: 10.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "filters/adjust_brightness.h"
#include "filters/adjust_contrast.h"
#include "filters/dither.h"
#include "filters/dot_correction.h"
#include "filters/row_bands.h"
#include "filters/sharpen.h"
#include "image/bitmap.h"
#include "photo.h"

namespace {

using pyrolux::TBitmap;
using pyrolux::TToneCorrection;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const TBitmap& Photo() {
    static const TBitmap photo = pyrolux::bench::MakePhoto(kWidth, kHeight);
    return photo;
}

// Slider positions of a drag: all three corrections at work.
constexpr TToneCorrection kSliders{37, -25, 30};

double copyRate = 0;
double dotsRate = 0;
double greyRate = 0;

// Runs body as a benchmark and gives its rate per second.
template <typename Body>
double Measure(benchmark::State& state, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    return static_cast<double>(state.iterations()) / elapsed.count();
}

void BM_PictureCopy(benchmark::State& state) {
    TBitmap copy;
    copyRate = Measure(state, [&] {
        copy = Photo();
        benchmark::DoNotOptimize(copy.Bits());
    });
}
BENCHMARK(BM_PictureCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_RecomputeDots(benchmark::State& state) {
    pyrolux::TDotCorrection correction;
    TBitmap work;
    dotsRate = Measure(state, [&] {
        correction.Recompute(Photo(), kSliders, false, work);
        benchmark::DoNotOptimize(work.Bits());
    });
}
BENCHMARK(BM_RecomputeDots)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_RecomputeGrey(benchmark::State& state) {
    pyrolux::TDotCorrection correction;
    TBitmap work;
    greyRate = Measure(state, [&] {
        correction.Recompute(Photo(), kSliders, true, work);
        benchmark::DoNotOptimize(work.Bits());
    });
}
BENCHMARK(BM_RecomputeGrey)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The dots alone, the serial part of every recompute.
void BM_DitherOnly(benchmark::State& state) {
    TBitmap work;
    Measure(state, [&] {
        pyrolux::DitherToDots(Photo(), work);
        benchmark::DoNotOptimize(work.Bits());
    });
}
BENCHMARK(BM_DitherOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The recompute written as the plain sequence: copy, 24 bits, the three primitives,
// 32 bits, dots.
void BM_PlainSequenceDots(benchmark::State& state) {
    TBitmap work;
    Measure(state, [&] {
        TBitmap c = Photo();
        c.SetPixelFormat(pyrolux::TPixelFormat::pf24bit);
        pyrolux::AdjustBrightness(c, kSliders.brightness);
        pyrolux::AdjustContrast(c, kSliders.contrast, false);
        pyrolux::Sharpen(c, kSliders.sharpness);
        c.SetPixelFormat(pyrolux::TPixelFormat::pf32bit);
        pyrolux::DitherToDots(c, work);
        benchmark::DoNotOptimize(work.Bits());
    });
}
BENCHMARK(BM_PlainSequenceDots)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Photo();  // made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (dotsRate > 0 && copyRate > 0)
        std::printf(
            "Dot correction on %d x %d with %d threads: %.1f recomputes/s in dots, %.1f in grey "
            "shades (bar 5, goal 10); a plain copy of the picture: %.1f copies/s\n",
            kWidth, kHeight, pyrolux::RowBandThreads(), dotsRate, greyRate, copyRate);
    return 0;
}

// ApplyVignette on a 4000 x 3000 photo-like picture, as the window recomputes it while a
// slider moves: the rounded rectangle at B = 40 and B = 250 (also with the blur as a
// wavefront on all cores), the ellipse at B = 250, and the mask and the blur alone. The yardstick
// in the same run is a plain copy of the picture (what any preview costs at least). Each reports
// recomputes per second ("per_s"); the run ends with the figures side by side. The bar: at least 5
// recomputes a second at B = 250, the goal 10.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "filters/parallel_rows.h"
#include "filters/vignette.h"
#include "image/bitmap.h"
#include "photo.h"

namespace {

using pyrolux::TBitmap;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

const TBitmap& Photo() {
    static const TBitmap photo = pyrolux::bench::MakePhoto(kWidth, kHeight);
    return photo;
}

std::map<std::string, double> rates;

template <typename Body>
void Measure(benchmark::State& state, const std::string& name, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    rates[name] = static_cast<double>(state.iterations()) / elapsed.count();
    state.counters["per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PictureCopy(benchmark::State& state) {
    TBitmap work;
    Measure(state, "copy", [&] {
        work = Photo();
        benchmark::DoNotOptimize(work.Bits());
    });
}
BENCHMARK(BM_PictureCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void Recompute(benchmark::State& state, bool rectangular, int blurThreads = 1, int threads = 0) {
    const int band = static_cast<int>(state.range(0));
    pyrolux::TVignetteState vignette;
    vignette.BlurThreads = blurThreads;
    vignette.Threads = threads;
    TBitmap work;
    Measure(state,
            std::string(rectangular ? "rect" : "ellipse") + " B=" + std::to_string(band) +
                (blurThreads != 1 ? " blur wavefront" : "") + (threads == 1 ? " one thread" : ""),
            [&] {
                pyrolux::ApplyVignette(Photo(), band, {rectangular, 50}, vignette, work);
                benchmark::DoNotOptimize(work.Bits());
            });
}

void BM_VignetteRectangle(benchmark::State& state) { Recompute(state, true); }
BENCHMARK(BM_VignetteRectangle)
    ->Arg(40)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// All on the calling thread: its time is the work itself, whatever else the machine runs.
void BM_VignetteRectangleOneThread(benchmark::State& state) { Recompute(state, true, 1, 1); }
BENCHMARK(BM_VignetteRectangleOneThread)
    ->Arg(40)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// The same with the blur's rows as a wavefront on all cores.
void BM_VignetteRectangleWavefront(benchmark::State& state) { Recompute(state, true, 0); }
BENCHMARK(BM_VignetteRectangleWavefront)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

void BM_VignetteEllipse(benchmark::State& state) { Recompute(state, false); }
BENCHMARK(BM_VignetteEllipse)->Arg(250)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The passes alone, on all cores as in a recompute: the mask at B = 250 and the blur.
void BM_MaskAlone(benchmark::State& state) {
    pyrolux::TVignetteState vignette;
    TBitmap work;
    pyrolux::ApplyVignette(Photo(), 250, {state.range(0) != 0, 50}, vignette, work);
    const auto& shape =
        dynamic_cast<const pyrolux::TBoundingRectangle&>(vignette.Shapes().Items(0));
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(kWidth) * kHeight);
    const int threads = pyrolux::PassThreads(std::int64_t{kWidth} * kHeight, 0, kHeight);
    Measure(state, state.range(0) ? "mask rect" : "mask ellipse", [&] {
        pyrolux::BuildVignetteMask(mask.data(), kWidth, kHeight, shape, state.range(0) != 0, 250,
                                   threads);
    });
}
BENCHMARK(BM_MaskAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The blur alone, again and again on the same mask (each pass costs the same), on all
// cores and on one.
void BM_BlurAlone(benchmark::State& state) {
    pyrolux::TVignetteState vignette;
    TBitmap work;
    pyrolux::ApplyVignette(Photo(), 250, {true, 50}, vignette, work);
    std::vector<std::uint8_t> mask;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) mask.push_back(vignette.Mask().ScanLine(y)[3 * x]);
    const int threads =
        state.range(0) != 0 ? pyrolux::PassThreads(std::int64_t{kWidth} * kHeight, 0, kHeight) : 1;
    Measure(state, threads > 1 ? "blur" : "blur 1 thread",
            [&] { pyrolux::BlurVignetteMask(mask.data(), kWidth, kHeight, threads); });
}
BENCHMARK(BM_BlurAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Photo();  // made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, rate] : rates)
        std::printf("%-14s %7.1f per second\n", name.c_str(), rate);
    return 0;
}

// The view of a 4000 x 3000 photo in a 1200 x 800 picture area, as the window composes
// it at every mouse move: fitted (the half-tone reduction kept between frames, with the
// rulers), at 400 % (nearest neighbour of the part in the frame), and one to one (the
// plain copy of the picture, the yardstick in the same run). Beside them the cost of
// what happens only when the picture or the zoom changes: making the reduction, which
// is also what every move would cost if the view kept no copy, and remembering one step
// of the undo history (both pictures copied and compared). The run ends with the
// figures in milliseconds. The bar: a move at "fit" within a few milliseconds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include <QGuiApplication>

#include "image/view.h"
#include "image/view_zoom.h"
#include "photo.h"
#include "tools/history.h"

namespace {

using pyrolux::TBitmap;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kAreaWidth = 1200;
constexpr int kAreaHeight = 800;

const TBitmap& Photo() {
    static const TBitmap photo = pyrolux::bench::MakePhoto(kWidth, kHeight);
    return photo;
}

std::map<std::string, double> milliseconds;

template <typename Body>
void Measure(benchmark::State& state, const std::string& name, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    milliseconds[name] = elapsed.count() / static_cast<double>(state.iterations());
}

// The layout of the area with the rulers at the bottom-left corner, dot size 0.1 mm.
pyrolux::TViewLayout Layout(pyrolux::TViewPlacement placement) {
    pyrolux::TViewLayout layout;
    layout.Width = kAreaWidth;
    layout.Height = kAreaHeight;
    layout.OffsetX = placement.OffsetX;
    layout.OffsetY = placement.OffsetY;
    layout.Zoom = placement.Zoom;
    layout.DotsPerMm = 10;
    layout.DotsPerMmRounded = 10;
    layout.Corner = pyrolux::ZeroPoint::BottomLeft;
    return layout;
}

pyrolux::TViewPlacement Fitted() {
    const pyrolux::TFittedView fitted =
        pyrolux::FitView(kWidth, kHeight, kAreaWidth, kAreaHeight, 40);
    return {fitted.OffsetX, fitted.OffsetY, fitted.Zoom};
}

void BM_MoveOneToOne(benchmark::State& state) {
    TBitmap view;
    const pyrolux::TViewLayout layout = Layout({35, 5});
    Measure(state, "move at 100 %", [&] { pyrolux::ComposeView(view, Photo(), layout); });
}
BENCHMARK(BM_MoveOneToOne)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_MoveFitted(benchmark::State& state) {
    TBitmap view;
    pyrolux::TZoomedPicture zoomed;
    const pyrolux::TViewLayout layout = Layout(Fitted());
    pyrolux::ComposeView(view, Photo(), layout, &zoomed);  // the copy made once
    Measure(state, "move at fit", [&] { pyrolux::ComposeView(view, Photo(), layout, &zoomed); });
    if (zoomed.Builds() != 1) state.SkipWithError("the zoomed copy was made again");
}
BENCHMARK(BM_MoveFitted)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_MoveAt400(benchmark::State& state) {
    TBitmap view;
    const pyrolux::TViewLayout layout = Layout({-6000, -4000, {4, 1}});
    Measure(state, "move at 400 %", [&] { pyrolux::ComposeView(view, Photo(), layout); });
}
BENCHMARK(BM_MoveAt400)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A move at "fit" without a kept copy: the reduction made every frame.
void BM_ReductionMade(benchmark::State& state) {
    TBitmap view;
    const pyrolux::TViewLayout layout = Layout(Fitted());
    Measure(state, "fit, copy made", [&] { pyrolux::ComposeView(view, Photo(), layout); });
}
BENCHMARK(BM_ReductionMade)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// One step of the history over a photo whose work picture differs from its source.
void BM_RememberStep(benchmark::State& state) {
    TBitmap work = Photo();
    work.ScanLine(kHeight / 2)[0] ^= 1;
    pyrolux::THistory history;
    Measure(state, "undo step", [&] {
        history.Remember("step", pyrolux::CapturePictures(Photo(), work));
        history.Clear();
    });
}
BENCHMARK(BM_RememberStep)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The rulers' labels need Qt's fonts, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Photo();  // made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, ms] : milliseconds) std::printf("%-16s %8.2f ms\n", name.c_str(), ms);
    return 0;
}

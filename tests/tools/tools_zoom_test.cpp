// The mouse tools on a zoomed view: at 50 % and 300 % the eraser's dab, the crop's cut
// and an overlay's stamp land where their previews showed them.

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_surface.h"
#include "tools/crop_frame_tool.h"
#include "tools/eraser_tool.h"
#include "tools/overlay_tool.h"

namespace pyrolux {
namespace {

constexpr TZoom kHalf{1, 2};
constexpr TZoom kThreeTimes{3, 1};
constexpr TColor kMark = RGBColor(255, 0, 255);

struct TBox {
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;  // inclusive
    bool Empty() const { return Left > Right; }
};

// The view pixels of the given colours.
template <typename Which>
TBox BoxOf(const TBitmap& view, Which which) {
    TBox box;
    for (int y = 0; y < view.Height(); ++y)
        for (int x = 0; x < view.Width(); ++x)
            if (which(PixelOf(view, x, y))) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

class ZoomedTools : public ::testing::TestWithParam<TZoom> {};

TEST_P(ZoomedTools, TheEraserPaintsWhereItsFootprintWas) {
    const TZoom zoom = GetParam();
    TEraserTool eraser([] { return TEraserSettings{6, false}; });
    TTestSurface surface(80, 60, {20, 10, zoom});
    Fill(surface.Work, RGBColor(90, 40, 10));
    const TPoint mouse{20 + 30 * zoom.Num / zoom.Den + 1, 10 + 20 * zoom.Num / zoom.Den + 1};
    eraser.Hover(surface, {mouse, false, false});
    const TBox footprint =
        BoxOf(surface.Shown, [](TColor c) { return c == clWhite || c == RGBColor(0, 128, 0); });
    eraser.Release(surface, {mouse, false, false});
    const TBox dab = BoxOf(surface.View, [](TColor c) { return c == clWhite; });
    ASSERT_FALSE(footprint.Empty());
    ASSERT_FALSE(dab.Empty());
    // The disc is painted about the picture point under the mouse, at the picture's radius.
    const TPoint centre = ViewToPicture(surface.At, mouse);
    EXPECT_EQ(PixelOf(surface.Work, centre.X, centre.Y), clWhite);
    EXPECT_NE(PixelOf(surface.Work, centre.X + 7, centre.Y), clWhite);
    // In the view, the painted disc covers what the footprint covered, to a view pixel.
    EXPECT_NEAR(dab.Left, footprint.Left, 1);
    EXPECT_NEAR(dab.Top, footprint.Top, 1);
    EXPECT_NEAR(dab.Right, footprint.Right, 1);
    EXPECT_NEAR(dab.Bottom, footprint.Bottom, 1);
}

TEST_P(ZoomedTools, TheCropCutsWhatItsFrameShowed) {
    const TZoom zoom = GetParam();
    TCropFrameTool crop([] { return TSize{20, 12}; }, nullptr);
    TTestSurface surface(60, 50, {15, 8, zoom});
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            surface.Work.Canvas().Pixels(x, y) =
                RGBColor(static_cast<std::uint8_t>(4 * x), static_cast<std::uint8_t>(4 * y), 7);
    const TPoint mouse{15 + 10 * zoom.Num / zoom.Den, 8 + 30 * zoom.Num / zoom.Den};
    crop.Hover(surface, {mouse, false, false});
    const TBox frame = BoxOf(surface.Shown, [](TColor c) { return c == clRed; });
    ASSERT_FALSE(frame.Empty());
    crop.Release(surface, {mouse, false, false});
    ASSERT_EQ(surface.Work.Width(), 20);
    ASSERT_EQ(surface.Work.Height(), 12);
    // The cut's first pixel is the picture pixel under the frame's top-left corner (at
    // 50 % a view pixel holds two picture pixels), its last under the frame's far corner.
    const int slack = zoom.Below1() ? zoom.Den - 1 : 0;
    const TColor first = PixelOf(surface.Work, 0, 0);
    const TPoint topLeft = ViewToPicture(surface.At, {frame.Left, frame.Top});
    EXPECT_NEAR(RedOf(first) / 4, topLeft.X, slack);
    EXPECT_NEAR(GreenOf(first) / 4, topLeft.Y, slack);
    const TColor last = PixelOf(surface.Work, 19, 11);
    const TPoint bottomRight = ViewToPicture(surface.At, {frame.Right, frame.Bottom});
    EXPECT_NEAR(RedOf(last) / 4, bottomRight.X, slack);
    EXPECT_NEAR(GreenOf(last) / 4, bottomRight.Y, slack);
}

// An overlay whose preview is one view pixel and whose stamp one picture pixel.
class TDotOverlay final : public TOverlayTool {
public:
    TPoint Previewed;
    TPoint Stamped;
    TZoom PreviewZoom;

protected:
    void DrawPreview(TBitmap&, TPoint at) override {
        Previewed = at;
        PreviewZoom = PreviewPlacement().Zoom;
    }
    void DrawStamp(TBitmap& work, TPoint at) override {
        Stamped = at;
        work.Canvas().Pixels(at.X, at.Y) = kMark;
    }
};

TEST_P(ZoomedTools, AStampLandsUnderItsPreview) {
    const TZoom zoom = GetParam();
    TTestSurface surface(60, 50, {-4, 9, zoom});
    Fill(surface.Work, clWhite);
    TDotOverlay dot;
    const TPoint mouse{20, 25};
    dot.Hover(surface, {mouse, false, false});
    dot.Release(surface, {mouse, false, false});
    EXPECT_TRUE(dot.PreviewZoom == zoom) << "the preview knows the zoom";
    EXPECT_EQ(dot.Stamped, ViewToPicture(surface.At, dot.Previewed));
    // The view pixel of the preview shows the stamped pixel (at 50 % among others).
    EXPECT_EQ(ViewToPicture(surface.At, PictureToView(surface.At, dot.Stamped)), dot.Stamped);
    if (zoom.Below1()) {
        EXPECT_EQ(PictureToView(surface.At, dot.Stamped), dot.Previewed);
    }
    EXPECT_EQ(PixelOf(surface.Work, dot.Stamped.X, dot.Stamped.Y), kMark);
    if (!zoom.Below1()) {
        EXPECT_EQ(PixelOf(surface.View, mouse.X, mouse.Y), kMark);
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedTools, ::testing::Values(kHalf, kThreeTimes),
                         [](const ::testing::TestParamInfo<TZoom>& zoom) {
                             return zoom.param.Below1() ? "Half" : "ThreeTimes";
                         });

}  // namespace
}  // namespace pyrolux

// The mouse tools without a window: the order in which the dispatcher runs them, the
// eraser's footprint and dabs, the crop frame and its cut, the seam of the text and
// element tools, and the eraser's radius label.

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_surface.h"
#include "tools/crop_frame_tool.h"
#include "tools/eraser_tool.h"
#include "tools/overlay_tool.h"
#include "tools/picture_size.h"
#include "tools/tool_box.h"

namespace pyrolux {
namespace {

// ---- the dispatcher ----

// Writes "name.Event" into a shared log; can be made to fail on an event.
class TRecordingTool final : public TMouseTool {
public:
    // The log is kept by reference and shared by the tools of a test, so it must outlive them; one
    // list is what makes the order between different tools visible.
    TRecordingTool(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    void Press(TToolSurface&, const TMouseEvent&) override { Note("Press"); }
    void Hover(TToolSurface&, const TMouseEvent&) override { Note("Hover"); }
    void Drag(TToolSurface&, const TMouseEvent&) override { Note("Drag"); }
    void Release(TToolSurface&, const TMouseEvent&) override { Note("Release"); }
    // Compared with the bare event name, so it is set to "Hover" and not to "crop.Hover".
    std::string FailOn;

private:
    // The event is logged before the throw, so a failing call still appears as the last entry of
    // the log.
    void Note(const std::string& event) {
        log_.push_back(name_ + "." + event);
        if (event == FailOn) throw std::runtime_error("failed");
    }
    std::string name_;
    std::vector<std::string>& log_;
};

// GoogleTest builds a new fixture for each test, so every test starts with an empty log and no
// tool set to fail.
class Dispatch : public ::testing::Test {
protected:
    // Declared ahead of the tools because members are built in order and the tools bind a
    // reference to it.
    std::vector<std::string> log;
    TRecordingTool text{"text", log}, eraser{"eraser", log}, crop{"crop", log},
        element{"element", log};
    TToolSet tools{&text, &eraser, &crop, &element};
    TTestSurface surface{10, 10, {}};
    // The second flag is the eraser and the fourth the element; the fifth says that the element is
    // placed with the mouse, and without it the element neither previews nor stamps.
    const TToolFlags all{true, true, true, true, true};
};

// In an event the first flag is the left button held down and the second is Ctrl. A tool gets its
// Drag straight after its own Hover, before the next tool sees the move, so the calls interleave
// and do not run as two passes.
TEST_F(Dispatch, MovesRunEveryToolOnInTheirOrderAndDragOnlyWithTheLeftButton) {
    DispatchMove(all, tools, surface, {{5, 5}, false, false});
    EXPECT_EQ(log, (std::vector<std::string>{"text.Hover", "eraser.Hover", "crop.Hover",
                                             "element.Hover"}));
    log.clear();
    DispatchMove(all, tools, surface, {{5, 5}, true, false});
    EXPECT_EQ(log, (std::vector<std::string>{"text.Hover", "text.Drag", "eraser.Hover",
                                             "eraser.Drag", "crop.Hover", "crop.Drag",
                                             "element.Hover", "element.Drag"}));
    log.clear();
    // Off tools are skipped; the element previews only while it is placed with the mouse.
    DispatchMove({false, true, false, true, false}, tools, surface, {{5, 5}, false, false});
    EXPECT_EQ(log, (std::vector<std::string>{"eraser.Hover"}));
}

// The button is already up when a release arrives, hence false for it in each event here. The
// element needs its own flag, the placing flag and Ctrl together; the other three stamp without
// Ctrl.
TEST_F(Dispatch, ALeftReleaseStampsInOrderAndTheElementOnlyWithCtrl) {
    DispatchLeftRelease(all, tools, surface, {{5, 5}, false, false});
    EXPECT_EQ(log, (std::vector<std::string>{"text.Release", "eraser.Release", "crop.Release"}));
    log.clear();
    DispatchLeftRelease(all, tools, surface, {{5, 5}, false, true});
    EXPECT_EQ(log, (std::vector<std::string>{"text.Release", "eraser.Release", "crop.Release",
                                             "element.Release"}));
    log.clear();
    DispatchLeftRelease({false, false, false, true, false}, tools, surface, {{5, 5}, false, true});
    EXPECT_TRUE(log.empty()) << "not placing with the mouse: no stamp";
    // The log is still empty from the check above, so it needs no clearing. A press reaches the
    // element without Ctrl, unlike a release.
    DispatchPress(all, tools, surface, {{5, 5}, false, false});
    EXPECT_EQ(log, (std::vector<std::string>{"text.Press", "eraser.Press", "crop.Press",
                                             "element.Press"}));
}

// The exception passes through the dispatcher to the caller. Crop gets no Drag and the element
// gets nothing, while the text and eraser calls made before it stand and are not undone.
TEST_F(Dispatch, AFailingToolEndsTheDispatchWhereItStands) {
    crop.FailOn = "Hover";
    EXPECT_THROW(DispatchMove(all, tools, surface, {{5, 5}, true, false}), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"text.Hover", "text.Drag", "eraser.Hover",
                                             "eraser.Drag", "crop.Hover"}));
}

TEST(ToolFlags, AnyToolOnStopsPanning) {
    EXPECT_FALSE(AnyToolOn({}));
    EXPECT_FALSE(AnyToolOn({false, false, false, false, true})) << "the check box alone is no tool";
    EXPECT_TRUE(AnyToolOn({true, false, false, false, false}));
    EXPECT_TRUE(AnyToolOn({false, false, false, true, false}));
}

// ---- the eraser ----

// The pixels of the picture in `colour`, and whether they make a disc of radius r
// about (cx, cy): every pixel well inside is painted, none well outside.
struct TDisc {
    // Counts matching pixels of the whole picture, so the background must differ from the colour
    // looked for.
    int Count = 0;
    bool Round = true;
};
// Scans the whole picture and not just the bounding square, so a stray painted pixel far from the
// disc also clears Round.
TDisc DiscOf(const TBitmap& picture, TColor colour, int cx, int cy, int r) {
    TDisc disc;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const bool painted = PixelOf(picture, x, y) == colour;
            disc.Count += painted;
            // Distances from the disc's centre, which lies between four pixels of the
            // 2r x 2r bounding square.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // A band of one pixel on either side of the circle is not judged, as edge pixels
            // depend on how the canvas rasterises an ellipse. For r = 10, a distance below 9 must
            // be painted, one above 11 must not, and anything between may be either.
            if ((d < r - 1 && !painted) || (d > r + 1 && painted)) disc.Round = false;
        }
    return disc;
}

TEST(Eraser, AClickPaintsOneDiscOfTheRadiusAtThePicturePointWhiteOrBlack) {
    for (bool black : {false, true}) {
        TEraserSettings settings{10, black};
        TEraserTool eraser([&] { return settings; });
        TTestSurface surface(80, 60, {35, 5});
        // Neither white nor black, so both paints stand out from the background.
        Fill(surface.Work, RGBColor(90, 40, 10));
        const TColor paint = black ? clBlack : clWhite;
        // View (75, 35) is picture (40, 30).
        eraser.Release(surface, {{75, 35}, false, false});
        const TDisc disc = DiscOf(surface.Work, paint, 40, 30, 10);
        EXPECT_TRUE(disc.Round) << black;
        // The area is about 314, so counts from 290 to 339 pass; this catches a disc that is a
        // little too large or small within the band that Round leaves open.
        EXPECT_NEAR(disc.Count, M_PI * 100, 25) << black;
        EXPECT_EQ(surface.Log, (std::vector<std::string>{"redraw"}))
            << "the dab ends with a redraw";
        // Read from View and not from Shown: the release redraws but does not show, as the log has
        // no "show".
        EXPECT_EQ(PixelOf(surface.View, 75, 35), paint) << "the redrawn view shows it";
    }
}

TEST(Eraser, TheFootprintIsDrawnOnTheViewOnlyWhiteInGreenOrBlackInWhite) {
    struct {
        bool Black;
        TColor Fill, Outline;
    } cases[] = {{false, clWhite, RGBColor(0, 128, 0)}, {true, clBlack, clWhite}};
    for (const auto& c : cases) {
        TEraserSettings settings{5, c.Black};
        TEraserTool eraser([&] { return settings; });
        TTestSurface surface(80, 60, {35, 5});
        Fill(surface.Work, RGBColor(90, 40, 10));
        const TBitmap before = surface.Work;
        // The footprint is drawn between the redraw and the show. Since each redraw composes the
        // view anew from the work picture, the next one wipes the old footprint without any undo.
        eraser.Hover(surface, {{75, 35}, false, false});
        EXPECT_EQ(surface.Log, (std::vector<std::string>{"redraw", "show"}));
        EXPECT_TRUE(
            std::equal(before.Bits(), before.Bits() + before.ImageSize(), surface.Work.Bits()))
            << "a footprint never touches the picture";
        // Bounded by (70, 30) and (80, 40) in the view: outline on the bounding square's
        // middles, fill at the centre.
        EXPECT_EQ(PixelOf(surface.Shown, 75, 35), c.Fill);
        // The mouse is at x = 75 and the radius is 5, so the square starts at 75 - 5 = 70; column
        // 69, checked below, must still show the picture.
        EXPECT_EQ(PixelOf(surface.Shown, 70, 35), c.Outline);
        EXPECT_EQ(PixelOf(surface.Shown, 75, 30), c.Outline);
        EXPECT_EQ(PixelOf(surface.Shown, 69, 35), RGBColor(90, 40, 10));
    }
}

TEST(Eraser, ADragPaintsATrailOfDiscsAndReadsTheSettingsAtEachEvent) {
    TEraserSettings settings{3, false};
    // The lambda captures the settings by reference, so the new radius set between the two drags
    // reaches the same tool without rebuilding it.
    TEraserTool eraser([&] { return settings; });
    TTestSurface surface(60, 20, {0, 0});
    Fill(surface.Work, clBlack);
    eraser.Drag(surface, {{10, 10}, true, false});
    settings.Radius = 6;
    eraser.Drag(surface, {{40, 10}, true, false});
    EXPECT_EQ(PixelOf(surface.Work, 10, 10), clWhite);
    // Column 15 is 5 pixels from the first centre: outside radius 3, but it would be white had the
    // later radius 6 been used. Column 35 is just as far from the second centre and lies inside
    // its radius 6.
    EXPECT_EQ(PixelOf(surface.Work, 15, 10), clBlack) << "the first disc has radius 3";
    EXPECT_EQ(PixelOf(surface.Work, 35, 10), clWhite) << "the second disc has radius 6";
    // Column 25 is 15 pixels from both centres, out of reach of either disc, so only a line
    // joining the two drags could whiten it.
    EXPECT_EQ(PixelOf(surface.Work, 25, 10), clBlack) << "a trail of discs, not a stroke";
}

// The word goes by the last digit: 1 takes "точка", 2 to 4 take "точки", the rest "точек". Numbers
// ending in 11 to 14 are the exception and take "точек", which is why 11, 12 and 14 stand beside
// 21, 22 and 44.
TEST(EraserLabel, TheRussianUnitWordFollowsTheNumber) {
    struct {
        int Radius;
        const char* Label;
    } cases[] = {
        {1, "Размер (радиус): 1 точка"},   {3, "Размер (радиус): 3 точки"},
        {5, "Размер (радиус): 5 точек"},   {11, "Размер (радиус): 11 точек"},
        {12, "Размер (радиус): 12 точек"}, {14, "Размер (радиус): 14 точек"},
        {20, "Размер (радиус): 20 точек"}, {21, "Размер (радиус): 21 точка"},
        {22, "Размер (радиус): 22 точки"}, {25, "Размер (радиус): 25 точек"},
        {31, "Размер (радиус): 31 точка"}, {44, "Размер (радиус): 44 точки"},
        {50, "Размер (радиус): 50 точек"},
    };
    for (const auto& c : cases) EXPECT_EQ(EraserRadiusLabel(c.Radius, "", ""), c.Label);
    // A caption and unit passed in are used as given, with no plural rule. The colon is added by
    // the function, while the space before "dots" comes from the unit itself.
    EXPECT_EQ(EraserRadiusLabel(21, "Size (radius)", " dots"), "Size (radius): 21 dots");
}

// ---- the crop frame ----

TEST(CropFrame, TheFrameIsRedDashedWithItsBottomLeftCornerAtTheMouse) {
    // The size comes from a callback, and the second one, told of a finished cut, may be null.
    TCropFrameTool crop([] { return TSize{40, 30}; }, nullptr);
    TTestSurface surface(100, 100, {10, 20});
    Fill(surface.Work, clWhite);
    crop.Hover(surface, {{50, 100}, false, false});
    EXPECT_EQ(surface.Log, (std::vector<std::string>{"redraw", "show"}));
    // From (50, 70) to (90, 100), right and bottom exclusive: the bottom edge is row 99.
    EXPECT_EQ(PixelOf(surface.Shown, 50, 70), clRed);
    EXPECT_EQ(PixelOf(surface.Shown, 50, 99), clRed);
    EXPECT_EQ(PixelOf(surface.Shown, 70, 85), clWhite) << "not filled";
    int red = 0, redOutside = 0, gaps = 0;
    // The window reaches 10 pixels beyond the frame on each side and lies wholly on the white
    // picture, which covers the view from (10, 20) to (110, 120), so any red found there belongs
    // to the frame.
    for (int y = 60; y < 110; ++y)
        for (int x = 40; x < 100; ++x) {
            const bool isRed = PixelOf(surface.Shown, x, y) == clRed;
            const bool onEdge = (x >= 50 && x < 90 && (y == 70 || y == 99)) ||
                                (y >= 70 && y < 100 && (x == 50 || x == 89));
            red += isRed;
            redOutside += isRed && !onEdge;
            gaps += onEdge && !isRed;
        }
    EXPECT_EQ(redOutside, 0);
    // The outline has 2 * 40 + 2 * 30 - 4 = 136 pixels with each corner counted once; more than
    // 100 must be red and at least one must be a gap.
    EXPECT_GT(red, 100);
    EXPECT_GT(gaps, 0) << "dashed";
}

TEST(CropFrame, TheCutTakesTheFramedPieceWhiteWhereItMissedAndReplacesBothPictures) {
    TSize told{};
    TCropFrameTool crop([] { return TSize{30, 20}; }, [&](TSize size) { told = size; });
    TTestSurface surface(40, 30, {35, 5});
    surface.Work = TBitmap(40, 30, TPixelFormat::pf32bit);
    // Each pixel carries its own position, x in red and y in green, so a pixel of the cut tells
    // where it came from. Blue stays 7, so none can pass for the white of the missed area.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            surface.Work.Canvas().Pixels(x, y) =
                RGBColor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7);
    // The mouse at view (55, 20) is picture (20, 15): the frame spans x 20..49, y -5..14.
    crop.Release(surface, {{55, 20}, false, false});
    ASSERT_EQ(surface.Work.Width(), 30);
    ASSERT_EQ(surface.Work.Height(), 20);
    EXPECT_EQ(surface.Source.Width(), 30);
    // The frame starts at picture (20, -5), so cut pixel (0, 5) is picture (20, 0) and (19, 19) is
    // (39, 14). Row 4 of the cut would be picture row -1 and column 20 picture column 40, one past
    // the last.
    EXPECT_EQ(PixelOf(surface.Work, 0, 5), RGBColor(20, 0, 7));
    EXPECT_EQ(PixelOf(surface.Work, 19, 19), RGBColor(39, 14, 7));
    EXPECT_EQ(PixelOf(surface.Work, 0, 4), clWhite) << "above the picture";
    EXPECT_EQ(PixelOf(surface.Work, 20, 10), clWhite) << "right of the picture";
    // The source picture never got the position colours, so equal bytes show that the cut replaced
    // it as well.
    EXPECT_TRUE(std::equal(surface.Work.Bits(), surface.Work.Bits() + surface.Work.ImageSize(),
                           surface.Source.Bits()));
    EXPECT_EQ(surface.Work.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(told, (TSize{30, 20}));
    EXPECT_EQ(surface.Log, (std::vector<std::string>{"redraw"}));
}

TEST(CropFrame, AFrameBelowOneDotOrTooLargeIsRefusedAndChangesNothing) {
    // A zero in either dimension is refused, and so is 1048576 by 1048576, which at four bytes a
    // pixel would need 4 TiB.
    for (TSize size : {TSize{0, 10}, TSize{10, 0}, TSize{1 << 20, 1 << 20}}) {
        bool told = false;
        TCropFrameTool crop([&] { return size; }, [&](TSize) { told = true; });
        TTestSurface surface(40, 30, {0, 0});
        // The two pictures get different colours, so that a change to either one, or a mix-up of
        // the two, shows in the checks after the throw.
        Fill(surface.Work, clRed);
        Fill(surface.Source, clBlue);
        EXPECT_THROW(crop.Release(surface, {{5, 25}, false, false}), TPictureSizeError);
        EXPECT_EQ(surface.Work.Width(), 40);
        EXPECT_EQ(PixelOf(surface.Work, 0, 0), clRed);
        EXPECT_EQ(PixelOf(surface.Source, 0, 0), clBlue);
        // The size check must come before any side effect: no callback and no redraw may have
        // happened when the exception leaves.
        EXPECT_FALSE(told);
        EXPECT_TRUE(surface.Log.empty());
    }
}

// ---- the text and element tools' seam ----

class TProbe final : public TOverlayTool {
public:
    // Must point to a log before the first event. The test gives it the surface's own log, so
    // preview and stamp line up with the surface's redraw and show.
    std::vector<std::string>* Log = nullptr;
    // Keeps the address of the bitmap drawn on, so the test can tell the view from the work
    // picture by identity.
    TBitmap* Drawn = nullptr;
    TPoint At;

protected:
    void DrawPreview(TBitmap& view, TPoint at) override { Note("preview", view, at); }
    void DrawStamp(TBitmap& work, TPoint at) override { Note("stamp", work, at); }

private:
    void Note(const char* what, TBitmap& target, TPoint at) {
        Log->push_back(what);
        Drawn = &target;
        At = at;
    }
};

TEST(OverlayTool, PreviewsInViewCoordinatesAndStampsAtThePicturePointUnderTheMouse) {
    TTestSurface surface(50, 50, {35, 5});
    TProbe probe;
    probe.Log = &surface.Log;
    probe.Hover(surface, {{60, 40}, false, false});
    // The preview has to follow the redraw, which replaces the view's contents, and precede the
    // show, which takes the view as it then is.
    EXPECT_EQ(surface.Log, (std::vector<std::string>{"redraw", "preview", "show"}));
    EXPECT_EQ(probe.Drawn, &surface.View);
    EXPECT_EQ(probe.At, (TPoint{60, 40}));
    surface.Log.clear();
    probe.Drag(surface, {{60, 40}, true, false});
    EXPECT_TRUE(surface.Log.empty()) << "a drag places nothing";
    probe.Release(surface, {{60, 40}, false, false});
    // The stamp goes into the work picture first, because the redraw composes the view from it;
    // the other way round the view would lack the stamp.
    EXPECT_EQ(surface.Log, (std::vector<std::string>{"stamp", "redraw"}));
    EXPECT_EQ(probe.Drawn, &surface.Work);
    // The offset is (35, 5), so view (60, 40) is picture (60 - 35, 40 - 5).
    EXPECT_EQ(probe.At, (TPoint{25, 35}));
}

TEST(ViewMapping, PictureAndViewPositionsMapBothWays) {
    const TViewPlacement placement{35, -12};
    EXPECT_EQ(ViewToPicture(placement, {35, -12}), (TPoint{0, 0}));
    // 10 - 35 = -25 and 10 + 12 = 22: a point off the picture is neither clamped nor refused, so
    // callers must expect negative positions.
    EXPECT_EQ(ViewToPicture(placement, {10, 10}), (TPoint{-25, 22}));
    EXPECT_EQ(PictureToView(placement, ViewToPicture(placement, {123, 45})), (TPoint{123, 45}));
}

}  // namespace
}  // namespace pyrolux

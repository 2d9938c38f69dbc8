#include "image/view.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QGuiApplication>

#include "core/numbers.h"
#include "image/canvas.h"
#include "image/view_zoom.h"

namespace pyrolux {
namespace {

constexpr int X0 = 40;  // view offset of the picture in every case
constexpr int Y0 = 40;

struct TLabel {
    int X;
    int Y;
    std::string Text;
};

TBitmap WhitePicture(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf32bit);
    picture.Canvas().Brush.Color = clWhite;
    picture.Canvas().FillRect(Rect(0, 0, width, height));
    return picture;
}

TViewLayout Layout(int pictureWidth, int pictureHeight, double dotSizeMm, ZeroPoint corner) {
    TViewLayout layout;
    layout.Width = pictureWidth + 2 * X0 + 40;
    layout.Height = pictureHeight + 2 * Y0 + 20;
    layout.OffsetX = X0;
    layout.OffsetY = Y0;
    layout.DotsPerMm = 1.0 / dotSizeMm;
    layout.DotsPerMmRounded = static_cast<int>(RoundHalfEven(layout.DotsPerMm));
    layout.Corner = corner;
    return layout;
}

// The colour of a pixel of a 32-bit picture.
TColor At(const TBitmap& view, int x, int y) {
    const std::uint8_t* pixel = view.ScanLine(y) + 4 * x;
    return RGBColor(pixel[2], pixel[1], pixel[0]);
}

// The labels must be exactly these: every green pixel of the view belongs to one of
// them, drawn where it should be, and each of their green pixels is there (or under a
// tick).
void ExpectLabels(const TBitmap& view, const std::vector<TLabel>& labels) {
    TBitmap expected(view.Width(), view.Height(), TPixelFormat::pf32bit);
    TCanvas& canvas = expected.Canvas();
    canvas.Brush = TBrush{clMenu, TBrushStyle::bsSolid};
    canvas.FillRect(Rect(0, 0, view.Width(), view.Height()));
    canvas.Font.Font = RulerFont();
    canvas.Font.SetHeight(14);
    canvas.Font.Color = clGreen;
    for (const TLabel& label : labels) canvas.TextOut(label.X, label.Y, label.Text);
    int mismatches = 0;
    int greens = 0;
    for (int y = 0; y < view.Height(); ++y)
        for (int x = 0; x < view.Width(); ++x) {
            bool shouldBeGreen = At(expected, x, y) == clGreen;
            greens += shouldBeGreen;
            TColor actual = At(view, x, y);
            bool ok = shouldBeGreen ? (actual == clGreen || actual == clBlack) : actual != clGreen;
            if (!ok && ++mismatches <= 5)
                ADD_FAILURE() << "label pixel differs at " << x << "," << y;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(greens > 0, !labels.empty()) << "the labels drew no pixels";
}

// A tick of `length` pixels from `from` in direction (dx, dy): black up to its end,
// which is not drawn.
void ExpectTick(const TBitmap& view, TPoint from, int dx, int dy, int length) {
    for (int i = 1; i < length; ++i)
        EXPECT_EQ(At(view, from.X + dx * i, from.Y + dy * i), clBlack)
            << "tick from " << from.X << "," << from.Y << " pixel " << i;
    EXPECT_NE(At(view, from.X + dx * length, from.Y + dy * length), clBlack)
        << "tick from " << from.X << "," << from.Y << " is longer than " << length;
}

TEST(ComposeView, FillsTheFrameWithTheMenuColourAndCutsThePictureOff) {
    TBitmap picture(30, 20, TPixelFormat::pf32bit);
    picture.Canvas().Brush.Color = clBlue;
    picture.Canvas().FillRect(Rect(0, 0, 30, 20));
    picture.Canvas().Pixels(29, 19) = clRed;
    TViewLayout layout;
    layout.Width = 50;
    layout.Height = 40;
    layout.OffsetX = 25;
    layout.OffsetY = -5;
    TBitmap view;
    ComposeView(view, picture, layout);
    ASSERT_EQ(view.Width(), 50);
    ASSERT_EQ(view.Height(), 40);
    EXPECT_EQ(view.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(At(view, 24, 0), clMenu);
    EXPECT_EQ(At(view, 25, 0), clBlue);   // picture row 5
    EXPECT_EQ(At(view, 49, 13), clBlue);  // column 24, the last one in the frame
    EXPECT_EQ(At(view, 25, 15), clMenu);  // below the picture's last row
    EXPECT_EQ(At(view, 0, 39), clMenu);
}

TEST(ComposeView, CentreZeroPointDrawsNoRulersAndNoMark) {
    TBitmap picture = WhitePicture(120, 80);
    TViewLayout layout = Layout(120, 80, 0.1, ZeroPoint::Centre);
    TBitmap view;
    ComposeView(view, picture, layout);
    for (int y = 0; y < view.Height(); ++y)
        for (int x = 0; x < view.Width(); ++x) {
            bool inside = x >= X0 && x < X0 + 120 && y >= Y0 && y < Y0 + 80;
            ASSERT_EQ(At(view, x, y), inside ? clWhite : clMenu) << x << "," << y;
        }
}

// Dot size 0.1 mm, a picture 250 wide and 95 high: short ticks every 10 pixels, long
// ones every 100, labels 0, 10, 20 along the width and a single 0 up the height. The
// last column of the table: where the long tick at s = 100 of the horizontal ruler
// starts and which way it points.
struct TCornerCase {
    ZeroPoint Corner;
    std::vector<TLabel> Labels;
    TPoint Mark;
    TPoint VerticalTickAt20;  // the short tick 20 pixels from the corner
    int VerticalOut;          // its direction in x
    TPoint HorizontalTickAt100;
    int HorizontalOut;  // its direction in y
};

const char* CornerName(ZeroPoint corner) {
    switch (corner) {
        case ZeroPoint::BottomLeft: return "BottomLeft";
        case ZeroPoint::BottomRight: return "BottomRight";
        case ZeroPoint::TopLeft: return "TopLeft";
        case ZeroPoint::TopRight: return "TopRight";
        case ZeroPoint::Centre: break;
    }
    return "None";
}

void PrintTo(const TCornerCase& c, std::ostream* out) { *out << CornerName(c.Corner); }

constexpr int W = 250;
constexpr int H = 95;

class RulerCorners : public ::testing::TestWithParam<TCornerCase> {};

TEST_P(RulerCorners, TicksLabelsAndMarkStandWhereTheCornerPutsThem) {
    const TCornerCase& c = GetParam();
    TBitmap view;
    ComposeView(view, WhitePicture(W, H), Layout(W, H, 0.1, c.Corner));
    ExpectLabels(view, c.Labels);
    ExpectTick(view, c.VerticalTickAt20, c.VerticalOut, 0, 6);
    ExpectTick(view, c.HorizontalTickAt100, 0, c.HorizontalOut, 10);
    // The red cross: 10 pixels each way from the corner, the ends not drawn.
    for (auto [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) {
        EXPECT_EQ(At(view, c.Mark.X + 9 * dx, c.Mark.Y + 9 * dy), clRed);
        EXPECT_NE(At(view, c.Mark.X + 10 * dx, c.Mark.Y + 10 * dy), clRed);
    }
    EXPECT_EQ(At(view, c.Mark.X, c.Mark.Y), clRed);
}

INSTANTIATE_TEST_SUITE_P(
    ZeroPoints, RulerCorners,
    ::testing::Values(TCornerCase{ZeroPoint::BottomLeft,
                                  {{X0 - 30, Y0 + H - 6, "0"},
                                   {X0 - 3, Y0 + H + 15, "0"},
                                   {X0 + 100 - 3, Y0 + H + 15, "10"},
                                   {X0 + 200 - 3, Y0 + H + 15, "20"}},
                                  {X0, Y0 + H},
                                  {X0, Y0 + H - 20},
                                  -1,
                                  {X0 + 100, Y0 + H},
                                  1},
                      TCornerCase{ZeroPoint::BottomRight,
                                  {{X0 + W + 20, Y0 + H - 6, "0"},
                                   {X0 + W - 3, Y0 + H + 15, "0"},
                                   {X0 + W - 100 - 3, Y0 + H + 15, "-10"},
                                   {X0 + W - 200 - 3, Y0 + H + 15, "-20"}},
                                  {X0 + W, Y0 + H},
                                  {X0 + W, Y0 + H - 20},
                                  1,
                                  {X0 + W - 100, Y0 + H},
                                  1},
                      TCornerCase{ZeroPoint::TopLeft,
                                  {{X0 - 30, Y0 - 6, "0"},
                                   {X0 - 3, Y0 - 25, "0"},
                                   {X0 + 100 - 3, Y0 - 25, "10"},
                                   {X0 + 200 - 3, Y0 - 25, "20"}},
                                  {X0, Y0},
                                  {X0, Y0 + 20},
                                  -1,
                                  {X0 + 100, Y0},
                                  -1},
                      // At the top-right corner every label but the corner's 0 is negative.
                      TCornerCase{ZeroPoint::TopRight,
                                  {{X0 + W + 15, Y0 - 6, "0"},
                                   {X0 + W - 3, Y0 - 25, "0"},
                                   {X0 + W - 100 - 3, Y0 - 25, "-10"},
                                   {X0 + W - 200 - 3, Y0 - 25, "-20"}},
                                  {X0 + W, Y0},
                                  {X0 + W, Y0 + 20},
                                  1,
                                  {X0 + W - 100, Y0},
                                  -1}));

TEST(ComposeView, VerticalLabelsCountDownFromTheTopCorners) {
    // 300 pixels high: the top-left ruler reads 0, -10, -20 downwards.
    TBitmap view;
    ComposeView(view, WhitePicture(40, 300), Layout(40, 300, 0.1, ZeroPoint::TopLeft));
    ExpectLabels(view, {{X0 - 30, Y0 - 6, "0"},
                        {X0 - 30, Y0 + 100 - 6, "-10"},
                        {X0 - 30, Y0 + 200 - 6, "-20"},
                        {X0 - 3, Y0 - 25, "0"}});
}

TEST(ComposeView, LabelsAreTheTrueMillimetresOfTheirTick) {
    // 0.3 mm: S = 3, long ticks every 30 pixels, 9 mm apart.
    TBitmap view;
    ComposeView(view, WhitePicture(100, 20), Layout(100, 20, 0.3, ZeroPoint::BottomLeft));
    ExpectLabels(view, {{X0 - 30, Y0 + 20 - 6, "0"},
                        {X0 - 3, Y0 + 20 + 15, "0"},
                        {X0 + 30 - 3, Y0 + 20 + 15, "9"},
                        {X0 + 60 - 3, Y0 + 20 + 15, "18"},
                        {X0 + 90 - 3, Y0 + 20 + 15, "27"}});
    ExpectTick(view, {X0 + 3, Y0 + 20}, 0, 1, 6);
    ExpectTick(view, {X0 + 30, Y0 + 20}, 0, 1, 10);
    ExpectTick(view, {X0 + 99, Y0 + 20}, 0, 1, 6);
}

TEST(ComposeView, ShortTicksStopBeforeTheEdgeLength) {
    // 95 pixels high, S = 10: short ticks at 10 .. 90, none at 100; the one long tick
    // is at 0 (checked with the corner table).
    TBitmap view;
    ComposeView(view, WhitePicture(W, H), Layout(W, H, 0.1, ZeroPoint::BottomLeft));
    for (int s = 10; s <= 90; s += 10) ExpectTick(view, {X0, Y0 + H - s}, -1, 0, 6);
    EXPECT_NE(At(view, X0 - 1, Y0 + H - 100), clBlack);
    // The vertical ruler line runs from the corner up to the top edge, which it omits.
    EXPECT_EQ(At(view, X0, Y0 + 1), clBlack);
    EXPECT_NE(At(view, X0, Y0), clBlack);
}

TEST(ComposeView, NoTickStepLeavesOnlyTheLinesAndTheMark) {
    for (double dotSize : {2.0, 5.0, -0.5}) {
        TViewLayout layout = Layout(60, 60, dotSize, ZeroPoint::BottomLeft);
        ASSERT_LE(layout.DotsPerMmRounded, 0);
        TBitmap view;
        ComposeView(view, WhitePicture(60, 60), layout);
        ExpectLabels(view, {});
        EXPECT_EQ(At(view, X0, Y0 + 30), clBlack) << dotSize;
        EXPECT_EQ(At(view, X0, Y0 + 60), clRed) << dotSize;
        EXPECT_NE(At(view, X0 - 1, Y0 + 30), clBlack) << dotSize;
    }
}

TEST(RulerMillimetres, RoundsHalvesToEven) {
    EXPECT_EQ(RulerMillimetres(30, 1 / 0.3), 9);
    EXPECT_EQ(RulerMillimetres(5, 2.0), 2);  // 2.5
    EXPECT_EQ(RulerMillimetres(7, 2.0), 4);  // 3.5
    EXPECT_EQ(RulerMillimetres(0, 10.0), 0);
}

TEST(ViewImage, IsTopDownAndOpaque) {
    TBitmap picture(2, 2, TPixelFormat::pf24bit);
    picture.Canvas().Pixels(0, 0) = RGBColor(10, 20, 30);
    picture.Canvas().Pixels(1, 1) = clWhite;
    QImage image = ViewImage(picture);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 255);
}

// ---- the zoom ----

TEST(ViewMapping, EveryZoomMapsThroughTheOneFraction) {
    struct TCase {
        TZoom Zoom;
        TPoint View;
        TPoint Picture;  // the picture pixel under View
        TPoint Back;     // PictureToView(Picture)
    };
    const TCase cases[] = {
        {{1, 1}, {50, 7}, {15, 2}, {50, 7}},  // one to one: v - offset
        {{1, 1}, {0, 0}, {-35, -5}, {0, 0}},
        {{3, 1}, {50, 7}, {5, 0}, {50, 5}},    // 15 / 3 = 5; back: the first of its three
        {{3, 1}, {34, 4}, {-1, -1}, {32, 2}},  // left of the picture: rounded down
        {{1, 2}, {50, 7}, {30, 4}, {50, 7}},   // 15 x 2
        {{2, 3}, {50, 7}, {22, 3}, {49, 7}},   // 15 x 3 / 2 = 22.5; back 22 x 2 / 3 = 14.7
        {{16, 1}, {35 + 16 * 7 + 15, 5}, {7, 0}, {35 + 16 * 7, 5}},
    };
    for (const TCase& c : cases) {
        const TViewPlacement placement{35, 5, c.Zoom};
        const TPoint picture = ViewToPicture(placement, c.View);
        EXPECT_EQ(picture.X, c.Picture.X) << c.Zoom.Num << "/" << c.Zoom.Den;
        EXPECT_EQ(picture.Y, c.Picture.Y) << c.Zoom.Num << "/" << c.Zoom.Den;
        const TPoint back = PictureToView(placement, c.Picture);
        EXPECT_EQ(back.X, c.Back.X) << c.Zoom.Num << "/" << c.Zoom.Den;
        EXPECT_EQ(back.Y, c.Back.Y) << c.Zoom.Num << "/" << c.Zoom.Den;
    }
    // Above one to one the two are each other's inverse.
    for (TZoom zoom : {TZoom{3, 2}, TZoom{3, 1}, TZoom{12, 1}, TZoom{12345, 10000}})
        for (int p = -20; p < 60; ++p) {
            const TViewPlacement placement{-7, 11, zoom};
            ASSERT_EQ(ViewToPicture(placement, PictureToView(placement, {p, p})).X, p);
        }
}

TEST(ComposeView, AboveOneToOneEachPixelIsASquareBelowTheDotsAverage) {
    TBitmap picture(4, 2, TPixelFormat::pf32bit);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush.Color = clRed;
    canvas.FillRect(Rect(0, 0, 4, 2));
    canvas.Pixels(0, 0) = clBlack;
    canvas.Pixels(1, 0) = clWhite;
    canvas.Pixels(0, 1) = clWhite;
    canvas.Pixels(1, 1) = clBlack;
    TViewLayout layout;
    layout.Width = 60;
    layout.Height = 40;
    layout.OffsetX = 10;
    layout.OffsetY = 5;

    layout.Zoom = {3, 1};
    TBitmap view;
    ComposeView(view, picture, layout);
    for (int y = 5; y < 8; ++y)
        for (int x = 10; x < 13; ++x) EXPECT_EQ(At(view, x, y), clBlack) << x << "," << y;
    EXPECT_EQ(At(view, 13, 5), clWhite);
    EXPECT_EQ(At(view, 10, 8), clWhite);
    EXPECT_EQ(At(view, 21, 10), clRed);  // the last square of the picture
    EXPECT_EQ(At(view, 22, 10), clMenu);
    EXPECT_EQ(At(view, 21, 11), clMenu);

    // At 1/2 the black-and-white square of four dots reads as grey, the red one as red.
    layout.Zoom = {1, 2};
    ComposeView(view, picture, layout);
    const TColor grey = At(view, 10, 5);
    EXPECT_EQ(RedOf(grey), GreenOf(grey));
    EXPECT_NEAR(RedOf(grey), 128, 1);
    EXPECT_EQ(At(view, 11, 5), clRed);
    EXPECT_EQ(At(view, 12, 5), clMenu);
    EXPECT_EQ(At(view, 10, 6), clMenu);
}

TEST(ComposeView, RulersKeepTheirMillimetresAtEveryZoom) {
    // Dot size 0.1 mm (S = 10), bottom-left corner. At 300 % the ticks stay every
    // millimetre, 30 view pixels apart, the labels every centimetre; at 50 % the ticks
    // stand every 2 mm (10 view pixels, as one to one), the labels every 2 cm; at 5 %
    // every 20 mm and 20 cm.
    struct TCase {
        TZoom Zoom;
        int Width;
        int Height;
        std::vector<TLabel> Labels;  // relative to the zero corner
        int ShortTickX;              // a short tick's distance from the corner, in the view
    };
    const TCase cases[] = {
        {{3, 1},
         250,
         95,
         {{-30, -6, "0"}, {-3, 15, "0"}, {300 - 3, 15, "10"}, {600 - 3, 15, "20"}},
         30},
        {{1, 2},
         500,
         95,
         {{-30, -6, "0"}, {-3, 15, "0"}, {100 - 3, 15, "20"}, {200 - 3, 15, "40"}},
         10},
        {{1, 20},
         8000,
         40,
         {{-30, -6, "0"},
          {-3, 15, "0"},
          {100 - 3, 15, "200"},
          {200 - 3, 15, "400"},
          {300 - 3, 15, "600"}},
         10},
    };
    for (const TCase& c : cases) {
        TViewLayout layout = Layout(c.Width, c.Height, 0.1, ZeroPoint::BottomLeft);
        layout.Zoom = c.Zoom;
        const TPoint corner = PictureToView(layout.Placement(), {0, c.Height});
        const TPoint far = PictureToView(layout.Placement(), {c.Width, 0});
        layout.Width = far.X + 60;
        layout.Height = corner.Y + 40;
        std::vector<TLabel> labels;
        for (const TLabel& label : c.Labels)
            labels.push_back({corner.X + label.X, corner.Y + label.Y, label.Text});
        TBitmap view;
        ComposeView(view, WhitePicture(c.Width, c.Height), layout);
        SCOPED_TRACE(c.Zoom.Num * 100 / c.Zoom.Den);
        ExpectLabels(view, labels);
        ExpectTick(view, {corner.X + c.ShortTickX, corner.Y}, 0, 1, 6);
        EXPECT_NE(At(view, corner.X + c.ShortTickX / 2, corner.Y + 3), clBlack)
            << "no tick between the steps";
    }
}

TEST(RulerStepFactor, WidensBelowOneToOneOnly) {
    const std::pair<TZoom, long long> cases[] = {
        {{16, 1}, 1}, {{1, 1}, 1},  {{2, 3}, 2},   {{1, 2}, 2},   {{1, 3}, 5},
        {{1, 4}, 5},  {{1, 6}, 10}, {{1, 10}, 10}, {{1, 12}, 20}, {{1, 20}, 20}};
    for (auto [zoom, factor] : cases) EXPECT_EQ(RulerStepFactor(zoom), factor) << zoom.Den;
}

TEST(Zoom, StepsFitAndZoomAboutAPoint) {
    EXPECT_TRUE(ZoomIn({1, 1}) == (TZoom{3, 2}));
    EXPECT_TRUE(ZoomOut({1, 1}) == (TZoom{2, 3}));
    EXPECT_TRUE(ZoomIn({16, 1}) == kMaxZoom);
    EXPECT_TRUE(ZoomOut({1, 20}) == kMinZoom);
    EXPECT_TRUE(ZoomIn({1234, 10000}) == (TZoom{1, 8}));  // a fitted 12.34 %
    EXPECT_TRUE(ZoomOut({1234, 10000}) == (TZoom{1, 10}));

    // 4000 x 3000 into 1000 x 700 less 40 on each side: 620 / 3000 = 20.66 %, centred.
    const TFittedView fitted = FitView(4000, 3000, 1000, 700, 40);
    EXPECT_TRUE(fitted.Zoom == (TZoom{2066, 10000}));
    EXPECT_EQ(fitted.OffsetX, (1000 - 826) / 2);
    EXPECT_EQ(fitted.OffsetY, (700 - 619) / 2);
    EXPECT_TRUE(FitView(100000, 10, 200, 200, 40).Zoom == kMinZoom);
    EXPECT_TRUE(FitView(2, 2, 1000, 1000, 40).Zoom == kMaxZoom);

    // The picture point under the mouse stays under it.
    const TViewPlacement before{35, 5, {1, 1}};
    const TPoint mouse{235, 105};
    const TPoint under = ViewToPicture(before, mouse);
    for (TZoom zoom : {TZoom{3, 1}, TZoom{1, 2}, TZoom{16, 1}, TZoom{1, 20}}) {
        const TViewPlacement after = ZoomAbout(before, zoom, mouse);
        const TPoint now = ViewToPicture(after, mouse);
        EXPECT_NEAR(now.X, under.X, zoom.Den) << zoom.Num << "/" << zoom.Den;
        EXPECT_NEAR(now.Y, under.Y, zoom.Den) << zoom.Num << "/" << zoom.Den;
        EXPECT_TRUE(after.Zoom == zoom);
    }
}

TEST(Zoom, TextAndStoredModes) {
    EXPECT_EQ(ZoomText({1, 1}), "100 %");
    EXPECT_EQ(ZoomText({1, 3}), "33.3 %");
    EXPECT_EQ(ZoomText({16, 1}), "1600 %");
    EXPECT_EQ(ZoomText({2066, 10000}), "20.7 %");
    EXPECT_EQ(ZoomModeText(true, {3, 1}), "fit");
    EXPECT_EQ(ZoomModeText(false, {1, 2}), "1/2");
    EXPECT_TRUE(ParseZoomMode("fit").Fit);
    const TZoomMode half = ParseZoomMode("1/2");
    EXPECT_FALSE(half.Fit);
    EXPECT_TRUE(half.Zoom == (TZoom{1, 2}));
    // Anything else, or beyond the limits, is one to one.
    for (const char* bad :
         {"", "2", "1/0", "0/1", "-1/2", "1/21", "17/1", "a/b", "99999999999/1"}) {
        const TZoomMode mode = ParseZoomMode(bad);
        EXPECT_FALSE(mode.Fit) << bad;
        EXPECT_TRUE(mode.Zoom.OneToOne()) << bad;
    }
}

TEST(ZoomedPicture, IsMadeAgainOnlyForAnotherZoomPictureOrAfterInvalidate) {
    TBitmap picture = WhitePicture(40, 30);
    TZoomedPicture zoomed;
    const TBitmap& first = zoomed.Of(picture, {1, 2});
    EXPECT_EQ(first.Width(), 20);
    EXPECT_EQ(first.Height(), 15);
    zoomed.Of(picture, {1, 2});
    EXPECT_EQ(zoomed.Builds(), 1);
    zoomed.Of(picture, {1, 4});
    EXPECT_EQ(zoomed.Builds(), 2);
    // The same raster changed in place: only Invalidate tells.
    picture.Canvas().Pixels(0, 0) = clBlack;
    zoomed.Of(picture, {1, 4});
    EXPECT_EQ(zoomed.Builds(), 2);
    zoomed.Invalidate();
    zoomed.Of(picture, {1, 4});
    EXPECT_EQ(zoomed.Builds(), 3);
    TBitmap other = WhitePicture(41, 30);
    EXPECT_EQ(zoomed.Of(other, {1, 4}).Width(), 10);
    EXPECT_EQ(zoomed.Builds(), 4);
}

}  // namespace
}  // namespace pyrolux

int main(int argc, char** argv) {
    // The labels need Qt's fonts, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

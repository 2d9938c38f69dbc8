// TCanvas: the drawing conventions (exclusive right and bottom edges, lines without
// their end point, no anti-aliasing, upright text at its cell's top-left corner),
// copies with clipping, the half-tone stretch and single pixels.
#include "image/canvas.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"

namespace pyrolux {
namespace {

// Draws small pictures through their canvas and checks the outcome pixel by pixel, mostly as rows
// of characters that can be read in the test itself. Pictures start out white from White; the
// Picture helper of each fixture then sets pen, brush or font, so a test states only what it
// changes. The parameterised tests run once on 24 and once on 32 bits. main has to fill this
// family name before the tests run, because the text tests build their fonts from it and stop
// while it is empty.
QString g_fontFamily;  // the family of the font file beside the executables

// A white picture.
TBitmap White(int width, int height, TPixelFormat format = TPixelFormat::pf24bit) {
    TBitmap b(width, height, format);
    // FillRect throws on any format but 24 and 32 bits, so the tests that need 1-, 8- or 16-bit
    // pictures construct them directly.
    b.Canvas().Brush.Color = clWhite;
    b.Canvas().FillRect(Rect(0, 0, width, height));
    return b;
}

// The picture as text, one string a row: '.' white, '#' black, 'r' red, 'g' lime,
// 'b' blue, '?' any other colour.
std::vector<std::string> Art(TBitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.Height(); ++y) {
        std::string row;
        for (int x = 0; x < b.Width(); ++x) {
            // Pixels gives a result that can be assigned to as well as read; the cast reads its
            // colour.
            switch (static_cast<TColor>(b.Canvas().Pixels(x, y))) {
                case clWhite: row += '.'; break;
                case clBlack: row += '#'; break;
                case clRed: row += 'r'; break;
                case clLime: row += 'g'; break;
                case clBlue: row += 'b'; break;
                // A blended colour from smoothing ends up here, so an expected picture without '?'
                // also proves that edges are hard.
                default: row += '?';
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Supplies the suffix of each test's name. Whatever is not pf24bit becomes "bits32", so a third
// format in the lists below needs a name of its own: GoogleTest rejects duplicates.
std::string FormatName(const ::testing::TestParamInfo<TPixelFormat>& param) {
    return param.param == TPixelFormat::pf24bit ? "bits24" : "bits32";
}

// The shapes come out the same on both drawing formats.
class CanvasShapes : public ::testing::TestWithParam<TPixelFormat> {
protected:
    // Pen and brush differ from each other and from the white ground, so a row of art shows which
    // of the two painted a pixel.
    TBitmap Picture(int width, int height) {
        TBitmap b = White(width, height, GetParam());
        b.Canvas().Pen.Color = clBlack;
        b.Canvas().Brush.Color = clRed;
        return b;
    }
};

INSTANTIATE_TEST_SUITE_P(Formats, CanvasShapes,
                         ::testing::Values(TPixelFormat::pf24bit, TPixelFormat::pf32bit),
                         FormatName);

TEST_P(CanvasShapes, FillRectCoversLeftAndTopButNotRightAndBottom) {
    TBitmap b = Picture(5, 4);
    // Paints columns 1 and 2 of rows 1 and 2; column 3 and row 3 are the excluded edges.
    b.Canvas().FillRect(Rect(1, 1, 3, 3));
    b.Canvas().FillRect(Rect(4, -2, 9, 2));  // clipped at the top and the right
    // Its height is 1 but its width is 0, and a width of 0 alone is enough to paint nothing.
    b.Canvas().FillRect(Rect(3, 3, 3, 4));   // empty
    EXPECT_EQ((std::vector<std::string>{
                  "....r",
                  ".rr.r",
                  ".rr..",
                  ".....",
              }),
              Art(b));
    b.Canvas().Brush.Style = TBrushStyle::bsClear;
    b.Canvas().FillRect(Rect(0, 0, 5, 4));
    // Row 0 still has four white pixels, so a fill by the clear brush would show as "rrrrr".
    EXPECT_EQ("....r", Art(b)[0]) << "a clear brush fills nothing";
}

TEST_P(CanvasShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    const std::vector<std::string> expected = {"......", ".####.", ".#rr#.", ".####.", "......"};
    TBitmap b = Picture(6, 5);
    // The box covers columns 1 to 4 and rows 1 to 3. The one-pixel outline takes its border, which
    // leaves columns 2 and 3 of row 2 to the brush.
    b.Canvas().Rectangle(1, 1, 5, 4);
    EXPECT_EQ(expected, Art(b));
    TBitmap reversed = Picture(6, 5);
    reversed.Canvas().Rectangle(5, 4, 1, 1);
    EXPECT_EQ(expected, Art(reversed)) << "corners in any order";

    TBitmap hollow = Picture(6, 5);
    hollow.Canvas().Brush.Style = TBrushStyle::bsClear;
    hollow.Canvas().Rectangle(1, 1, 5, 4);
    EXPECT_EQ((std::vector<std::string>{
                  "......",
                  ".####.",
                  ".#..#.",
                  ".####.",
                  "......",
              }),
              Art(hollow));

    TBitmap noPen = Picture(6, 5);
    // Without a pen the brush also takes the pixels of the outline, so all 4 x 3 pixels of the box
    // turn red rather than just the inner two.
    noPen.Canvas().Pen.Style = TPenStyle::psClear;
    noPen.Canvas().Rectangle(1, 1, 5, 4);
    EXPECT_EQ((std::vector<std::string>{
                  "......",
                  ".rrrr.",
                  ".rrrr.",
                  ".rrrr.",
                  "......",
              }),
              Art(noPen));
}

TEST_P(CanvasShapes, LinesOmitTheirEndPoint) {
    // The case from (0,0) to (4,2) fixes the rounding: the ideal heights at x = 0 to 3 are 0, 0.5,
    // 1 and 1.5, and the expected rows 0, 0, 1, 1 put each half on the side of the start. The case
    // from (2,2) to itself paints nothing, as its only pixel is the omitted end.
    const struct {
        TPoint from, to;
        std::vector<std::string> art;
    } cases[] = {
        {{1, 1}, {4, 1}, {".....", ".###.", ".....", ".....", "....."}},
        {{3, 0}, {0, 0}, {".###.", ".....", ".....", ".....", "....."}},
        {{2, 1}, {2, 4}, {".....", "..#..", "..#..", "..#..", "....."}},
        {{0, 0}, {4, 4}, {"#....", ".#...", "..#..", "...#.", "....."}},
        {{4, 0}, {0, 4}, {"....#", "...#.", "..#..", ".#...", "....."}},
        {{0, 0}, {4, 2}, {"##...", "..##.", ".....", ".....", "....."}},
        {{2, 2}, {2, 2}, {".....", ".....", ".....", ".....", "....."}},
        {{-3, 2}, {9, 2}, {".....", ".....", "#####", ".....", "....."}},  // clipped
    };
    for (const auto& c : cases) {
        TBitmap b = Picture(5, 5);
        b.Canvas().MoveTo(c.from.X, c.from.Y);
        b.Canvas().LineTo(c.to.X, c.to.Y);
        EXPECT_EQ(c.art, Art(b)) << c.from.X << "," << c.from.Y << " to " << c.to.X << ","
                                 << c.to.Y;
        // The pen moves to the full end point although that pixel is not painted, and even when it
        // lies outside the picture, as (9,2) does. A following LineTo starts there and paints the
        // joint.
        EXPECT_EQ(c.to, b.Canvas().PenPos());
    }
}

TEST_P(CanvasShapes, PolylineJoinsThePointsWithoutTheLastOne) {
    TBitmap b = Picture(5, 4);
    // The pen is parked away from the points, so the last check shows that Polyline neither starts
    // from the pen position nor moves it.
    b.Canvas().MoveTo(4, 3);
    const TPoint points[] = {{0, 0}, {3, 0}, {3, 3}};
    // The corner (3,0) is the omitted end of the first segment but the start of the second, so it
    // is painted once; only (3,3) stays white.
    b.Canvas().Polyline(points);
    EXPECT_EQ((std::vector<std::string>{
                  "####.",
                  "...#.",
                  "...#.",
                  ".....",
              }),
              Art(b));
    EXPECT_EQ((TPoint{4, 3}), b.Canvas().PenPos());
}

TEST_P(CanvasShapes, EllipseStaysInsideItsBoxAndTouchesEverySide) {
    TBitmap b = Picture(9, 7);
    // The box covers columns 1 to 7 and rows 1 to 5, and the outline reaches all four of these
    // limits.
    b.Canvas().Ellipse(1, 1, 8, 6);
    EXPECT_EQ((std::vector<std::string>{
                  ".........",
                  "..#####..",
                  ".#rrrrr#.",
                  ".#rrrrr#.",
                  ".#rrrrr#.",
                  "..#####..",
                  ".........",
              }),
              Art(b));

    // A larger one: inside the box, touching each side, symmetric, pen and brush only.
    TBitmap big = Picture(30, 22);
    // Covers columns 3 to 26 and rows 2 to 20, since 27 and 21 are excluded.
    big.Canvas().Ellipse(3, 2, 27, 21);
    const std::vector<std::string> art = Art(big);
    // Each limit starts beyond the opposite side, so the first painted pixel replaces all four.
    int left = 30, right = -1, top = 22, bottom = -1;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 30; ++x) {
            const char c = art[y][x];
            EXPECT_TRUE(c == '.' || c == '#' || c == 'r') << x << "," << y;
            // Columns 3 and 26 mirror each other, so a column and its partner add up to 29.
            EXPECT_EQ(c, art[y][29 - x]) << "left-right symmetry at " << x << "," << y;
            // Rows 2 and 20 add up to 22, so row y pairs with 22 - y. Row 0 would pair with row
            // 22, which is past the end of the 22 rows.
            if (y >= 1) {
                EXPECT_EQ(c, art[22 - y][x]) << "top-bottom symmetry at " << x << "," << y;
            }
            if (c != '.') {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_EQ(3, left);
    EXPECT_EQ(26, right);
    EXPECT_EQ(2, top);
    EXPECT_EQ(20, bottom);
}

TEST_P(CanvasShapes, RoundRectRoundsItsCornersWithQuarterEllipses) {
    TBitmap b = Picture(14, 10);
    // With 6 and 4 as the rounding, each corner loses only its outermost pixel: row 1 runs from
    // column 2 to 11 where a plain rectangle would run from 1 to 12.
    b.Canvas().RoundRect(1, 1, 13, 9, 6, 4);
    EXPECT_EQ((std::vector<std::string>{
                  "..............",
                  "..##########..",
                  ".#rrrrrrrrrr#.",
                  ".#rrrrrrrrrr#.",
                  ".#rrrrrrrrrr#.",
                  ".#rrrrrrrrrr#.",
                  ".#rrrrrrrrrr#.",
                  ".#rrrrrrrrrr#.",
                  "..##########..",
                  "..............",
              }),
              Art(b));

    // No rounding gives the rectangle, rounding by the whole size the ellipse.
    TBitmap square = Picture(14, 10), rectangle = Picture(14, 10);
    square.Canvas().RoundRect(1, 1, 13, 9, 0, 0);
    rectangle.Canvas().Rectangle(1, 1, 13, 9);
    EXPECT_EQ(Art(rectangle), Art(square));
    TBitmap round = Picture(14, 10), ellipse = Picture(14, 10);
    // The box is only 12 x 8, so a rounding of 500 has to be limited to the size of the box for
    // the two pictures to agree.
    round.Canvas().RoundRect(1, 1, 13, 9, 500, 500);
    ellipse.Canvas().Ellipse(1, 1, 13, 9);
    EXPECT_EQ(Art(ellipse), Art(round));
}

TEST_P(CanvasShapes, WidePenGrowsInwardsFromTheBox) {
    TBitmap b = Picture(8, 7);
    b.Canvas().Pen.Width = 2;
    // The box covers columns 1 to 6 and rows 1 to 5. Two pixels of pen on every side leave just
    // columns 3 and 4 of row 3 for the brush, and nothing is painted outside the box.
    b.Canvas().Rectangle(1, 1, 7, 6);
    EXPECT_EQ((std::vector<std::string>{
                  "........",
                  ".######.",
                  ".######.",
                  ".##rr##.",
                  ".######.",
                  ".######.",
                  "........",
              }),
              Art(b));
}

TEST_P(CanvasShapes, DashesAndDotsFollowTheirPatternAndFillGapsOnlyWhenOpaque) {
    // A dash is 18 pixels on and 6 off, a dot 3 on and 3 off. Gaps take the brush colour only if
    // the mode is opaque and the brush is solid; either one missing leaves them untouched.
    const struct {
        TPenStyle style;
        TBackgroundMode mode;
        TBrushStyle brush;
        std::string line;
    } cases[] = {
        {TPenStyle::psDash, TBackgroundMode::bmTransparent, TBrushStyle::bsSolid,
         "##################......######"},
        {TPenStyle::psDash, TBackgroundMode::bmOpaque, TBrushStyle::bsSolid,
         "##################rrrrrr######"},
        {TPenStyle::psDash, TBackgroundMode::bmOpaque, TBrushStyle::bsClear,
         "##################......######"},
        {TPenStyle::psDot, TBackgroundMode::bmTransparent, TBrushStyle::bsSolid,
         "###...###...###...###...###..."},
        {TPenStyle::psClear, TBackgroundMode::bmOpaque, TBrushStyle::bsSolid,
         ".............................."},
    };
    for (const auto& c : cases) {
        TBitmap b = Picture(30, 1);
        b.Canvas().Pen.Style = c.style;
        b.Canvas().BackgroundMode = c.mode;
        b.Canvas().Brush.Style = c.brush;
        b.Canvas().MoveTo(0, 0);
        // Stops inside the first dash of 18. Had the pattern restarted at 12, the next dash would
        // cover 12 to 29 and no gap would show. The dotted case cannot tell the difference,
        // because 12 is a whole number of its 6-pixel periods.
        b.Canvas().LineTo(12, 0);
        b.Canvas().LineTo(30, 0);  // the pattern runs on from the first segment
        EXPECT_EQ(c.line, Art(b)[0]);
    }
}

TEST_P(CanvasShapes, DashedRectangleRunsItsPatternAroundTheOutline) {
    TBitmap b = Picture(22, 5);
    b.Canvas().Pen.Style = TPenStyle::psDash;
    // With a clear brush neither the inside nor the gaps are filled, so only the dashes themselves
    // appear.
    b.Canvas().Brush.Style = TBrushStyle::bsClear;
    // The outline has 2 x (21 + 4) = 50 pixels with each corner counted once. Two periods of 24
    // use up 48, and the last two pixels, rows 2 and 1 of the left column, begin a third dash.
    b.Canvas().Rectangle(0, 0, 22, 5);
    // Clockwise from the top-left corner: 18 on along the top, 6 off (3 on the top, 3
    // down the right side), 18 on (1 on the right, 17 along the bottom), 6 off, and on
    // again up the left side.
    EXPECT_EQ((std::vector<std::string>{
                  "##################....",
                  "#.....................",
                  "#.....................",
                  ".....................#",
                  ".....#################",
              }),
              Art(b));
}

TEST_P(CanvasShapes, PixelsReadAndWriteColourValues) {
    TBitmap b = Picture(3, 2);
    b.Canvas().Pixels(1, 0) = 0xFF123456;  // the top byte is not part of the colour
    // Red sits in the lowest byte of a colour value and blue in the third, while a row stores blue
    // first; the byte checks below therefore read 0x12, 0x34, 0x56.
    EXPECT_EQ(0x123456u, static_cast<TColor>(b.Canvas().Pixels(1, 0)));
    // Bytes per pixel, 3 or 4, which is also the offset of pixel 1 in its row.
    const int step = b.BitsPerPixel() / 8;
    EXPECT_EQ(0x12, b.ScanLine(0)[step]) << "blue";
    EXPECT_EQ(0x34, b.ScanLine(0)[step + 1]) << "green";
    EXPECT_EQ(0x56, b.ScanLine(0)[step + 2]) << "red";
    if (step == 4) {
        // The 0xFF passed in the top byte must not reach the unused fourth byte of the pixel.
        EXPECT_EQ(0, b.ScanLine(0)[step + 3]);
    }
    // Assigning one pixel to another has to copy the colour into the picture, not merely make one
    // result refer to the other's place.
    b.Canvas().Pixels(2, 1) = b.Canvas().Pixels(1, 0);
    EXPECT_EQ(0x123456u, static_cast<TColor>(b.Canvas().Pixels(2, 1)));

    // A full copy of the raster. Comparing all its bytes also catches a stray write that lands in
    // another row or in the padding at a row's end, which reading single pixels could miss.
    const TBitmap before = b;
    b.Canvas().Pixels(-1, 0) = clBlack;
    b.Canvas().Pixels(3, 1) = clBlack;
    b.Canvas().Pixels(0, 2) = clBlack;
    EXPECT_EQ(0, std::memcmp(before.Bits(), b.Bits(), b.ImageSize()))
        << "writes outside change nothing";
    // Reading outside gives a value with its top byte set, which cannot be confused with a pixel
    // of this picture, whose top byte reads as zero.
    EXPECT_EQ(0xFFFFFFFFu, static_cast<TColor>(b.Canvas().Pixels(3, 0)));
    EXPECT_EQ(0xFFFFFFFFu, static_cast<TColor>(b.Canvas().Pixels(0, -1)));
}

TEST_P(CanvasShapes, DrawClipsAtEveryEdge) {
    TBitmap source = White(3, 2);
    source.Canvas().Pixels(0, 0) = clRed;
    source.Canvas().Pixels(2, 1) = clBlue;
    TBitmap b = Picture(4, 3);
    // Source pixel (2,1) lands on (0,0); the other five fall to the left of the picture or above
    // it.
    b.Canvas().Draw(-2, -1, source);  // only its bottom-right pixel lands
    b.Canvas().Draw(3, 2, source);    // only its top-left pixel lands
    EXPECT_EQ((std::vector<std::string>{
                  "b...",
                  "....",
                  "...r",
              }),
              Art(b));
}

TEST_P(CanvasShapes, CopyRectLeavesPixelsWithoutASourceAlone) {
    TBitmap source = Picture(3, 3);
    source.Canvas().Brush.Color = clBlack;
    source.Canvas().FillRect(Rect(0, 0, 3, 3));
    TBitmap b = Picture(4, 4);
    // A red ground tells untouched pixels apart from copied ones, which are black.
    b.Canvas().FillRect(Rect(0, 0, 4, 4));
    // The source rectangle sticks out of the source by one column and one row.
    b.Canvas().CopyRect(Rect(0, 0, 4, 4), source, Rect(-1, 1, 3, 5));
    // Both rectangles are 4 x 4, so source pixel (x, y) lands on (x + 1, y - 1). Column 0 would
    // need source column -1, and rows 2 and 3 would need source rows 3 and 4; as the source has
    // none of these, the red ground stays.
    EXPECT_EQ((std::vector<std::string>{
                  "r###",
                  "r###",
                  "rrrr",
                  "rrrr",
              }),
              Art(b));
}

TEST_P(CanvasShapes, CopyRectStretchesByNearestPixelsAndCopiesWithinOnePicture) {
    TBitmap source = White(2, 1);
    source.Canvas().Pixels(1, 0) = clRed;
    TBitmap b = Picture(5, 2);
    // Each source pixel becomes a 2 x 2 block; column 4 lies outside the destination and stays
    // white.
    b.Canvas().CopyRect(Rect(0, 0, 4, 2), source, Rect(0, 0, 2, 1));
    EXPECT_EQ((std::vector<std::string>{"..rr.", "..rr."}), Art(b));

    // Overlapping areas of one picture come out as they were before the copy.
    b.Canvas().CopyRect(Rect(1, 0, 5, 1), b, Rect(0, 0, 4, 1));
    // Columns 0 to 3 held "..rr" and now stand one place to the right. Copying in place from left
    // to right would overwrite column 2 with white before it was read, and the red would be lost.
    EXPECT_EQ("...rr", Art(b)[0]);
}

TEST_P(CanvasShapes, DrawReadsSourcesOfAnyFormat) {
    TBitmap mono(3, 1, TPixelFormat::pf1bit);
    // The leftmost pixel is the highest bit of the byte, so these bits read black, white, black.
    mono.ScanLine(0)[0] = 0b01000000;
    TBitmap indexed(2, 1, TPixelFormat::pf8bit);
    indexed.ScanLine(0)[0] = 255;  // white in the half-tone palette
    indexed.ScanLine(0)[1] = 249;  // red
    TBitmap words(1, 1, TPixelFormat::pf16bit);
    // Sets the low byte of the 16-bit pixel, whose lowest five bits hold blue.
    words.ScanLine(0)[0] = 0x1F;  // blue
    TBitmap b = Picture(6, 1);
    b.Canvas().Draw(0, 0, mono);
    b.Canvas().Draw(3, 0, indexed);
    b.Canvas().Draw(5, 0, words);
    EXPECT_EQ("#.#.rb", Art(b)[0]);
}

// Pixel values of a picture whose pixels are all grey: their red bytes.
std::vector<int> Greys(TBitmap& b) {
    std::vector<int> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) v.push_back(RedOf(b.Canvas().Pixels(x, y)));
    return v;
}

TEST_P(CanvasShapes, HalftoneStretchAveragesTheCoveredArea) {
    // 4 x 4 of black and white: the 2 x 2 blocks have 1, 2, 3 and 4 white pixels.
    TBitmap source = White(4, 4);
    // The six points below leave one white pixel in the top-left block, two in the top-right,
    // three in the bottom-left and four in the bottom-right, the order in which Greys lists the
    // results.
    source.Canvas().Brush.Color = clBlack;
    for (const TPoint p :
         {TPoint{0, 0}, TPoint{0, 1}, TPoint{1, 0}, TPoint{2, 0}, TPoint{3, 1}, TPoint{0, 2}})
        source.Canvas().FillRect(Bounds(p.X, p.Y, 1, 1));
    TBitmap b = Picture(2, 2);
    b.Canvas().StretchDrawHalftone(Rect(0, 0, 2, 2), source);
    EXPECT_EQ((std::vector<int>{64, 128, 191, 255}), Greys(b));  // 63.75, 127.5, 191.25 rounded

    // 3 -> 2 columns: each destination pixel covers one and a half source pixels.
    TBitmap row(3, 1, TPixelFormat::pf24bit);
    // Column 0 is left as created and counts as black. The left result is (0 + 90 / 2) / 1.5 = 30,
    // the right one (90 / 2 + 255) / 1.5 = 200: the middle pixel is shared half and half.
    row.Canvas().Pixels(1, 0) = RGBColor(90, 90, 90);
    row.Canvas().Pixels(2, 0) = clWhite;
    TBitmap narrow = Picture(2, 1);
    narrow.Canvas().StretchDrawHalftone(Rect(0, 0, 2, 1), row);
    EXPECT_EQ((std::vector<int>{30, 200}), Greys(narrow));

    // Enlarged and clipped: every covered pixel takes the one source pixel.
    TBitmap dot(1, 1, TPixelFormat::pf24bit);
    dot.Canvas().Pixels(0, 0) = RGBColor(7, 7, 7);
    TBitmap wide = Picture(3, 2);
    // The destination spans columns 1 to 8 and rows -5 to 0, of which only columns 1 and 2 of row
    // 0 are in the picture.
    wide.Canvas().StretchDrawHalftone(Rect(1, -5, 9, 1), dot);
    EXPECT_EQ((std::vector<int>{255, 7, 7, 255, 255, 255}), Greys(wide));
}

TEST(Canvas, DrawingNeedsA24Or32BitPicture) {
    // The source has a drawing format, so an error from Draw or StretchDrawHalftone can only be
    // about the destination.
    TBitmap source(1, 1, TPixelFormat::pf24bit);
    for (const TPixelFormat format :
         {TPixelFormat::pf1bit, TPixelFormat::pf8bit, TPixelFormat::pf16bit}) {
        TBitmap b(4, 4, format);
        TCanvas& c = b.Canvas();
        const std::function<void()> operations[] = {
            [&] { c.FillRect(Rect(0, 0, 2, 2)); },
            [&] { c.Rectangle(0, 0, 2, 2); },
            [&] { c.Ellipse(0, 0, 2, 2); },
            [&] { c.RoundRect(0, 0, 2, 2, 1, 1); },
            [&] { c.LineTo(2, 2); },
            [&] { c.TextOut(0, 0, "x"); },
            [&] { c.Draw(0, 0, source); },
            [&] { c.StretchDrawHalftone(Rect(0, 0, 2, 2), source); },
        };
        for (const auto& operation : operations) {
            try {
                operation();
                // Reached only when the operation did not throw. It records a failure and lets the
                // loop go on, so one run reports every operation that is not refused.
                ADD_FAILURE() << "no error on " << b.BitsPerPixel() << " bits";
            } catch (const Error& e) {
                EXPECT_STREQ("Drawing needs a 24- or 32-bit picture", e.what());
            }
        }
    }
}

TEST(Canvas, StaysWithItsPictureThroughCopiesAndMoves) {
    // The program keeps drawing through a picture's canvas while other pictures are
    // copied into it: the canvas must then draw into the new raster, of the new size.
    TBitmap picture = White(2, 1);
    // Taken once and used across both assignments below, which is why an assignment must keep the
    // canvas object in place rather than replace it.
    TCanvas& canvas = picture.Canvas();
    canvas.Brush.Color = clBlue;
    const TBitmap wider = White(4, 1, TPixelFormat::pf32bit);
    picture = wider;
    EXPECT_EQ(&canvas, &picture.Canvas());
    // The right edge is cut at the current width. Four blue pixels show that the canvas knows the
    // new size; with the old width of 2 only two would be painted.
    canvas.FillRect(Rect(0, 0, 9, 1));
    EXPECT_EQ((std::vector<std::string>{"bbbb"}), Art(picture));
    picture = White(3, 1);
    // The brush is still blue, so assigning a picture leaves the settings of the receiving canvas
    // as they were.
    canvas.FillRect(Rect(2, 0, 3, 1));
    EXPECT_EQ((std::vector<std::string>{"..b"}), Art(picture));

    TBitmap copy = picture;  // a copy has a canvas of its own
    copy.Canvas().Pixels(0, 0) = clBlack;
    EXPECT_EQ((std::vector<std::string>{"..b"}), Art(picture));
    EXPECT_EQ(clWhite, copy.Canvas().Brush.Color) << "the pen, brush and font do not travel";
}

TEST(Canvas, PixelsWorkOnPaletteFormats) {
    TBitmap indexed(2, 1, TPixelFormat::pf8bit);
    // Not a palette colour itself; it is stored as the index of the closest entry and reads back
    // as that entry, pure red.
    indexed.Canvas().Pixels(1, 0) = RGBColor(250, 5, 5);
    EXPECT_EQ(clRed, static_cast<TColor>(indexed.Canvas().Pixels(1, 0)))
        << "the nearest palette colour";
    EXPECT_EQ(0, indexed.ScanLine(0)[0]);

    // Nine pixels need a second byte, so pixel 8 is the highest bit of byte 1. The light grey 200
    // is nearer to white than to black and sets its bit.
    TBitmap mono(9, 1, TPixelFormat::pf1bit);
    mono.Canvas().Pixels(0, 0) = clWhite;
    mono.Canvas().Pixels(8, 0) = RGBColor(200, 200, 200);
    EXPECT_EQ(0x80, mono.ScanLine(0)[0]);
    EXPECT_EQ(0x80, mono.ScanLine(0)[1]);
    EXPECT_EQ(clWhite, static_cast<TColor>(mono.Canvas().Pixels(8, 0)));
}

// Text, with the font file of the program folder.
class CanvasText : public ::testing::TestWithParam<TPixelFormat> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test here measures a
    // substitute font.
    void SetUp() override { ASSERT_FALSE(g_fontFamily.isEmpty()) << "font file not found"; }

    // The transparent mode is set explicitly, so red appears only in tests that switch to opaque.
    // The fixed pixel size makes glyphs independent of the screen's resolution.
    TBitmap Picture(int width, int height) {
        TBitmap b = White(width, height, GetParam());
        TCanvas& c = b.Canvas();
        c.Font.Font = QFont(g_fontFamily);
        c.Font.Font.setPixelSize(20);
        c.Font.Color = clBlack;
        c.Brush.Color = clRed;
        c.BackgroundMode = TBackgroundMode::bmTransparent;
        return b;
    }

    // The smallest rectangle holding every pixel of the colour.
    static TRect Extent(TBitmap& b, TColor color) {
        // Starts inside out. If the colour does not occur, the result keeps Left at the width and
        // Right at -1, and merging it with another extent by minimum and maximum then has no
        // effect.
        TRect r{b.Width(), b.Height(), -1, -1};
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (static_cast<TColor>(b.Canvas().Pixels(x, y)) == color) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    // One past the pixel, since right and bottom edges are exclusive.
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }

    // Gathers every colour in use; a smoothed glyph edge would add a shade that the expected sets
    // do not contain.
    static std::set<TColor> Colors(TBitmap& b) {
        std::set<TColor> colors;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) colors.insert(b.Canvas().Pixels(x, y));
        return colors;
    }
};

INSTANTIATE_TEST_SUITE_P(Formats, CanvasText,
                         ::testing::Values(TPixelFormat::pf24bit, TPixelFormat::pf32bit),
                         FormatName);

TEST_P(CanvasText, TextIsUprightInsideItsCellWithoutAntiAliasing) {
    TBitmap b = Picture(60, 40);
    b.Canvas().TextOut(10, 6, "L");
    EXPECT_EQ((std::set<TColor>{clBlack, clWhite}), Colors(b));
    const TRect ink = Extent(b, clBlack);
    const TSize cell = b.Canvas().TextExtent("L");
    EXPECT_GE(ink.Left, 10);
    EXPECT_GE(ink.Top, 6);
    EXPECT_LE(ink.Right, 10 + cell.cx);
    EXPECT_LE(ink.Bottom, 6 + cell.cy);
    // Fatal on purpose: with an inkless or tiny glyph the row checks below would pass without
    // proving anything.
    ASSERT_GT(ink.Height(), 8);
    // An upright "L": the stem on the left runs the full height, the foot is at the
    // bottom and reaches right.
    auto black = [&](int x, int y) {
        return static_cast<TColor>(b.Canvas().Pixels(x, y)) == clBlack;
    };
    for (int y = ink.Top; y < ink.Bottom; ++y)
        EXPECT_TRUE(black(ink.Left, y)) << "stem at row " << y;
    EXPECT_TRUE(black(ink.Right - 1, ink.Bottom - 1)) << "foot at the bottom right";
    EXPECT_FALSE(black(ink.Right - 1, ink.Top)) << "nothing at the top right";
}

TEST_P(CanvasText, OpaqueBackgroundFillsExactlyTheTextCell) {
    TBitmap b = Picture(80, 40);
    b.Canvas().BackgroundMode = TBackgroundMode::bmOpaque;
    b.Canvas().TextOut(7, 5, "Ay");
    const TSize cell = b.Canvas().TextExtent("Ay");
    EXPECT_EQ(b.Canvas().TextWidth("Ay"), cell.cx);
    EXPECT_EQ(b.Canvas().TextHeight("Ay"), cell.cy);
    // The cell is red where the glyphs are not; both together fill it exactly.
    TRect covered = Extent(b, clRed);
    const TRect ink = Extent(b, clBlack);
    // Ink may lie on the border of the cell and hide the red there, so the extent of red alone
    // could come out too small. Only the union of both has to equal the cell.
    covered = Rect(std::min(covered.Left, ink.Left), std::min(covered.Top, ink.Top),
                   std::max(covered.Right, ink.Right), std::max(covered.Bottom, ink.Bottom));
    EXPECT_EQ(Bounds(7, 5, cell.cx, cell.cy), covered);
    EXPECT_EQ((std::set<TColor>{clBlack, clWhite, clRed}), Colors(b));

    // A clear brush leaves the background alone, even in opaque mode.
    TBitmap clear = Picture(80, 40);
    clear.Canvas().BackgroundMode = TBackgroundMode::bmOpaque;
    clear.Canvas().Brush.Style = TBrushStyle::bsClear;
    clear.Canvas().TextOut(7, 5, "Ay");
    EXPECT_EQ((std::set<TColor>{clBlack, clWhite}), Colors(clear));
}

TEST_P(CanvasText, OrientationTurnsTheTextCounterClockwiseAboutItsStart) {
    TBitmap b = Picture(60, 80);
    // The angle is in tenths of a degree, so 900 is a quarter turn.
    b.Canvas().Font.Orientation = 900;  // upwards
    b.Canvas().TextOut(20, 60, "LLL");
    const TRect ink = Extent(b, clBlack);
    const TSize cell = b.Canvas().TextExtent("LLL");
    // The cell turned a quarter counter-clockwise about (20, 60) covers x from 20 to
    // 20 + height and y from 60 - width to 60 (a pixel's slack for the rounding).
    EXPECT_GE(ink.Left, 19);
    EXPECT_LE(ink.Right, 20 + cell.cy + 1);
    EXPECT_GE(ink.Top, 60 - cell.cx - 1);
    EXPECT_LE(ink.Bottom, 61);
    // Three letters make the unturned line wider than it is high, so a text that was not turned
    // would fail here.
    EXPECT_GT(ink.Height(), ink.Width()) << "the line runs upwards";
    EXPECT_EQ((std::set<TColor>{clBlack, clWhite}), Colors(b));
}

TEST_P(CanvasText, EmptyTextDrawsNothing) {
    TBitmap b = Picture(10, 10);
    // In opaque mode a cell of any size would leave red behind, so an all-white picture shows that
    // nothing at all was filled.
    b.Canvas().BackgroundMode = TBackgroundMode::bmOpaque;
    b.Canvas().TextOut(0, 0, "");
    EXPECT_EQ((std::set<TColor>{clWhite}), Colors(b));
}

TEST(CanvasFont, SetHeightTakesCellOrCharacterHeight) {
    ASSERT_FALSE(g_fontFamily.isEmpty());
    TBitmap b(1, 1, TPixelFormat::pf24bit);
    TCanvas& c = b.Canvas();
    c.Font.Font = QFont(g_fontFamily);
    // A negative height is the character height and becomes the pixel size directly.
    c.Font.SetHeight(-11);
    EXPECT_EQ(11, c.Font.Font.pixelSize());
    // A positive height is that of the whole cell, so the pixel size has to be searched for until
    // the measured text height is at most 14.
    c.Font.SetHeight(14);
    EXPECT_LE(c.TextHeight("Yy"), 14);
    const int size = c.Font.Font.pixelSize();
    // One pixel more must already exceed 14; together with the check above this proves the size
    // chosen is the largest that fits.
    c.Font.Font.setPixelSize(size + 1);
    EXPECT_GT(c.TextHeight("Yy"), 14) << "the largest size whose cell fits";
}

}  // namespace
}  // namespace pyrolux

int main(int argc, char** argv) {
    // The test runner lists the tests without the test environment: no display is
    // needed either way.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this object is constructed, so the variable has to be set
    // before. Loading a font needs the object to exist, and it stays alive until the tests have
    // finished.
    QGuiApplication app(argc, argv);
    const int id = QFontDatabase::addApplicationFont(PYROLUX_BIN_DIR "/fonts/10397.ttf");
    // A negative id means the font could not be loaded. The family name then stays empty: the text
    // tests fail with a message while the shape tests still run.
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) pyrolux::g_fontFamily = families.front();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Pictures of a new extent: the canvas, the cut-out and the new project's picture, the
// millimetres-to-dots rule, and the sizes that no picture can have.

#include <gtest/gtest.h>

#include "tool_surface.h"
#include "tools/picture_size.h"

namespace pyrolux {
namespace {

// A picture whose pixel (x, y) holds x in red and y in green (both below 256).
TBitmap Numbered(int width, int height) {
    // Blue is 1 throughout, so no pixel equals clWhite and the white around a picture cannot be
    // mistaken for a part of it.
    TBitmap picture(width, height, TPixelFormat::pf32bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Canvas().Pixels(x, y) =
                RGBColor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 1);
    return picture;
}

// The offset is (new - old) / 2 in whole numbers: (200 - 101) / 2 = 49, and (50 - 101) / 2 = -25,
// where rounding down would give -26. A negative offset means that the picture is cut on that
// axis.
TEST(Canvas, ThePictureLandsCentredOnWhiteWithOffsetsTruncatedTowardsZero) {
    struct {
        int W, H, NW, NH;
        int X, Y;  // where the picture's top-left pixel lands
    } cases[] = {
        {100, 100, 200, 150, 50, 25}, {101, 10, 200, 10, 49, 0},  // 99 / 2
        {101, 10, 50, 10, -25, 0},                                // -51 / 2 towards zero
        {10, 11, 10, 8, 0, -1},                                   // -3 / 2
        {3, 3, 4, 4, 0, 0},
    };
    for (const auto& c : cases) {
        const TBitmap canvas = PlaceOnCanvas(Numbered(c.W, c.H), c.NW, c.NH);
        ASSERT_EQ(canvas.Width(), c.NW);
        ASSERT_EQ(canvas.Height(), c.NH);
        EXPECT_EQ(canvas.PixelFormat(), TPixelFormat::pf32bit);
        for (int y = 0; y < c.NH; ++y)
            for (int x = 0; x < c.NW; ++x) {
                const int px = x - c.X, py = y - c.Y;
                const bool inside = px >= 0 && px < c.W && py >= 0 && py < c.H;
                const TColor expected = inside ? RGBColor(static_cast<std::uint8_t>(px),
                                                          static_cast<std::uint8_t>(py), 1)
                                               : clWhite;
                ASSERT_EQ(PixelOf(canvas, x, y), expected)
                    << c.W << " on " << c.NW << " at " << x << "," << y;
            }
    }
}

TEST(Canvas, ASmallerCanvasShowsTheMiddleColumns) {
    const TBitmap canvas = PlaceOnCanvas(Numbered(101, 4), 50, 4);
    // The offset is -25, so canvas column 0 shows picture column 25 and column 49 shows 74; 25
    // columns are lost on the left and 26 on the right.
    EXPECT_EQ(RedOf(PixelOf(canvas, 0, 0)), 25);
    EXPECT_EQ(RedOf(PixelOf(canvas, 49, 0)), 74);
}

TEST(Canvas, TwoLargerCanvasesInARowKeepTheWholePictureCentred) {
    const TBitmap picture = Numbered(20, 10);
    // Each step adds 10 on every side: (40 - 20) / 2 and (60 - 40) / 2 sum to 20, and likewise
    // downwards, so the last pixel (19, 9) lands at (39, 29).
    const TBitmap twice = PlaceOnCanvas(PlaceOnCanvas(picture, 40, 30), 60, 50);
    EXPECT_EQ(PixelOf(twice, 20, 20), PixelOf(picture, 0, 0));
    EXPECT_EQ(PixelOf(twice, 39, 29), PixelOf(picture, 19, 9));
    EXPECT_EQ(PixelOf(twice, 19, 20), clWhite);
    EXPECT_EQ(PixelOf(twice, 40, 29), clWhite);
}

TEST(CutOut, TakesTheRectangleAndIsWhiteWhereItMissesThePicture) {
    // The rectangle covers columns -2 to 2 and rows 7 to 11. The picture begins at column 0 and
    // ends at row 9, so only columns 2 to 4 and rows 0 to 2 of the piece hold its pixels.
    const TBitmap piece = CutOut(Numbered(10, 10), {-2, 7}, 5, 5);
    ASSERT_EQ(piece.Width(), 5);
    EXPECT_EQ(PixelOf(piece, 0, 0), clWhite);
    EXPECT_EQ(PixelOf(piece, 2, 0), RGBColor(0, 7, 1));
    EXPECT_EQ(PixelOf(piece, 4, 2), RGBColor(2, 9, 1));
    EXPECT_EQ(PixelOf(piece, 4, 3), clWhite);
}

TEST(NewProject, IsFilledWithTheColourAt32Bits) {
    const TColor red = RGBColor(255, 0, 0);
    const TBitmap picture = NewProjectPicture(300, 200, red);
    EXPECT_EQ(picture.Width(), 300);
    EXPECT_EQ(picture.Height(), 200);
    EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 7) ASSERT_EQ(PixelOf(picture, x, y), red);
    EXPECT_EQ(picture.ScanLine(0)[3], 0) << "the fourth byte holds 0";
}

TEST(PictureSize, MillimetresBecomeDotsRoundedHalvesToEven) {
    EXPECT_EQ(MillimetresToDots(20, 0.1L), 200);
    EXPECT_EQ(MillimetresToDots(100, 0.1L), 1000);
    // Both 2.5 and 3.5 are ties and go to the even neighbour, 2 and 4; rounding halves up would
    // give 3 for the first.
    EXPECT_EQ(MillimetresToDots(5, 2), 2);  // 2.5
    EXPECT_EQ(MillimetresToDots(7, 2), 4);  // 3.5
    EXPECT_EQ(MillimetresToDots(1, 0.3L), 3);
    EXPECT_THROW(MillimetresToDots(20, 0), Error);
}

TEST(PictureSize, SizesBelowOneDotOrTooLargeAreRefusedWithTheirKind) {
    // The check must cope with a size such as 2^40 by 2^40: its 2^80 dots do not fit in 64 bits,
    // and a product wrapped to 64 bits would be 0 and not look too large. Another row exceeds the
    // limit by a single dot.
    struct {
        std::int64_t W, H;
        TPictureSizeError::TKind Kind;
    } cases[] = {
        {0, 10, TPictureSizeError::TooSmall},
        {10, 0, TPictureSizeError::TooSmall},
        {-3, 10, TPictureSizeError::TooSmall},
        {999900, 999900, TPictureSizeError::TooLarge},
        {kMaxBitmapPixels + 1, 1, TPictureSizeError::TooLarge},
        {std::int64_t{1} << 40, std::int64_t{1} << 40, TPictureSizeError::TooLarge},
    };
    for (const auto& c : cases) {
        try {
            CheckPictureSize(c.W, c.H);
            // Reached only if the size was let through; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << c.W << " x " << c.H;
        } catch (const TPictureSizeError& e) {
            EXPECT_EQ(e.Kind, c.Kind) << c.W << " x " << c.H;
            EXPECT_EQ(e.Width, c.W);
        }
    }
    EXPECT_NO_THROW(CheckPictureSize(1, 1));
    // The functions that make pictures refuse such sizes with the same error type as the check
    // itself.
    EXPECT_THROW(PlaceOnCanvas(Numbered(3, 3), 0, 5), TPictureSizeError);
    EXPECT_THROW(NewProjectPicture(999900, 999900, clRed), TPictureSizeError);
    try {
        CheckPictureSize(0, 300);
    } catch (const TPictureSizeError& e) {
        EXPECT_STREQ(
            e.what(),
            "Размер 0 × 300 точек слишком мал: нужна хотя бы одна точка в ширину и в высоту");
    }
}

}  // namespace
}  // namespace pyrolux

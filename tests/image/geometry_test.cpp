#include "image/geometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"

namespace pyrolux {
namespace {

constexpr TColor kBackground = 0xFFFFFF;

// A 24-bit picture whose pixel (x, y) holds a colour that names it: red x + 1, green
// y + 1, blue 7 (never the white background).
TBitmap Labelled(int width, int height) {
    TBitmap bitmap(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            p[0] = 7;
            p[1] = static_cast<std::uint8_t>(y + 1);
            p[2] = static_cast<std::uint8_t>(x + 1);
        }
    return bitmap;
}

TColor At(const TBitmap& bitmap, int x, int y) {
    const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return RGBColor(p[2], p[1], p[0]);
}

// The label of source pixel (x, y), and the background, as short names.
std::string Name(TColor c) {
    if (c == kBackground) return "--";
    return std::to_string(RedOf(c) - 1) + std::to_string(GreenOf(c) - 1);
}

// The picture as rows of names: "00 10 20" is the top row of a labelled 3-wide picture.
std::vector<std::string> Rows(const TBitmap& bitmap) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (x) row += ' ';
            row += Name(At(bitmap, x, y));
        }
        rows.push_back(row);
    }
    return rows;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (At(a, x, y) != At(b, x, y)) return false;
    return true;
}

using testing::ElementsAre;

TEST(MirrorBitmapTest, LeftRightReversesEveryRow) {
    TBitmap odd = Labelled(5, 2);
    MirrorBitmap(odd, TMirrorDirection::LeftRight);
    EXPECT_THAT(Rows(odd), ElementsAre("40 30 20 10 00", "41 31 21 11 01"));
    TBitmap even = Labelled(4, 1);
    MirrorBitmap(even, TMirrorDirection::LeftRight);
    EXPECT_THAT(Rows(even), ElementsAre("30 20 10 00"));
}

TEST(MirrorBitmapTest, TopBottomReversesTheRows) {
    TBitmap odd = Labelled(2, 3);
    MirrorBitmap(odd, TMirrorDirection::TopBottom);
    EXPECT_THAT(Rows(odd), ElementsAre("02 12", "01 11", "00 10"));
    TBitmap even = Labelled(1, 4);
    MirrorBitmap(even, TMirrorDirection::TopBottom);
    EXPECT_THAT(Rows(even), ElementsAre("03", "02", "01", "00"));
}

TEST(MirrorBitmapTest, TwiceRestoresThePicture) {
    for (TMirrorDirection d : {TMirrorDirection::LeftRight, TMirrorDirection::TopBottom}) {
        const TBitmap original = Labelled(7, 5);
        TBitmap bitmap = original;
        MirrorBitmap(bitmap, d);
        EXPECT_FALSE(SamePixels(original, bitmap));
        MirrorBitmap(bitmap, d);
        EXPECT_TRUE(SamePixels(original, bitmap));
    }
}

TEST(MirrorBitmapTest, EmptyPicturesStayEmpty) {
    for (TMirrorDirection d : {TMirrorDirection::LeftRight, TMirrorDirection::TopBottom}) {
        TBitmap wide(0, 3, TPixelFormat::pf24bit);
        MirrorBitmap(wide, d);
        TBitmap flat(3, 0, TPixelFormat::pf24bit);
        MirrorBitmap(flat, d);
        EXPECT_EQ(3, wide.Height());
        EXPECT_EQ(3, flat.Width());
    }
}

TEST(RotateBitmapTest, QuarterAndHalfTurnsOfASmallPicture) {
    struct Case {
        double angle;
        std::vector<std::string> rows;
    };
    // The source: top row "00 10 20", bottom row "01 11 21".
    const Case cases[] = {
        {90, {"01 00", "11 10", "21 20"}},  // the left column read from the bottom up
        {270, {"20 21", "10 11", "00 01"}},
        {180, {"21 11 01", "20 10 00"}},
    };
    for (const Case& c : cases) {
        TBitmap bitmap = Labelled(3, 2);
        RotateBitmap(bitmap, kBackground, c.angle);
        EXPECT_EQ(c.rows, Rows(bitmap)) << c.angle;
        EXPECT_EQ(TPixelFormat::pf24bit, bitmap.PixelFormat());
    }
}

TEST(RotateBitmapTest, TurnsThatAddUpToNothingRestoreThePicture) {
    // Odd sizes, so that rows carry padding and the turned picture's rows differ in it.
    const TBitmap original = Labelled(7, 5);
    TBitmap fourTimes = original;
    for (int i = 0; i < 4; ++i) RotateBitmap(fourTimes, kBackground, 90);
    EXPECT_TRUE(SamePixels(original, fourTimes));

    TBitmap backAndForth = original;
    RotateBitmap(backAndForth, kBackground, 270);
    EXPECT_EQ(5, backAndForth.Width());
    RotateBitmap(backAndForth, kBackground, 90);
    EXPECT_TRUE(SamePixels(original, backAndForth));

    TBitmap halfTwice = original;
    RotateBitmap(halfTwice, kBackground, 180);
    RotateBitmap(halfTwice, kBackground, 180);
    EXPECT_TRUE(SamePixels(original, halfTwice));
}

TEST(RotateBitmapTest, QuarterTurnOfALargePictureMatchesTheRule) {
    // Larger than the copy's tiles in both directions, with partial tiles at the edges.
    const TBitmap source = Labelled(70, 45);
    TBitmap clockwise = source;
    RotateBitmap(clockwise, kBackground, 90);
    TBitmap anticlockwise = source;
    RotateBitmap(anticlockwise, kBackground, 270);
    ASSERT_EQ(45, clockwise.Width());
    ASSERT_EQ(70, clockwise.Height());
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 45; ++x) {
            ASSERT_EQ(At(source, y, 44 - x), At(clockwise, x, y));
            ASSERT_EQ(At(source, 69 - y, x), At(anticlockwise, x, y));
        }
}

TEST(RotateBitmapTest, FullTurnsLeaveThePictureAsItIs) {
    for (double angle : {0.0, 360.0, 720.0, -360.0}) {
        const TBitmap original = Labelled(4, 3);
        TBitmap bitmap = original;
        RotateBitmap(bitmap, kBackground, angle);
        EXPECT_TRUE(SamePixels(original, bitmap)) << angle;
    }
}

TEST(RotateBitmapTest, AnyAngleWorksAtTwentyFourBits) {
    // Needs the conversion between 32 and 24 bits of TBitmap.
    for (double angle : {0.0, 90.0, 33.0}) {
        TBitmap bitmap(4, 3, TPixelFormat::pf32bit);
        RotateBitmap(bitmap, kBackground, angle);
        EXPECT_EQ(TPixelFormat::pf24bit, bitmap.PixelFormat()) << angle;
    }
}

TEST(RotateBitmapTest, OtherAnglesTakeTheGeneralRotation) {
    struct Case {
        double angle;
        std::vector<std::string> rows;
    };
    // Nearest-neighbour sampling of the inverse turn about (0, 0) leaves a background
    // column or row where the exact quarter turn has pixels.
    const Case cases[] = {
        {90.5, {"-- 01", "-- 11", "-- 21"}},
        {-90, {"-- --", "20 21", "10 11"}},
        {-270, {"-- 01", "-- 11", "-- 21"}},
        {-180, {"-- -- --", "-- 21 11"}},
    };
    for (const Case& c : cases) {
        TBitmap bitmap = Labelled(3, 2);
        RotateBitmap(bitmap, kBackground, c.angle);
        EXPECT_EQ(c.rows, Rows(bitmap)) << c.angle;
    }
}

TEST(RotateBitmapTest, FortyFiveDegreesGrowsThePictureAndFillsTheCorners) {
    TBitmap bitmap = Labelled(100, 100);
    const TColor red = 0x0000FF;
    RotateBitmap(bitmap, red, 45);
    ASSERT_EQ(142, bitmap.Width());
    ASSERT_EQ(141, bitmap.Height());
    for (auto [x, y] : {std::pair{0, 0}, {141, 0}, {0, 140}, {141, 140}})
        EXPECT_EQ(red, At(bitmap, x, y)) << x << ", " << y;
    // The source's top-left corner sits at the top middle, its centre at the centre.
    EXPECT_EQ("00", Name(At(bitmap, 71, 0)));
    const TColor centre = At(bitmap, 71, 71);
    EXPECT_NEAR(50, RedOf(centre) - 1, 1);
    EXPECT_NEAR(50, GreenOf(centre) - 1, 1);
}

TEST(RotateBitmapTest, ANonFiniteAngleIsAnError) {
    for (double angle :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        TBitmap bitmap = Labelled(3, 2);
        EXPECT_THAT(
            [&] { RotateBitmap(bitmap, kBackground, angle); },
            testing::ThrowsMessage<Error>(testing::StrEq("Invalid floating point operation")));
    }
}

TEST(InvertBitmapTest, EveryByteOfEveryPixel) {
    TBitmap bitmap(2, 2, TPixelFormat::pf32bit);
    std::uint8_t* p = bitmap.ScanLine(1);
    p[0] = 10;  // blue
    p[1] = 20;  // green
    p[2] = 30;  // red
    p[3] = 40;  // the fourth byte
    InvertBitmap(bitmap);
    EXPECT_THAT(std::vector<std::uint8_t>(p, p + 8),
                ElementsAre(245, 235, 225, 215, 255, 255, 255, 255));
    EXPECT_THAT(std::vector<std::uint8_t>(bitmap.ScanLine(0), bitmap.ScanLine(0) + 8),
                testing::Each(255));
    InvertBitmap(bitmap);
    EXPECT_THAT(std::vector<std::uint8_t>(p, p + 4), ElementsAre(10, 20, 30, 40));
}

}  // namespace
}  // namespace pyrolux

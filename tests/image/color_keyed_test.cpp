// DrawColorKeyed: the exact key, every other colour drawn, the cut at the destination's
// edges, and elements of other pixel formats.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/error.h"
#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/color_keyed.h"

namespace pyrolux {
namespace {

TColor At(const TBitmap& picture, int x, int y) {
    return const_cast<TBitmap&>(picture).Canvas().Pixels(x, y);
}

TBitmap Filled(int w, int h, TColor colour, TPixelFormat format = TPixelFormat::pf32bit) {
    TBitmap picture(w, h, format);
    picture.Canvas().Brush = TBrush{colour, TBrushStyle::bsSolid};
    picture.Canvas().FillRect(Rect(0, 0, w, h));
    return picture;
}

// A picture whose every pixel differs, so that any pixel changed by mistake shows.
TBitmap Photo(int w, int h) {
    TBitmap picture(w, h, TPixelFormat::pf32bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.Canvas().Pixels(x, y) =
                RGBColor(static_cast<std::uint8_t>(7 * x), static_cast<std::uint8_t>(11 * y), 77);
    return picture;
}

// A 4 x 3 element in black on white: a black diagonal of three pixels.
TBitmap BlackOnWhite() {
    TBitmap element = Filled(4, 3, clWhite, TPixelFormat::pf24bit);
    for (int i = 0; i < 3; ++i) element.Canvas().Pixels(i, i) = clBlack;
    return element;
}

TEST(DrawColorKeyed, TheWhiteKeyLeavesThePictureWhereTheElementIsWhite) {
    const TBitmap before = Photo(10, 8);
    TBitmap picture = before;
    DrawColorKeyed(picture, {3, 2}, clWhite, BlackOnWhite());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool drawn = x - 3 == y - 2 && x >= 3 && x < 6;
            EXPECT_EQ(At(picture, x, y), drawn ? clBlack : At(before, x, y)) << x << "," << y;
        }
}

TEST(DrawColorKeyed, OnlyTheExactKeyIsTransparent) {
    struct {
        TColor pixel;
        bool transparent;
    } cases[] = {
        {RGBColor(255, 255, 255), true},  {RGBColor(254, 255, 255), false},
        {RGBColor(255, 254, 255), false}, {RGBColor(255, 255, 254), false},
        {RGBColor(0, 0, 0), false},
    };
    for (const auto& c : cases) {
        TBitmap picture = Filled(2, 2, clRed);
        TBitmap element = Filled(1, 1, c.pixel, TPixelFormat::pf24bit);
        DrawColorKeyed(picture, {1, 1}, clWhite, element);
        EXPECT_EQ(At(picture, 1, 1), c.transparent ? clRed : c.pixel) << std::hex << c.pixel;
    }
    // Any colour may be the key; the top byte of a colour value does not count.
    TBitmap picture = Filled(1, 1, clRed);
    DrawColorKeyed(picture, {0, 0}, 0x01000000 | clBlue,
                   Filled(1, 1, clBlue, TPixelFormat::pf24bit));
    EXPECT_EQ(At(picture, 0, 0), clRed);
}

TEST(DrawColorKeyed, WhatFallsOutsideTheDestinationIsCutOff) {
    // The element's pixel (i, j) is drawn in a colour of its own; none is the key.
    TBitmap element(5, 4, TPixelFormat::pf24bit);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i)
            element.Canvas().Pixels(i, j) =
                RGBColor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j), 1);
    for (const TPoint at : {TPoint{-2, -3}, TPoint{4, 3}, TPoint{-1, 2}, TPoint{-6, 0},
                            TPoint{0, 7}, TPoint{-2147483647, 2147483647}}) {
        TBitmap picture = Filled(6, 5, clWhite);
        DrawColorKeyed(picture, at, clWhite, element);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const long long i = static_cast<long long>(x) - at.X,
                                j = static_cast<long long>(y) - at.Y;
                const bool inside = i >= 0 && i < 5 && j >= 0 && j < 4;
                EXPECT_EQ(At(picture, x, y), inside ? RGBColor(static_cast<std::uint8_t>(i),
                                                               static_cast<std::uint8_t>(j), 1)
                                                    : clWhite)
                    << "at " << at.X << "," << at.Y << " pixel " << x << "," << y;
            }
    }
}

TEST(DrawColorKeyed, ElementsOfOtherFormatsAndDestinationsOf24And32Bits) {
    // A 1-bit element, as the shipped elements are stored: white is entry 1.
    TBitmap element = BlackOnWhite();
    element.SetPixelFormat(TPixelFormat::pf1bit);
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap picture = Filled(4, 3, clGreen, format);
        DrawColorKeyed(picture, {0, 0}, clWhite, element);
        EXPECT_EQ(At(picture, 1, 1), clBlack);
        EXPECT_EQ(At(picture, 1, 0), clGreen);
    }
    // A replaced 32-bit pixel gets a fourth byte of 0, a kept one keeps its own.
    TBitmap picture = Filled(4, 3, clGreen);
    picture.ScanLine(0)[3] = 0x55;
    picture.ScanLine(0)[7] = 0x66;
    DrawColorKeyed(picture, {0, 0}, clWhite, element);
    EXPECT_EQ(picture.ScanLine(0)[3], 0);
    EXPECT_EQ(picture.ScanLine(0)[7], 0x66);
}

TEST(DrawColorKeyed, AnEmptyElementDrawsNothingAndAPaletteDestinationIsRefused) {
    TBitmap picture = Photo(3, 3);
    const TBitmap before = picture;
    DrawColorKeyed(picture, {0, 0}, clWhite, TBitmap());
    EXPECT_EQ(At(picture, 2, 2), At(before, 2, 2));
    TBitmap palette(3, 3, TPixelFormat::pf8bit);
    EXPECT_THROW(DrawColorKeyed(palette, {0, 0}, clWhite, BlackOnWhite()), Error);
}

}  // namespace
}  // namespace pyrolux

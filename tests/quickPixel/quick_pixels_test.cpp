#include "quickPixel/quick_pixels.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.h"

namespace pyrolux {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Grey ramps for the palette formats, so that a grey colour has an obvious nearest
// entry; 1 bit gets black and white.
std::vector<TRGBQuad> GreyPalette(int entries) {
    std::vector<TRGBQuad> palette(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 255 / (entries - 1));
        palette[static_cast<std::size_t>(i)] = {v, v, v, 0};
    }
    return palette;
}

TBitmap MakePicture(TPixelFormat format, int width = 8, int height = 2) {
    TBitmap bitmap(width, height, format);
    if (format == TPixelFormat::pf1bit) bitmap.Palette() = GreyPalette(2);
    if (format == TPixelFormat::pf4bit) bitmap.Palette() = GreyPalette(16);
    if (format == TPixelFormat::pf8bit) bitmap.Palette() = GreyPalette(256);
    return bitmap;
}

Bytes Raster(const TBitmap& bitmap) {
    return Bytes(bitmap.Bits(), bitmap.Bits() + bitmap.ImageSize());
}

// One write of pixel (1, 1) on a zeroed picture: what it reads back as, and the bytes
// that hold the pixel afterwards (every other byte of the raster must stay 0).
struct DepthCase {
    const char* name;
    TPixelFormat format;
    int bits;
    TColor written;
    TColor read;
    std::size_t offset;  // of the pixel's first byte in its row
    Bytes bytes;
};

const DepthCase kDepthCases[] = {
    {"b32", TPixelFormat::pf32bit, 32, 0x123456, 0x123456, 4, {0x12, 0x34, 0x56, 0x00}},
    {"b32_top_byte_dropped",
     TPixelFormat::pf32bit,
     32,
     0xAB123456,
     0x123456,
     4,
     {0x12, 0x34, 0x56, 0x00}},
    {"b24", TPixelFormat::pf24bit, 24, 0x123456, 0x123456, 3, {0x12, 0x34, 0x56}},
    {"b24_top_byte_dropped",
     TPixelFormat::pf24bit,
     24,
     0xFF123456,
     0x123456,
     3,
     {0x12, 0x34, 0x56}},
    {"b16_white", TPixelFormat::pf16bit, 16, 0xFFFFFF, 0xFFFFFF, 2, {0xFF, 0xFF}},
    {"b16_green_widened", TPixelFormat::pf16bit, 16, 0x00FC00, 0x00FF00, 2, {0xE0, 0x07}},
    {"b16_components", TPixelFormat::pf16bit, 16, 0x3C8010, 0x398210, 2, {0x07, 0x14}},
    {"b15_white", TPixelFormat::pf15bit, 15, 0xFFFFFF, 0xFFFFFF, 2, {0xFF, 0x7F}},
    {"b15_below_one_step", TPixelFormat::pf15bit, 15, 0x070707, 0x000000, 2, {0x00, 0x00}},
    {"b15_one_step", TPixelFormat::pf15bit, 15, 0x080808, 0x080808, 2, {0x21, 0x04}},
    {"b15_components", TPixelFormat::pf15bit, 15, 0x3C8010, 0x398410, 2, {0x07, 0x0A}},
    {"b8", TPixelFormat::pf8bit, 8, 0x808080, 0x808080, 1, {0x80}},
    {"b8_nearest", TPixelFormat::pf8bit, 8, 0x7F8081, 0x808080, 1, {0x80}},
    {"b4_odd_pixel_low_half", TPixelFormat::pf4bit, 4, 0x888888, 0x888888, 0, {0x08}},
    {"b1_white_bit6", TPixelFormat::pf1bit, 1, 0xF0F0F0, 0xFFFFFF, 0, {0x40}},
};

class DepthTest : public testing::TestWithParam<DepthCase> {};

TEST_P(DepthTest, WriteThenReadAndTheBytesInMemory) {
    const DepthCase& c = GetParam();
    TBitmap bitmap = MakePicture(c.format);
    TQuickPixels pixels;
    pixels.Attach(bitmap);
    ASSERT_EQ(c.bits, pixels.BitsPerPixel);

    pixels.WritePixel(1, 1, c.written);
    EXPECT_EQ(c.read, pixels.ReadPixel(1, 1));

    Bytes expected(bitmap.ImageSize(), 0);
    const std::size_t row1 = static_cast<std::size_t>(bitmap.ScanLine(1) - bitmap.Bits());
    for (std::size_t i = 0; i < c.bytes.size(); ++i) expected[row1 + c.offset + i] = c.bytes[i];
    EXPECT_EQ(expected, Raster(bitmap));
}

INSTANTIATE_TEST_SUITE_P(AllDepths, DepthTest, testing::ValuesIn(kDepthCases),
                         [](const testing::TestParamInfo<DepthCase>& p) { return p.param.name; });

TEST(QuickPixelsTest, EveryDepthKeepsTheNeighbouringPixels) {
    // A full row written with distinct values reads back pixel for pixel, so no writer
    // spills into the pixel beside it.
    for (TPixelFormat format :
         {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf15bit,
          TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap bitmap = MakePicture(format, 19, 3);
        TQuickPixels pixels;
        pixels.Attach(bitmap);
        // Palette formats get greys of their palette, the others the eight colours whose
        // components are 0 or 255, which every direct format holds exactly.
        const int bits = pixels.BitsPerPixel;
        const int levels = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 8;
        auto colour = [&](int x, int y) -> TColor {
            const int i = (x * 7 + y * 3) % levels;
            if (bits > 8) return RGBColor(i & 1 ? 255 : 0, i & 2 ? 255 : 0, i & 4 ? 255 : 0);
            const auto v = static_cast<std::uint8_t>(i * 255 / (levels - 1));
            return RGBColor(v, v, v);
        };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 19; ++x) pixels.WritePixel(x, y, colour(x, y));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 19; ++x)
                ASSERT_EQ(colour(x, y), pixels.ReadPixel(x, y))
                    << pixels.BitsPerPixel << " bits, pixel " << x << ", " << y;
    }
}

TEST(QuickPixelsTest, FourBitPixelsOwnTheirHalfOfTheByte) {
    TBitmap bitmap = MakePicture(TPixelFormat::pf4bit);
    TQuickPixels pixels;
    pixels.Attach(bitmap);
    std::uint8_t& byte0 = bitmap.ScanLine(0)[0];
    byte0 = 0x5A;
    pixels.WritePixel(0, 0, 0xFFFFFF);  // entry 15
    EXPECT_EQ(0xFA, byte0);
    pixels.WritePixel(1, 0, 0x111111);  // entry 1
    EXPECT_EQ(0xF1, byte0);
    EXPECT_EQ(0xFFFFFFu, pixels.ReadPixel(0, 0));
    EXPECT_EQ(0x111111u, pixels.ReadPixel(1, 0));
}

TEST(QuickPixelsTest, OneBitPixelsFromTheMostSignificantBit) {
    TBitmap bitmap = MakePicture(TPixelFormat::pf1bit);
    TQuickPixels pixels;
    pixels.Attach(bitmap);
    std::uint8_t& byte0 = bitmap.ScanLine(0)[0];
    pixels.WritePixel(0, 0, clWhite);
    EXPECT_EQ(0x80, byte0);
    pixels.WritePixel(7, 0, clWhite);
    EXPECT_EQ(0x81, byte0);
    pixels.WritePixel(0, 0, clBlack);
    EXPECT_EQ(0x01, byte0);
    EXPECT_EQ(clBlack, pixels.ReadPixel(0, 0));
    EXPECT_EQ(clWhite, pixels.ReadPixel(7, 0));
}

TEST(QuickPixelsTest, PaletteEntriesReadWithTheirFlagsInTheTopByte) {
    TBitmap bitmap = MakePicture(TPixelFormat::pf8bit);
    bitmap.Palette()[3] = {0x30, 0x20, 0x10, 0x5A};  // blue, green, red, flags
    bitmap.ScanLine(1)[2] = 3;
    TQuickPixels pixels;
    pixels.Attach(bitmap);
    EXPECT_EQ(0x5A302010u, pixels.ReadPixel(2, 1));
}

TEST(QuickPixelsTest, RunsOfOneColourAskThePaletteOnce) {
    TBitmap bitmap = MakePicture(TPixelFormat::pf8bit, 16, 2);
    TQuickPixels pixels;
    pixels.Attach(bitmap);
    const TPaletteHandle& palette = *pixels.PaletteHandle;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) pixels.WritePixel(x, y, 0x404040);
    EXPECT_EQ(1, palette.Lookups());
    pixels.WritePixel(0, 0, 0x01404040);  // the same colour: the top byte is not part of it
    EXPECT_EQ(1, palette.Lookups());
    pixels.WritePixel(1, 0, 0x808080);
    pixels.WritePixel(2, 0, 0x404040);  // only the last colour is remembered
    EXPECT_EQ(3, palette.Lookups());
    EXPECT_EQ(0x40, bitmap.ScanLine(0)[2]);
}

TEST(QuickPixelsTest, NoColourPassesForTheEmptyCacheAfterAReattach) {
    // The cache of the first attach holds index 200; the 4-bit picture must not receive
    // it for the colour that equals the "none" marker.
    TBitmap grey = MakePicture(TPixelFormat::pf8bit);
    TQuickPixels pixels;
    pixels.Attach(grey);
    pixels.WritePixel(0, 0, 0xC8C8C8);
    ASSERT_EQ(200u, pixels.CachedIndex);

    TBitmap small = MakePicture(TPixelFormat::pf4bit);
    small.ScanLine(0)[0] = 0x03;
    pixels.Attach(small);
    EXPECT_EQ(kNoCachedColor, pixels.CachedColor);
    pixels.WritePixel(0, 0, kNoCachedColor);  // white once its top byte is dropped
    EXPECT_EQ(0xF3, small.ScanLine(0)[0]);
    EXPECT_EQ(1, pixels.PaletteHandle->Lookups());
}

TEST(QuickPixelsTest, AttachRecordsThePictureAndItsRows) {
    TBitmap bitmap = MakePicture(TPixelFormat::pf24bit, 5, 3);
    TQuickPixels pixels;
    EXPECT_EQ(0, pixels.BitsPerPixel);
    pixels.Attach(bitmap);
    EXPECT_EQ(&bitmap, pixels.Bitmap);
    EXPECT_EQ(5, pixels.Width);
    EXPECT_EQ(3, pixels.Height);
    EXPECT_EQ(TPixelFormat::pf24bit, pixels.PixelFormat);
    EXPECT_EQ(bitmap.ScanLine(0), pixels.FirstRow);
    // Bottom-up rows: the step is negative and the top row has the highest address, so a
    // walk in memory order meets picture row 2 first.
    EXPECT_EQ(-static_cast<std::int32_t>(bitmap.RowBytes()), pixels.RowStep);
    EXPECT_EQ(bitmap.Bits(), pixels.FirstRow + 2 * pixels.RowStep);
    EXPECT_EQ(nullptr, pixels.PaletteHandle);
}

TEST(QuickPixelsTest, AttachCopiesThePalette) {
    struct Case {
        TPixelFormat format;
        int entries;
    };
    for (const Case c : {Case{TPixelFormat::pf1bit, 2}, Case{TPixelFormat::pf4bit, 16},
                         Case{TPixelFormat::pf8bit, 256}}) {
        TBitmap bitmap = MakePicture(c.format);
        bitmap.Palette()[1] = {0x11, 0x22, 0x33, 0x00};
        TQuickPixels pixels;
        pixels.Attach(bitmap);
        EXPECT_EQ(0x300, pixels.Palette.palVersion);
        EXPECT_EQ(c.entries, pixels.Palette.palNumEntries);
        EXPECT_EQ(0x33, pixels.Palette.palPalEntry[1].peRed);
        EXPECT_EQ(0x22, pixels.Palette.palPalEntry[1].peGreen);
        EXPECT_EQ(0x11, pixels.Palette.palPalEntry[1].peBlue);
        ASSERT_NE(nullptr, pixels.PaletteHandle);
        EXPECT_EQ(c.entries, pixels.PaletteHandle->Entries());
        EXPECT_EQ(kNoCachedColor, pixels.CachedColor);
    }
}

TEST(QuickPixelsTest, AShortColourTableLeavesTheRestOfThePaletteBlack) {
    TBitmap bitmap = MakePicture(TPixelFormat::pf8bit);
    bitmap.Palette().resize(3);
    bitmap.ScanLine(0)[0] = 200;
    TQuickPixels pixels;
    pixels.Attach(bitmap);
    EXPECT_EQ(256, pixels.Palette.palNumEntries);
    EXPECT_EQ(clBlack, pixels.ReadPixel(0, 0));
}

TEST(QuickPixelsTest, EachAttachReleasesThePaletteOfTheLastOne) {
    const int before = TPaletteHandle::Alive();
    TBitmap eight = MakePicture(TPixelFormat::pf8bit);
    TBitmap four = MakePicture(TPixelFormat::pf4bit);
    TBitmap direct = MakePicture(TPixelFormat::pf24bit);
    {
        TQuickPixels pixels;
        pixels.Attach(eight);
        EXPECT_EQ(before + 1, TPaletteHandle::Alive());
        pixels.Attach(eight);
        EXPECT_EQ(before + 1, TPaletteHandle::Alive());
        pixels.Attach(four);
        EXPECT_EQ(before + 1, TPaletteHandle::Alive());
        EXPECT_EQ(16, pixels.PaletteHandle->Entries());
        pixels.Attach(direct);
        EXPECT_EQ(before, TPaletteHandle::Alive());
        pixels.Attach(eight);
    }
    EXPECT_EQ(before, TPaletteHandle::Alive()) << "destruction releases the palette";
}

TSectionHeader Fields(int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return {bits, BI_BITFIELDS, red, green, blue};
}

struct CustomCase {
    const char* name;
    TSectionHeader header;
    int bits;  // 0: not supported
};

const CustomCase kCustomCases[] = {
    {"w16_plain", {16, BI_RGB, 0, 0, 0}, 15},
    {"w16_565", Fields(16, 0xF800, 0x07E0, 0x001F), 16},
    {"w16_555", Fields(16, 0x7C00, 0x03E0, 0x001F), 15},
    {"w32_plain", {32, BI_RGB, 0, 0, 0}, 32},
    {"w32_bgrx_fields", Fields(32, 0xFF0000, 0x00FF00, 0x0000FF), 32},
    // Masks that would put the colours in the wrong places, or have no routines at all.
    {"w16_565_red_and_blue_swapped", Fields(16, 0x001F, 0x07E0, 0xF800), 0},
    {"w16_555_red_and_blue_swapped", Fields(16, 0x001F, 0x03E0, 0x7C00), 0},
    {"w16_444", Fields(16, 0x0F00, 0x00F0, 0x000F), 0},
    {"w32_rgbx_fields", Fields(32, 0x0000FF, 0x00FF00, 0xFF0000), 0},
    {"w32_10bit_fields", Fields(32, 0x3FF00000, 0x000FFC00, 0x000003FF), 0},
};

class CustomFormatTest : public testing::TestWithParam<CustomCase> {};

TEST_P(CustomFormatTest, SectionHeaderChoosesTheRoutines) {
    const CustomCase& c = GetParam();
    TBitmap bitmap;
    bitmap.SetCustomFormat(c.header, 4, 2);
    TQuickPixels pixels;
    if (c.bits == 0) {
        EXPECT_THAT(
            [&] { pixels.Attach(bitmap); },
            testing::ThrowsMessage<Error>(testing::StrEq("Bitmap format is not supported")));
        EXPECT_EQ(0, pixels.BitsPerPixel);
        return;
    }
    pixels.Attach(bitmap);
    EXPECT_EQ(c.bits, pixels.BitsPerPixel);
    EXPECT_EQ(TPixelFormat::pfCustom, pixels.PixelFormat);
    pixels.WritePixel(3, 1, clLime);
    EXPECT_EQ(clLime, pixels.ReadPixel(3, 1));
}

INSTANTIATE_TEST_SUITE_P(Headers, CustomFormatTest, testing::ValuesIn(kCustomCases),
                         [](const testing::TestParamInfo<CustomCase>& p) { return p.param.name; });

TEST(QuickPixelsTest, AnAttachAfterAFailureWorks) {
    TBitmap odd;
    odd.SetCustomFormat(Fields(16, 0x0F00, 0x00F0, 0x000F), 4, 2);
    TBitmap good = MakePicture(TPixelFormat::pf32bit);
    TQuickPixels pixels;
    EXPECT_THROW(pixels.Attach(odd), Error);
    pixels.Attach(good);
    pixels.WritePixel(0, 0, 0x010203);
    EXPECT_EQ(0x010203u, pixels.ReadPixel(0, 0));
}

TEST(QuickPixelsTest, PicturesLessThanTwoRowsHighCannotBeAttached) {
    for (int height : {0, 1}) {
        for (TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf32bit}) {
            TBitmap bitmap = MakePicture(format, 10, height);
            TQuickPixels pixels;
            EXPECT_THAT(
                [&] { pixels.Attach(bitmap); },
                testing::ThrowsMessage<Error>(testing::StrEq("Scan line index out of range")))
                << "height " << height;
            EXPECT_EQ(0, pixels.BitsPerPixel);
        }
    }
    // An unsupported format is reported first.
    TBitmap flat;
    flat.SetCustomFormat(Fields(16, 0x0F00, 0x00F0, 0x000F), 10, 1);
    TQuickPixels pixels;
    EXPECT_THAT([&] { pixels.Attach(flat); },
                testing::ThrowsMessage<Error>(testing::StrEq("Bitmap format is not supported")));
}

}  // namespace
}  // namespace pyrolux

// TBitmap: the pixel formats and their conversions, size changes, copies, rows and the
// fixed palettes.
#include "image/bitmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"

namespace pyrolux {
namespace {

// The colours of a 24- or 32-bit picture, row 0 first, read straight from the rows.
std::vector<TColor> DirectColors(const TBitmap& b) {
    // Three or four bytes a pixel. The fourth byte of a 32-bit pixel is skipped, so one expected
    // list serves both formats.
    const int step = b.BitsPerPixel() / 8;
    std::vector<TColor> colors;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            // The bytes lie blue, green, red. Each row is fetched by its own ScanLine, which steps
            // over the padding between rows.
            const std::uint8_t* p = b.ScanLine(y) + x * step;
            colors.push_back(RGBColor(p[2], p[1], p[0]));
        }
    return colors;
}

// Takes the whole stored row, so a comparison also covers the padding and the unused bits of the
// last byte.
std::vector<std::uint8_t> RowBytesOf(const TBitmap& b, int y) {
    const std::uint8_t* p = b.ScanLine(y);
    return {p, p + b.RowBytes()};
}

// Writes the low byte first whatever the host's byte order; x counts pixels, not bytes.
void PutWord16(TBitmap& b, int x, int y, std::uint16_t w) {
    b.ScanLine(y)[2 * x] = static_cast<std::uint8_t>(w);
    b.ScanLine(y)[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
}

// Copies the word in the host's byte order. On a little-endian machine 0x00030201 becomes the
// bytes 1, 2, 3, 0, that is blue 1, green 2, red 3.
void PutWord32(TBitmap& b, int x, int y, std::uint32_t w) {
    std::memcpy(b.ScanLine(y) + 4 * x, &w, 4);
}

// A 5-bit and a 6-bit value widened to 8 bits by repeating the top bits.
constexpr std::uint8_t W5(int v) { return static_cast<std::uint8_t>(8 * v + v / 4); }
// Full scale stays full scale: 63 gives 252 + 3 = 255, and 33 gives 132 + 2 = 134.
constexpr std::uint8_t W6(int v) { return static_cast<std::uint8_t>(4 * v + v / 16); }

// One source picture with the colours it must show. make builds a fresh picture at each call, so
// no target format sees what the conversion to another one left behind.
struct FormatCase {
    const char* name;
    std::function<TBitmap()> make;
    std::vector<TColor> expected;  // row 0 first
    bool roundTrip;                // converting the 24-bit result back gives the same bytes
};

// A case may set roundTrip only if its source holds nothing the 24-bit form loses: no palette of
// its own, no spare bits set, and a layout that SetPixelFormat accepts as a target.
std::vector<FormatCase> FormatCases() {
    std::vector<FormatCase> cases;
    // 1 bit, 10 wide so that a row spans two bytes; the palette is black and white.
    cases.push_back(
        {"pf1bit",
         [] {
             // The top bit is the leftmost pixel. Pixels 8 and 9 are bits 7 and 6 of the second
             // byte, so 0b01000000 there makes pixel 8 black and pixel 9 white.
             TBitmap b(10, 2, TPixelFormat::pf1bit);
             b.ScanLine(0)[0] = 0b10110000;
             b.ScanLine(0)[1] = 0b01000000;
             b.ScanLine(1)[0] = 0b00000001;
             b.ScanLine(1)[1] = 0b10000000;
             return b;
         },
         {clWhite, clBlack, clWhite, clWhite, clBlack, clBlack, clBlack, clBlack, clBlack, clWhite,
          clBlack, clBlack, clBlack, clBlack, clBlack, clBlack, clBlack, clWhite, clWhite, clBlack},
         true});
    // 4 bits with its 16-colour palette: even x in the high half-byte.
    cases.push_back({"pf4bit",
                     [] {
                         TBitmap b(3, 1, TPixelFormat::pf4bit);
                         b.ScanLine(0)[0] = 0x9F;  // red, white
                         // With an odd width the low half-byte belongs to no pixel. It is 0 here
                         // because the round trip compares whole rows.
                         b.ScanLine(0)[1] = 0xC0;  // blue
                         return b;
                     },
                     {clRed, clWhite, clBlue},
                     true});
    // 8 bits with a palette of its own, entries beyond it black.
    cases.push_back({"pf8bit own palette",
                     [] {
                         TBitmap b(3, 1, TPixelFormat::pf8bit);
                         b.Palette().assign(3, TRGBQuad{});
                         // A palette entry lists blue first, so {3, 2, 1, 0} is red 1, green 2,
                         // blue 3. The way back would bring the half-tone palette instead of these
                         // three entries, hence no round trip.
                         b.Palette()[1] = TRGBQuad{3, 2, 1, 0};
                         b.Palette()[2] = TRGBQuad{200, 100, 50, 0};
                         b.ScanLine(0)[0] = 1;
                         b.ScanLine(0)[1] = 2;
                         b.ScanLine(0)[2] = 7;
                         return b;
                     },
                     {RGBColor(1, 2, 3), RGBColor(50, 100, 200), clBlack},
                     false});
    // 8 bits with the half-tone palette: entries that no other entry repeats.
    cases.push_back({"pf8bit halftone",
                     [] {
                         // The way back picks the first nearest entry, so an index whose colour
                         // also stands earlier in the palette would return as the lower one and
                         // fail the byte comparison.
                         TBitmap b(3, 1, TPixelFormat::pf8bit);
                         b.ScanLine(0)[0] = 0;                        // black
                         // The cube starts at entry 10 and counts in steps of 51: red moves the
                         // index by 36, green by 6, blue by 1. Here that is entry 61.
                         b.ScanLine(0)[1] = 10 + 36 * 1 + 6 * 2 + 3;  // cube (51, 102, 153)
                         b.ScanLine(0)[2] = 9;                        // sky blue
                         return b;
                     },
                     {clBlack, RGBColor(51, 102, 153), RGBColor(166, 202, 240)},
                     true});
    cases.push_back({"pf15bit",
                     [] {
                         TBitmap b(3, 1, TPixelFormat::pf15bit);
                         PutWord16(b, 0, 0, 0x7FFF);
                         // Five bits each for red, green and blue from bit 10 down. The next pixel
                         // sets bit 15, which the way back leaves clear, so this case cannot round
                         // trip.
                         PutWord16(b, 1, 0, (1 << 10) | (2 << 5) | 3);
                         PutWord16(b, 2, 0, 0x8000 | (31 << 10));  // bit 15 carries nothing
                         return b;
                     },
                     {clWhite, RGBColor(W5(1), W5(2), W5(3)), RGBColor(255, 0, 0)},
                     false});
    cases.push_back({"pf16bit",
                     [] {
                         TBitmap b(3, 1, TPixelFormat::pf16bit);
                         PutWord16(b, 0, 0, 0xFFFF);
                         // Green has six bits here, 5 to 10, and red starts at bit 11. That is why
                         // green is widened with W6 and the other two with W5.
                         PutWord16(b, 1, 0, (1 << 11) | (33 << 5) | 3);
                         PutWord16(b, 2, 0, 63 << 5);
                         return b;
                     },
                     {clWhite, RGBColor(W5(1), W6(33), W5(3)), RGBColor(0, 255, 0)},
                     true});
    cases.push_back(
        {"pf24bit",
         [] {
             TBitmap b(2, 2, TPixelFormat::pf24bit);
             // Six bytes fill two pixels of a row that is eight bytes long. The last two stay 0,
             // as the round trip expects of the padding.
             const std::uint8_t top[] = {3, 2, 1, 6, 5, 4}, bottom[] = {9, 8, 7, 255, 0, 128};
             std::memcpy(b.ScanLine(0), top, 6);
             std::memcpy(b.ScanLine(1), bottom, 6);
             return b;
         },
         {RGBColor(1, 2, 3), RGBColor(4, 5, 6), RGBColor(7, 8, 9), RGBColor(128, 0, 255)},
         true});
    cases.push_back({"pf32bit",
                     [] {
                         TBitmap b(2, 1, TPixelFormat::pf32bit);
                         PutWord32(b, 0, 0, 0x00030201);
                         PutWord32(b, 1, 0, 0x00FF0080);
                         return b;
                     },
                     {RGBColor(3, 2, 1), RGBColor(255, 0, 128)},
                     true});
    // 32 bits whose fourth byte is set: the conversions drop it.
    cases.push_back({"pf32bit fourth byte",
                     [] {
                         TBitmap b(1, 1, TPixelFormat::pf32bit);
                         // The top byte 0xAB is no part of the colour and comes back as 0, so the
                         // bytes differ after a round trip.
                         PutWord32(b, 0, 0, 0xAB112233);
                         return b;
                     },
                     {RGBColor(0x11, 0x22, 0x33)},
                     false});
    // Custom layouts: 4-4-4 bit fields in 16 bits, 10-10-10 in 32 bits (blue on top),
    // and the uncompressed custom layouts.
    cases.push_back({"custom 16 4-4-4",
                     [] {
                         TBitmap b;
                         // The masks stand in the order red, green, blue. In 0x0F80 the red field
                         // is 15 of 15 and gives 255, the green field is 8 and gives 8 * 17 =
                         // 0x88. A conversion to pfCustom is an error, so no custom layout asks
                         // for the way back.
                         b.SetCustomFormat({16, BI_BITFIELDS, 0x0F00, 0x00F0, 0x000F}, 2, 1);
                         PutWord16(b, 0, 0, 0x0F80);
                         PutWord16(b, 1, 0, 0xF01F);  // bits outside the masks carry nothing
                         return b;
                     },
                     {RGBColor(255, 0x88, 0), RGBColor(0, 0x11, 255)},
                     false});
    cases.push_back(
        {"custom 32 10-10-10",
         [] {
             TBitmap b;
             // Red is in the lowest ten bits and blue in the highest field, so code that assumed
             // the usual order would swap them. Ten bits shrink to eight: green 512 of 1023
             // becomes 128, and red 3 becomes 0.
             b.SetCustomFormat({32, BI_BITFIELDS, 0x000003FF, 0x000FFC00, 0x3FF00000}, 2, 1);
             PutWord32(b, 0, 0, 0x3FF00000u | (512u << 10) | 3u);
             // The two top bits lie outside all three masks and must not leak into blue.
             PutWord32(b, 1, 0, 0xC0000000u | 1023u);
             return b;
         },
         {RGBColor(0, 128, 255), RGBColor(255, 0, 0)},
         false});
    cases.push_back({"custom 16 uncompressed",
                     [] {
                         TBitmap b;
                         // Without BI_BITFIELDS the zero masks are not used, and the 16 bits are
                         // read as 5-5-5: green 16 widens to 132.
                         b.SetCustomFormat({16, BI_RGB, 0, 0, 0}, 1, 1);
                         PutWord16(b, 0, 0, (31 << 10) | (16 << 5) | 1);
                         return b;
                     },
                     {RGBColor(255, W5(16), W5(1))},
                     false});
    cases.push_back({"custom 32 uncompressed",
                     [] {
                         TBitmap b;
                         // The uncompressed 32-bit layout reads like pf32bit, with red in bits 16
                         // to 23.
                         b.SetCustomFormat({32, BI_RGB, 0, 0, 0}, 1, 1);
                         PutWord32(b, 0, 0, 0x00102030);
                         return b;
                     },
                     {RGBColor(0x10, 0x20, 0x30)},
                     false});
    return cases;
}

TEST(BitmapPixelFormat, EveryFormatConvertsTo24And32WithItsColours) {
    for (const FormatCase& c : FormatCases()) {
        for (const TPixelFormat target : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
            SCOPED_TRACE(std::string(c.name) +
                         (target == TPixelFormat::pf24bit ? " -> 24" : " -> 32"));
            // Only the copy is converted. The original must stay as it was, for its size, palette
            // and row bytes are compared further down.
            const TBitmap original = c.make();
            if (original.PixelFormat() == target) continue;
            TBitmap b = original;
            b.SetPixelFormat(target);
            ASSERT_EQ(target, b.PixelFormat());
            ASSERT_EQ(original.Width(), b.Width());
            ASSERT_EQ(original.Height(), b.Height());
            // A direct format has no use for a palette, so that of an indexed source must be gone.
            EXPECT_TRUE(b.Palette().empty());
            EXPECT_EQ(c.expected, DirectColors(b));
            for (int y = 0; y < b.Height(); ++y) {
                if (target == TPixelFormat::pf32bit) {
                    for (int x = 0; x < b.Width(); ++x)
                        EXPECT_EQ(0, b.ScanLine(y)[4 * x + 3]) << "fourth byte";
                } else {
                    // The loop runs from the end of the last pixel to the end of the row: bytes 30
                    // and 31 for the 10-pixel case.
                    for (std::size_t i = 3 * static_cast<std::size_t>(b.Width()); i < b.RowBytes();
                         ++i)
                        EXPECT_EQ(0, b.ScanLine(y)[i]) << "padding";
                }
            }
            if (c.roundTrip) {
                // The way back starts from the 24- or the 32-bit result, whichever this pass made,
                // and both must restore the same palette and bytes.
                b.SetPixelFormat(original.PixelFormat());
                EXPECT_EQ(original.Palette(), b.Palette());
                for (int y = 0; y < b.Height(); ++y)
                    EXPECT_EQ(RowBytesOf(original, y), RowBytesOf(b, y)) << "row " << y;
            }
        }
    }
}

TEST(BitmapPixelFormat, FifteenAndSixteenBitsKeepTheTopBitsOfEachChannel) {
    // A channel is cut, not rounded, then widened again. In 5 bits 7 becomes 0, while 8 becomes 1
    // and returns as 8. In the 6-bit green 0xFC is 63 and returns as 255, and 3 becomes 0.
    const struct {
        TPixelFormat format;
        TColor in;
        TColor out;
    } cases[] = {
        {TPixelFormat::pf15bit, 0xFFFFFF, 0xFFFFFF}, {TPixelFormat::pf15bit, 0x070707, 0x000000},
        {TPixelFormat::pf15bit, 0x080808, 0x080808}, {TPixelFormat::pf16bit, 0xFFFFFF, 0xFFFFFF},
        {TPixelFormat::pf16bit, 0x00FC00, 0x00FF00}, {TPixelFormat::pf16bit, 0x030303, 0x000000},
    };
    for (const auto& c : cases) {
        TBitmap b(1, 1, TPixelFormat::pf24bit);
        b.ScanLine(0)[0] = BlueOf(c.in);
        b.ScanLine(0)[1] = GreenOf(c.in);
        b.ScanLine(0)[2] = RedOf(c.in);
        b.SetPixelFormat(c.format);
        // Only the 15-bit format has a spare top bit; in 16 bits the same bit is the highest one
        // of red.
        if (c.format == TPixelFormat::pf15bit) {
            EXPECT_EQ(0, b.ScanLine(0)[1] & 0x80) << "bit 15 is clear";
        }
        b.SetPixelFormat(TPixelFormat::pf24bit);
        EXPECT_EQ(std::vector<TColor>{c.out}, DirectColors(b)) << std::hex << c.in;
    }
}

// The nearest entry by a full search, the first one on a tie.
int FullSearch(const std::vector<TRGBQuad>& palette, int r, int g, int b) {
    int best = 0;
    // A negative distance means that no entry has been looked at yet, so entry 0 is taken first.
    // The strict comparison below then keeps the earlier of two equally near entries.
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = palette[i].rgbRed - r, dg = palette[i].rgbGreen - g,
                   db = palette[i].rgbBlue - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Colours on a grid through the whole cube, with the cell edges of the fast search
// (multiples of 16 and one below) and the palette's own levels among them.
std::vector<TColor> SampleColors() {
    // 37 multiples of 7, 16 values just below a multiple of 16 and the final 255 make 54 levels,
    // hence 54 * 54 * 54 = 157464 colours.
    std::vector<int> levels;
    for (int v = 0; v < 256; v += 7) levels.push_back(v);
    for (int v = 15; v < 256; v += 16) levels.push_back(v);
    levels.push_back(255);
    std::vector<TColor> colors;
    for (int r : levels)
        for (int g : levels)
            for (int b : levels)
                colors.push_back(RGBColor(static_cast<std::uint8_t>(r),
                                          static_cast<std::uint8_t>(g),
                                          static_cast<std::uint8_t>(b)));
    return colors;
}

// Compares two ways to an index, the conversion of a whole row and NearestPaletteIndex for a
// single colour, with the plain FullSearch. They must agree on ties too, since a picture's bytes
// depend on which of two equal entries wins.
TEST(BitmapPixelFormat, EightAndFourBitsTakeTheNearestPaletteEntry) {
    const std::vector<TColor> colors = SampleColors();
    for (const TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf4bit}) {
        // All the samples lie in one row, so x is also the index into colors.
        const int width = static_cast<int>(colors.size());
        TBitmap b(width, 1, TPixelFormat::pf24bit);
        for (int x = 0; x < width; ++x) {
            b.ScanLine(0)[3 * x] = BlueOf(colors[x]);
            b.ScanLine(0)[3 * x + 1] = GreenOf(colors[x]);
            b.ScanLine(0)[3 * x + 2] = RedOf(colors[x]);
        }
        b.SetPixelFormat(format);
        // The search uses the palette that the conversion gave the picture, so it must be read
        // after SetPixelFormat.
        const std::vector<TRGBQuad> palette = b.Palette();
        if (format == TPixelFormat::pf8bit) ASSERT_EQ(HalftonePalette(), palette);
        else ASSERT_EQ(16u, palette.size());
        // Stops after five wrong indices; otherwise a broken search would print a failure for many
        // thousands of colours.
        int mismatches = 0;
        for (int x = 0; x < width && mismatches < 5; ++x) {
            const std::uint8_t byte = b.ScanLine(0)[format == TPixelFormat::pf8bit ? x : x / 2];
            // At 4 bits two pixels share a byte: the even x is in the high half, the odd x in the
            // low half.
            const int index =
                format == TPixelFormat::pf8bit ? byte : (x % 2 ? byte & 15 : byte >> 4);
            const TColor c = colors[x];
            const int expected = FullSearch(palette, RedOf(c), GreenOf(c), BlueOf(c));
            if (index != expected) ++mismatches;
            EXPECT_EQ(expected, index) << "colour " << std::hex << c;
            EXPECT_EQ(expected, NearestPaletteIndex(palette, c)) << "colour " << std::hex << c;
        }
    }
}

TEST(BitmapPixelFormat, NearestPaletteIndexSearchesAnyPalette) {
    // Blue comes first in an entry, so the last one is pure blue, not red.
    const std::vector<TRGBQuad> palette = {
        {0, 0, 0, 0}, {10, 10, 10, 0}, {10, 10, 10, 0}, {255, 0, 0, 0}};
    EXPECT_EQ(1, NearestPaletteIndex(palette, RGBColor(12, 9, 11))) << "first of two equal entries";
    // The squared distance is 3 * 25 = 75 to the black entry and to the grey one, so only the
    // order decides.
    EXPECT_EQ(0, NearestPaletteIndex(palette, RGBColor(5, 5, 5)))
        << "a tie goes to the first entry";
    // Blue is at 200² + 250² + 5² = 102525 and the greys at 190² + 2 * 240² = 151300, so blue wins
    // although red and green are far off.
    EXPECT_EQ(3, NearestPaletteIndex(palette, RGBColor(200, 250, 250)));
}

TEST(BitmapPixelFormat, HalftonePaletteHoldsTheColourCubeAndTheStaticColours) {
    const std::vector<TRGBQuad>& p = HalftonePalette();
    ASSERT_EQ(256u, p.size());
    // Looks for the colour at any index, so the loops below prove that it is present and not where
    // it stands. Only the two ends are checked by position.
    auto has = [&](int r, int g, int b) {
        for (const TRGBQuad& q : p)
            if (q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b) return true;
        return false;
    };
    // Steps of 51 give six levels a channel, 0 to 255, and so 216 colours.
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51)
                EXPECT_TRUE(has(r, g, b)) << r << " " << g << " " << b;
    const int statics[][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                              {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                              {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                              {128, 128, 128}, {255, 255, 255}};
    for (const auto& s : statics)
        EXPECT_TRUE(has(s[0], s[1], s[2])) << s[0] << " " << s[1] << " " << s[2];
    EXPECT_EQ((TRGBQuad{0, 0, 0, 0}), p.front());
    EXPECT_EQ((TRGBQuad{255, 255, 255, 0}), p.back());
}

TEST(BitmapPixelFormat, OneBitIsWhiteWhereThePixelIsNearerWhite) {
    // r + g + b of 383 is nearer white, 382 nearer black.
    const TColor colors[] = {RGBColor(127, 128, 128),
                             RGBColor(127, 127, 128),
                             clWhite,
                             clBlack,
                             RGBColor(255, 128, 0),
                             RGBColor(0, 0, 255),
                             RGBColor(200, 100, 82),
                             RGBColor(200, 100, 83),
                             RGBColor(10, 250, 250)};
    // The squared distances to black and white are equal where r + g + b is 382.5. So 200 + 100 +
    // 82 = 382 turns black and 200 + 100 + 83 = 383 turns white; the green channel carries no
    // extra weight.
    const bool white[] = {true, false, true, false, true, false, false, true, true};
    TBitmap b(9, 1, TPixelFormat::pf24bit);
    for (int x = 0; x < 9; ++x) {
        b.ScanLine(0)[3 * x] = BlueOf(colors[x]);
        b.ScanLine(0)[3 * x + 1] = GreenOf(colors[x]);
        b.ScanLine(0)[3 * x + 2] = RedOf(colors[x]);
    }
    b.SetPixelFormat(TPixelFormat::pf1bit);
    ASSERT_EQ(2u, b.Palette().size());
    EXPECT_EQ((TRGBQuad{0, 0, 0, 0}), b.Palette()[0]);
    EXPECT_EQ((TRGBQuad{255, 255, 255, 0}), b.Palette()[1]);
    for (int x = 0; x < 9; ++x) {
        // Pixel 0 is bit 7 of the first byte, and pixel 8 opens the second byte.
        const bool bit = (b.ScanLine(0)[x / 8] >> (7 - x % 8)) & 1;
        EXPECT_EQ(white[x], bit) << "pixel " << x;
    }
}

TEST(BitmapPixelFormat, EightToEightKeepsPaletteAndIndices) {
    TBitmap b(2, 2, TPixelFormat::pf8bit);
    // All the entries are equal on purpose. If the pixels were matched to the palette anew, 7 and
    // 200 would both turn into 0, the first entry of that colour.
    b.Palette().assign(256, TRGBQuad{1, 2, 3, 4});
    b.ScanLine(0)[0] = 7;
    b.ScanLine(1)[1] = 200;
    const TBitmap before = b;
    b.SetPixelFormat(TPixelFormat::pf8bit);
    EXPECT_EQ(before.Palette(), b.Palette());
    EXPECT_EQ(RowBytesOf(before, 0), RowBytesOf(b, 0));
    EXPECT_EQ(RowBytesOf(before, 1), RowBytesOf(b, 1));
}

TEST(BitmapPixelFormat, UnsupportedConversionsFailAndLeaveThePicture) {
    // Each case must throw the given message and leave the picture as it was, so a conversion has
    // to find out that it cannot be done before it touches the format or the pixels.
    const struct {
        const char* name;
        std::function<TBitmap()> make;
        TPixelFormat target;
        const char* message;
    } cases[] = {
        {"to device", [] { return TBitmap(2, 2, TPixelFormat::pf24bit); }, TPixelFormat::pfDevice,
         "Unsupported pixel format conversion"},
        {"to custom", [] { return TBitmap(2, 2, TPixelFormat::pf32bit); }, TPixelFormat::pfCustom,
         "Unsupported pixel format conversion"},
        {"masks with a gap",
         [] {
             TBitmap b;
             // The green mask 0x0A00 has bits 11 and 9 but not 10. A field must be one unbroken
             // run of bits.
             b.SetCustomFormat({16, BI_BITFIELDS, 0xF000, 0x0A00, 0x001F}, 2, 2);
             return b;
         },
         TPixelFormat::pf24bit, "Bitmap format is not supported"},
        {"mask outside 16 bits",
         [] {
             TBitmap b;
             // The red mask covers bits 16 to 20, which a 16-bit pixel does not have.
             b.SetCustomFormat({16, BI_BITFIELDS, 0x1F0000, 0x07E0, 0x001F}, 2, 2);
             return b;
         },
         TPixelFormat::pf32bit, "Bitmap format is not supported"},
        {"run-length compressed",
         [] {
             TBitmap b;
             b.SetCustomFormat({16, BI_RLE8, 0, 0, 0}, 2, 2);
             return b;
         },
         TPixelFormat::pf24bit, "Bitmap format is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap b = c.make();
        // A marker in the first byte of the top row; it must still be there after the failed call.
        b.ScanLine(0)[0] = 0x5A;
        const TPixelFormat format = b.PixelFormat();
        try {
            b.SetPixelFormat(c.target);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(c.message, e.what());
        }
        EXPECT_EQ(format, b.PixelFormat());
        EXPECT_EQ(0x5A, b.ScanLine(0)[0]);
    }
}

TEST(BitmapPixelFormat, EmptyPictureTakesTheFormatAndItsPalette) {
    // A picture may have no width and still have a height. There are no pixels to convert, yet the
    // format and palette must change, because SetSize needs them later to fill in white.
    TBitmap b(0, 3, TPixelFormat::pf24bit);
    b.SetPixelFormat(TPixelFormat::pf8bit);
    EXPECT_EQ(TPixelFormat::pf8bit, b.PixelFormat());
    EXPECT_EQ(HalftonePalette(), b.Palette());
    b.SetSize(2, 3);
    EXPECT_EQ(4u, b.RowBytes());
    // Looks the colour up through the palette instead of expecting a fixed index. The pixel
    // checked is the last one, at the right of the bottom row.
    EXPECT_EQ((TRGBQuad{255, 255, 255, 0}), b.Palette()[b.ScanLine(2)[1]])
        << "new pixels are white";
}

TEST(Bitmap, RowsArePaddedToFourBytesAndStoredBottomUp) {
    // The bits of a row are rounded up to a multiple of 32. At 1 bit 33 pixels need 5 bytes and
    // take 8; at 4 bits 9 pixels are 36 bits and take 8. pf15bit stores two bytes a pixel, so 2
    // pixels fill 4 exactly.
    const struct {
        int width;
        TPixelFormat format;
        std::size_t rowBytes;
    } cases[] = {
        {1, TPixelFormat::pf24bit, 4},  {2, TPixelFormat::pf24bit, 8},
        {4, TPixelFormat::pf24bit, 12}, {5, TPixelFormat::pf24bit, 16},
        {1, TPixelFormat::pf32bit, 4},  {3, TPixelFormat::pf32bit, 12},
        {1, TPixelFormat::pf1bit, 4},   {33, TPixelFormat::pf1bit, 8},
        {9, TPixelFormat::pf4bit, 8},   {5, TPixelFormat::pf8bit, 8},
        {3, TPixelFormat::pf16bit, 8},  {2, TPixelFormat::pf15bit, 4},
    };
    for (const auto& c : cases) {
        TBitmap b(c.width, 3, c.format);
        EXPECT_EQ(c.rowBytes, b.RowBytes()) << c.width << " wide, " << b.BitsPerPixel() << " bits";
        EXPECT_EQ(3 * c.rowBytes, b.ImageSize());
        EXPECT_EQ(b.Bits(), b.ScanLine(2)) << "the bottom row has the lowest address";
        EXPECT_EQ(b.Bits() + 2 * c.rowBytes, b.ScanLine(0));
    }
}

TEST(Bitmap, ScanLineOutsideThePictureIsARangeError) {
    TBitmap b(2, 3, TPixelFormat::pf24bit);
    // A const reference selects the const overload of ScanLine, which has to check the row as
    // well.
    const TBitmap& constant = b;
    for (const int y : {-1, 3, 100}) {
        try {
            b.ScanLine(y);
            ADD_FAILURE() << y;
        } catch (const Error& e) {
            EXPECT_STREQ("Scan line index out of range", e.what());
        }
        EXPECT_THROW(constant.ScanLine(y), Error);
    }
    // A default picture has no rows, so even row 0 is out of range.
    TBitmap empty;
    EXPECT_THROW(empty.ScanLine(0), Error);
}

TEST(Bitmap, SetSizeKeepsTheTopLeftPartAndMakesNewPixelsWhite) {
    TBitmap b(3, 2, TPixelFormat::pf24bit);
    // Every pixel gets a grey of its own, 10 * y + x, so a pixel that lands in the wrong place
    // shows: 12 belongs at x 2, y 1.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 3; ++k)
                b.ScanLine(y)[3 * x + k] = static_cast<std::uint8_t>(10 * y + x);
    auto c = [](int v) {
        const auto g = static_cast<std::uint8_t>(v);
        return RGBColor(g, g, g);
    };

    // The rows grow from 12 to 16 bytes and a new bottom row goes in at the lowest address, so the
    // kept rows all move in memory.
    b.SetSize(5, 3);
    const TColor w = clWhite;
    EXPECT_EQ(
        (std::vector<TColor>{c(0), c(1), c(2), w, w, c(10), c(11), c(12), w, w, w, w, w, w, w}),
        DirectColors(b));
    // Five pixels take 15 bytes, so byte 15 is the only padding. The white fill must stop before
    // it.
    for (int y = 0; y < 3; ++y) EXPECT_EQ(0, b.ScanLine(y)[15]) << "the padding stays 0";

    // Row 0 is the one to keep, although it lies at the highest address in the buffer.
    b.SetSize(2, 1);
    EXPECT_EQ((std::vector<TColor>{c(0), c(1)}), DirectColors(b));
}

TEST(Bitmap, SetSizeKeepsPixelsThatShareAByteWithNewOnes) {
    // 1 bit: 5 kept pixels share their byte with 6 new (white) ones.
    TBitmap b(5, 1, TPixelFormat::pf1bit);
    // Only the first five bits, 10100, are pixels. The three below them belong to nobody until the
    // picture grows, and then they must turn from 0 to 1.
    b.ScanLine(0)[0] = 0b10100000;
    b.SetSize(11, 2);
    EXPECT_EQ(0b10100111, b.ScanLine(0)[0]);
    // Pixels 8 to 10 are the top three bits. The mask leaves out the other five, which are past
    // the width and about which the test claims nothing.
    EXPECT_EQ(0b11100000, b.ScanLine(0)[1] & 0b11100000);
    EXPECT_EQ(0xFF, b.ScanLine(1)[0]);

    // 4 bits: pixel 0 kept, pixel 1 new, white is entry 15 of the 16 colours.
    TBitmap n(1, 1, TPixelFormat::pf4bit);
    n.ScanLine(0)[0] = 0x90;
    // The kept pixel 9 stays in the high half-byte while the low half is set to 15.
    n.SetSize(2, 1);
    EXPECT_EQ(0x9F, n.ScanLine(0)[0]);
}

TEST(Bitmap, NewPixelsAreWhiteInEveryDirectFormat) {
    TBitmap b15(1, 1, TPixelFormat::pf15bit), b16(1, 1, TPixelFormat::pf16bit),
        b32(1, 1, TPixelFormat::pf32bit);
    // Pixel 0 is kept and pixel 1 is new, so the checks start at byte 2 for the 16-bit words and
    // at byte 4 for pf32bit.
    for (TBitmap* b : {&b15, &b16, &b32}) b->SetSize(2, 1);
    EXPECT_EQ(0xFF, b15.ScanLine(0)[2]);
    // White in 15 bits is 0x7FFF with the spare bit clear, in 16 bits 0xFFFF. The fourth byte of a
    // 32-bit pixel stays 0 as well.
    EXPECT_EQ(0x7F, b15.ScanLine(0)[3]);
    EXPECT_EQ(0xFF, b16.ScanLine(0)[2]);
    EXPECT_EQ(0xFF, b16.ScanLine(0)[3]);
    const std::uint8_t white32[] = {0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(0, std::memcmp(white32, b32.ScanLine(0) + 4, 4));
}

TEST(Bitmap, SizesOutsideTheLimitAreRefusedAndLeaveThePicture) {
    // Besides the negative sizes there are two just over the limit: one pixel too many in a single
    // row, and one row too many at a width of 1 << 14.
    const struct {
        int width, height;
    } cases[] = {
        {-1, 1},
        {1, -1},
        {static_cast<int>(kMaxBitmapPixels) + 1, 1},
        {1 << 14, (1 << 14) + 1},
        {1 << 16, 1 << 16},  // 2^32 pixels: 0 if the count were formed in 32 bits
        {INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_THAT([&] { TBitmap(c.width, c.height, TPixelFormat::pf1bit); },
                    ::testing::ThrowsMessage<Error>(::testing::StrEq("Invalid picture size")));

        TBitmap b(3, 2, TPixelFormat::pf32bit);
        // A marker that both refused calls below must leave alone. The size therefore has to be
        // checked before the old format or pixels are given up.
        b.ScanLine(1)[5] = 7;
        EXPECT_THROW(b.SetSize(c.width, c.height), Error);
        EXPECT_THROW(b.SetCustomFormat({32, BI_RGB, 0, 0, 0}, c.width, c.height), Error);
        EXPECT_EQ(3, b.Width());
        EXPECT_EQ(2, b.Height());
        EXPECT_EQ(TPixelFormat::pf32bit, b.PixelFormat());
        EXPECT_EQ(7, b.ScanLine(1)[5]);
    }
    // The limit itself is a picture (32 MiB at 1 bit a pixel).
    TBitmap largest(1 << 14, 1 << 14, TPixelFormat::pf1bit);
    // 1 << 14 pixels are 2048 bytes a row with no padding, and 2048 * 16384 is 1 << 25.
    EXPECT_EQ(std::size_t{1} << 25, largest.ImageSize());
}

TEST(Bitmap, CopiesAreDeep) {
    TBitmap a(2, 2, TPixelFormat::pf8bit);
    a.ScanLine(0)[0] = 1;
    TBitmap copied(a);
    TBitmap assigned;
    assigned = a;
    // The original changes after both copies were made. Pixels or a palette shared with either
    // copy would show the new values there.
    a.ScanLine(0)[0] = 2;
    a.Palette()[1].rgbRed = 99;
    for (const TBitmap* b : {&copied, &assigned}) {
        EXPECT_EQ(1, b->ScanLine(0)[0]);
        EXPECT_EQ(HalftonePalette(), b->Palette());
        EXPECT_EQ(TPixelFormat::pf8bit, b->PixelFormat());
    }
    copied.ScanLine(1)[1] = 5;
    // Checks the other direction: a write to a copy must not reach the original. The 0 is what the
    // constructor leaves in a pixel, unlike the white with which SetSize fills new ones.
    EXPECT_EQ(0, a.ScanLine(1)[1]);
}

TEST(Bitmap, AMovedFromPictureIsAnEmptyUsablePicture) {
    TBitmap a(3, 3, TPixelFormat::pf32bit);
    TBitmap b(std::move(a));
    EXPECT_EQ(3, b.Width());
    EXPECT_EQ(TPixelFormat::pf32bit, b.PixelFormat());
    EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
    // The moved-from picture falls back to 24 bits and does not keep the 32 it had, so the size
    // set next gives rows of 6 bytes padded to 8.
    EXPECT_EQ(24, a.BitsPerPixel());
    a.SetSize(2, 2);
    EXPECT_EQ(8u, a.RowBytes());
    // Writes the last pixel byte of the bottom row, to show that SetSize gave the picture a buffer
    // again.
    a.ScanLine(1)[5] = 1;
}

}  // namespace
}  // namespace pyrolux

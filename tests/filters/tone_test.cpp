// The four tone primitives, each against its description written out plainly, and the
// dot-correction recompute against the primitives run one after another.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "filters/adjust_brightness.h"
#include "filters/adjust_contrast.h"
#include "filters/dither.h"
#include "filters/dot_correction.h"
#include "filters/sharpen.h"
#include "filters/to_grey.h"
#include "pictures.h"

namespace pyrolux {
namespace {

using namespace testing_pictures;

TBitmap At24(TBitmap picture) {
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    return picture;
}

// Channel ch of pixel (x, y), y = 0 the top row, of a 24-bit picture.
int Channel(const TBitmap& picture, int x, int y, int ch) {
    return picture.ScanLine(y)[3 * x + ch];
}

// ---- AdjustBrightness -------------------------------------------------------------

TEST(AdjustBrightnessTest, AddsTheAmountToEveryColourByteClamped) {
    const TBitmap original = At24(Noise(5, 3, 7));
    for (int amount : {-200, -37, -1, 1, 90, 200}) {
        TBitmap picture = original;
        AdjustBrightness(picture, amount);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(std::clamp(Channel(original, x, y, ch) + amount, 0, 255),
                              Channel(picture, x, y, ch))
                        << "amount " << amount;
    }
}

TEST(AdjustBrightnessTest, LeavesPaddingOtherFormatsAndAmountZeroAlone) {
    // A 24-bit row of 5 pixels has one padding byte.
    TBitmap picture = At24(Noise(5, 2, 8));
    picture.Bits()[15] = 77;
    AdjustBrightness(picture, 100);
    EXPECT_EQ(77, picture.Bits()[15]);

    const TBitmap at32 = Noise(4, 4, 9);
    TBitmap copy = at32;
    AdjustBrightness(copy, 100);
    EXPECT_EQ(Raster(at32), Raster(copy));

    TBitmap zero = At24(Noise(4, 4, 10));
    const std::vector<std::uint8_t> before = Raster(zero);
    AdjustBrightness(zero, 0);
    EXPECT_EQ(before, Raster(zero));
}

// ---- AdjustContrast ---------------------------------------------------------------

// The description, pixel by pixel.
TBitmap ReferenceContrast(TBitmap picture, int amount, bool fixedPivot) {
    if (amount == 0) return picture;
    const int w = picture.Width(), h = picture.Height();
    int pivot[3] = {128, 128, 128};
    if (!fixedPivot)
        for (int ch = 0; ch < 3; ++ch) {
            long long sum = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) sum += Channel(picture, x, y, ch);
            pivot[ch] = static_cast<int>(sum / (w * h));
        }
    const double f = amount > 0 ? amount / 10.0 + 1 : 1 - std::sqrt(-amount) / 10;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                std::uint8_t& c = picture.ScanLine(y)[3 * x + ch];
                c = static_cast<std::uint8_t>(std::clamp(
                    pivot[ch] + static_cast<int>(std::trunc((c - pivot[ch]) * f)), 0, 255));
            }
    return picture;
}

TEST(AdjustContrastTest, MatchesTheDescriptionForBothPivots) {
    const TBitmap original = At24(Noise(9, 7, 11));
    for (bool fixedPivot : {false, true})
        for (int amount : {-100, -64, -1, 1, 2, 7, 55, 100, 255}) {
            TBitmap picture = original;
            AdjustContrast(picture, amount, fixedPivot);
            EXPECT_EQ(Raster(ReferenceContrast(original, amount, fixedPivot)), Raster(picture))
                << "amount " << amount << (fixedPivot ? " fixed" : " automatic");
        }
}

TEST(AdjustContrastTest, FixedPivotValues) {
    // f = 1.5 at 5, 26.5 at 255, 0.9 at -1.
    struct Case {
        int amount, before, after;
    } const cases[] = {{5, 100, 86},    {5, 200, 236},   {5, 128, 128},  {255, 129, 154},
                       {255, 127, 102}, {255, 140, 255}, {-1, 100, 103}, {-1, 200, 192}};
    for (const Case& c : cases) {
        TBitmap picture = At24(Grey(1, 1, static_cast<std::uint8_t>(c.before)));
        AdjustContrast(picture, c.amount, true);
        EXPECT_EQ(c.after, Channel(picture, 0, 0, 0)) << c.amount << " on " << c.before;
    }
}

TEST(AdjustContrastTest, MinusHundredGivesThePerChannelMeanAlsoOnOnePixelWide) {
    // Column of 3 pixels: means (10 + 20 + 31) / 3 = 20, (0 + 0 + 255) / 3 = 85,
    // (100 + 101 + 101) / 3 = 100.
    TBitmap picture(1, 3, TPixelFormat::pf24bit);
    const int rows[3][3] = {{10, 0, 100}, {20, 0, 101}, {31, 255, 101}};
    for (int y = 0; y < 3; ++y)
        for (int ch = 0; ch < 3; ++ch)
            picture.ScanLine(y)[ch] = static_cast<std::uint8_t>(rows[y][ch]);
    AdjustContrast(picture, -100, false);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(20, Channel(picture, 0, y, 0));
        EXPECT_EQ(85, Channel(picture, 0, y, 1));
        EXPECT_EQ(100, Channel(picture, 0, y, 2));
    }
}

// ---- Sharpen ----------------------------------------------------------------------

// The nine weights summed over the neighbours, with the neighbour rule as described.
TBitmap ReferenceSharpen(const TBitmap& picture, int amount) {
    TBitmap out = picture;
    const int w = picture.Width(), h = picture.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int weight = dx == 0 && dy == 0   ? 4 * amount + 128
                                           : dx != 0 && dy != 0 ? -amount
                                                                : 0;
                        const int nx = x + dx, ny = y + dy;
                        const bool inside = nx >= 1 && nx <= w - 1 && ny >= 1 && ny <= h - 1;
                        sum += weight *
                               (inside ? Channel(picture, nx, ny, ch) : Channel(picture, x, y, ch));
                    }
                out.ScanLine(y)[3 * x + ch] =
                    static_cast<std::uint8_t>(std::clamp(sum / 128, 0, 255));
            }
    return out;
}

TEST(SharpenTest, MatchesTheKernelOnPicturesOfManySizes) {
    struct Size {
        int w, h;
    };
    unsigned seed = 20;
    for (Size s :
         {Size{1, 1}, Size{1, 5}, Size{5, 1}, Size{2, 2}, Size{3, 3}, Size{4, 7}, Size{17, 9}})
        for (int amount : {-100, -3, 1, 40, 100, 255}) {
            const TBitmap picture = At24(Noise(s.w, s.h, seed++));
            TBitmap sharpened = picture;
            Sharpen(sharpened, amount);
            EXPECT_EQ(Raster(ReferenceSharpen(picture, amount)), Raster(sharpened))
                << s.w << " x " << s.h << " by " << amount;
        }
}

TEST(SharpenTest, RowZeroAndColumnZeroNeverActAsNeighboursTheLastOnesDo) {
    // 3 x 3 grey picture, amount 32: the result is c + (4 c - n) / 4 with n the sum of
    // the four diagonal neighbours that count (the others are c itself).
    const TBitmap picture = At24(GreyRows({{100, 100, 100}, {100, 100, 100}, {100, 100, 200}}));
    TBitmap sharpened = picture;
    Sharpen(sharpened, 32);
    // (1, 1): its neighbours in row 0 and column 0 are itself; (2, 2) counts: 100 - 25.
    EXPECT_EQ(75, Channel(sharpened, 1, 1, 0));
    // (2, 2): the last pixel; only its upper-left neighbour (1, 1) counts: 200 + 25.
    EXPECT_EQ(225, Channel(sharpened, 2, 2, 0));
    // Row 0 takes row 1 as its lower neighbours: (1, 0) sees (2, 1) = 100 and
    // (0, 1), which is column 0 and so itself; nothing changes.
    EXPECT_EQ(100, Channel(sharpened, 1, 0, 0));

    TBitmap copy = picture;
    Sharpen(copy, 0);
    EXPECT_EQ(Raster(picture), Raster(copy));
}

// ---- ToGrey -----------------------------------------------------------------------

TEST(ToGreyTest, EveryColourAsInExtendedPrecisionWithTiesToEven) {
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const long double exact = 0.299L * r + 0.587L * g + 0.114L * b;
                const auto expected = static_cast<int>(std::nearbyint(exact));
                const int got =
                    GreyLevel(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                              static_cast<std::uint8_t>(b));
                if (got != expected)
                    FAIL() << r << " " << g << " " << b << ": " << got << " not " << expected;
            }
}

TEST(ToGreyTest, SetsAllThreeChannelsOfEveryPixel) {
    TBitmap picture = At24(Uniform(3, 2, 255, 0, 0));
    ToGrey(picture);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(76, Channel(picture, 2, 1, ch));  // 76.245
}

// ---- the recompute ------------------------------------------------------------------

// The recompute step by step through the primitives and the format conversions.
TBitmap ReferenceRecompute(const TBitmap& source, const TToneCorrection& c, bool grey) {
    TBitmap picture = source;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    AdjustBrightness(picture, c.brightness);
    AdjustContrast(picture, c.contrast, false);
    Sharpen(picture, c.sharpness);
    picture.SetPixelFormat(TPixelFormat::pf32bit);
    if (!grey) {
        TBitmap work;
        DitherToDots(picture, work);
        return work;
    }
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    ToGrey(picture);
    picture.SetPixelFormat(TPixelFormat::pf32bit);
    return picture;
}

TEST(DotCorrectionTest, EqualsThePrimitivesOneAfterAnother) {
    const TToneCorrection settings[] = {
        {0, 0, 0},   {200, 0, 0},   {-200, 0, 0},   {0, -100, 0},    {0, 100, 0}, {0, 0, -100},
        {0, 0, 100}, {37, -45, 12}, {-150, 80, -7}, {200, 100, 100}, {-1, 1, -1}};
    // A large picture too, so that the passes run in bands on several threads.
    const TBitmap pictures[] = {Noise(1, 1, 1), Noise(1, 6, 2), Noise(7, 1, 3), Noise(31, 17, 4),
                                Noise(640, 480, 5)};
    TDotCorrection correction;  // one object throughout: its kept rasters must not leak through
    for (const TBitmap& source : pictures)
        for (const TToneCorrection& s : settings)
            for (bool grey : {false, true}) {
                TBitmap work = Grey(3, 3, 9);
                correction.Recompute(source, s, grey, work);
                EXPECT_EQ(Raster(ReferenceRecompute(source, s, grey)), Raster(work))
                    << source.Width() << " x " << source.Height() << " at " << s.brightness << ", "
                    << s.contrast << ", " << s.sharpness << (grey ? " grey" : " dots");
            }
}

TEST(DotCorrectionTest, AllSlidersAtZeroGiveThePlainDotsAndThePlainGrey) {
    TBitmap source = Noise(50, 40, 6);
    for (std::size_t i = 3; i < source.ImageSize(); i += 4)
        source.Bits()[i] = 0;  // as after loading
    TDotCorrection correction;
    TBitmap work;
    correction.Recompute(source, {}, false, work);
    EXPECT_EQ(Raster(Filtered(DitherToDots, source)), Raster(work));

    correction.Recompute(source, {}, true, work);
    TBitmap grey = At24(source);
    ToGrey(grey);
    grey.SetPixelFormat(TPixelFormat::pf32bit);
    EXPECT_EQ(Raster(grey), Raster(work));
}

TEST(DotCorrectionTest, ContrastMinusHundredMakesTheMeanColourBeforeTheDots) {
    const TBitmap source = Noise(20, 10, 12);
    TBitmap corrected, scratch;
    CorrectTone(source, {0, -100, 0}, corrected, scratch);
    const std::uint8_t* p = corrected.Bits();
    for (std::size_t i = 4; i < corrected.ImageSize(); i += 4)
        ASSERT_TRUE(p[i] == p[0] && p[i + 1] == p[1] && p[i + 2] == p[2]) << "pixel " << i / 4;
    long long blue = 0;
    for (std::size_t i = 0; i < source.ImageSize(); i += 4) blue += source.Bits()[i];
    EXPECT_EQ(blue / 200, p[0]);
}

TEST(DotCorrectionTest, ContrastPivotsOnTheMeansOfTheBrightenedPicture) {
    // Grey 10 and 100, half each: brightened by 200 to 210 and 255, mean 232. Contrast
    // 10 (f = 2) then gives 232 + 2 (210 - 232) = 188 and 255.
    const TBitmap source = GreyRows({{10, 100}, {100, 10}});
    TBitmap corrected, scratch;
    CorrectTone(source, {200, 10, 0}, corrected, scratch);
    EXPECT_THAT(BlueRows(corrected), ::testing::ElementsAre(::testing::ElementsAre(188, 255),
                                                            ::testing::ElementsAre(255, 188)));
}

}  // namespace
}  // namespace pyrolux

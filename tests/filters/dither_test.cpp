#include "filters/dither.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pictures.h"

namespace pyrolux {
namespace {

using namespace testing_pictures;

// The conversion exactly as described, in three passes over an error buffer of
// (width + 1) x (height + 1) cells whose spare column and row absorb the shares that
// fall outside the picture. The library's one-pass version must match it byte for byte.
TBitmap ReferenceDither(const TBitmap& picture) {
    TBitmap work = picture;
    const int w = work.Width();
    const int h = work.Height();
    const std::size_t cols = static_cast<std::size_t>(w) + 1;
    std::vector<std::int32_t> cell(cols * (static_cast<std::size_t>(h) + 1), 0);
    std::uint8_t* base = work.Bits();
    auto pixel = [&](int k, int x) { return base + static_cast<std::size_t>(k) * 4 * w + 4 * x; };

    for (int k = 0; k < h; ++k)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = pixel(k, x);
            cell[k * cols + x] = (76 * p[2] + 151 * p[1] + 29 * p[0]) >> 8;
        }
    for (int k = 0; k < h; ++k)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = k * cols + x;
            const std::int32_t v = cell[i];
            const std::int32_t n = v >= 128 ? 255 : 0;
            const std::int32_t e = v - n;
            cell[i] = n;
            cell[i + 1] += (7 * e) / 16;
            cell[i + cols - 1] += (3 * e) / 16;  // for x = 0 the spare cell of row k
            cell[i + cols] += (5 * e) / 16;
            cell[i + cols + 1] += e / 16;
        }
    for (int k = 0; k < h; ++k)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = pixel(k, x);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(cell[k * cols + x]);
        }
    return work;
}

TBitmap Dither(const TBitmap& picture) { return Filtered(DitherToDots, picture); }

// The walk takes two rows at a time, the upper one two pixels behind, so the sizes
// cover one and two columns, one row, odd and even heights, and wide and tall shapes.
struct Size {
    int width, height;
};
const Size kSizes[] = {{1, 1}, {1, 2},  {2, 1},   {1, 9},   {9, 1},   {2, 2},    {2, 3},  {3, 2},
                       {3, 3}, {13, 9}, {64, 33}, {257, 3}, {3, 120}, {1001, 6}, {2, 301}};

// Pixels of only the levels 0, 127, 128 and 255: every error is as large as it gets,
// in either direction, and the shares reaching a pixel come near their bounds.
TBitmap Extremes(int width, int height, unsigned seed) {
    TBitmap picture = Noise(width, height, seed);
    static constexpr std::uint8_t kLevels[] = {0, 127, 128, 255};
    std::uint8_t* p = picture.Bits();
    for (std::size_t i = 0; i < picture.ImageSize(); i += 4)
        p[i] = p[i + 1] = p[i + 2] = kLevels[p[i] % 4];
    return picture;
}

TEST(DitherToDotsTest, MatchesTheThreePassDescriptionOnRandomPictures) {
    unsigned seed = 1;
    for (Size s : kSizes) {
        for (const TBitmap& picture :
             {Noise(s.width, s.height, seed), Extremes(s.width, s.height, seed)}) {
            EXPECT_EQ(Raster(ReferenceDither(picture)), Raster(Dither(picture)))
                << s.width << " x " << s.height;
            // In place, as the generator and the command line dither.
            TBitmap inPlace = picture;
            DitherToDots(inPlace, inPlace);
            EXPECT_EQ(Raster(ReferenceDither(picture)), Raster(inPlace))
                << s.width << " x " << s.height << " in place";
            // Pairs of rows walked on several threads, each behind the pair below.
            for (int threads : {2, 3, 5}) {
                TBitmap shared = picture;
                DitherToDotsOnThreads(shared, shared, threads);
                EXPECT_EQ(Raster(ReferenceDither(picture)), Raster(shared))
                    << s.width << " x " << s.height << " on " << threads << " threads";
            }
        }
        ++seed;
    }
}

TEST(DitherLevelsTest, GivesTheDotsOfThePictureWhoseBrightnessItIsGiven) {
    unsigned seed = 40;
    for (Size s : kSizes) {
        const TBitmap picture = Noise(s.width, s.height, seed++);
        std::vector<std::uint8_t> levels;
        for (int k = 0; k < s.height; ++k)
            for (int x = 0; x < s.width; ++x) {
                const std::uint8_t* p =
                    picture.Bits() + (static_cast<std::size_t>(k) * s.width + x) * 4;
                levels.push_back(
                    static_cast<std::uint8_t>((76 * p[2] + 151 * p[1] + 29 * p[0]) >> 8));
            }
        TBitmap expected = ReferenceDither(picture);
        for (std::size_t i = 3; i < expected.ImageSize(); i += 4) expected.Bits()[i] = 0;
        TBitmap work(s.width, s.height, TPixelFormat::pf32bit);
        DitherLevels(levels.data(), work);
        EXPECT_EQ(Raster(expected), Raster(work)) << s.width << " x " << s.height;
        DitherLevelsOnThreads(levels.data(), work, 4);
        EXPECT_EQ(Raster(expected), Raster(work)) << s.width << " x " << s.height << " threads";
    }
}

TEST(DitherToDotsTest, MatchesTheDescriptionOnSmoothTones) {
    // Gradients keep the errors small and let them travel far, unlike noise; a photo
    // is gradients with some grain. The taller one is large enough to be walked on
    // several threads.
    for (int grain : {0, 9}) {
        for (int height : {101, 301}) {
            TBitmap picture(1500, height, TPixelFormat::pf32bit);
            unsigned noise = 2463534242u;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < 1500; ++x) {
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    const int g = grain ? static_cast<int>(noise % grain) - grain / 2 : 0;
                    auto clamp = [](int v) {
                        return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
                    };
                    std::uint8_t* p = picture.ScanLine(y) + 4 * x;
                    p[0] = clamp(x * 255 / 1499 + g);
                    p[1] = clamp(y * 255 / (height - 1) + g);
                    p[2] = clamp((x / 6 + y) / 2 + g);
                }
            EXPECT_EQ(Raster(ReferenceDither(picture)), Raster(Dither(picture)))
                << grain << ", " << height << " rows";
        }
    }
}

TEST(DitherToDotsTest, SmallPicturesWorkedByHand) {
    struct Case {
        const char* why;
        std::vector<std::vector<int>> in, out;  // picture rows, top first
    };
    const Case cases[] = {
        // The bottom row goes first: 100 -> 0 passes 43 right (243 -> 255) and 31 up
        // (then 79 after the -2 from the right); 79 -> 0 passes 34 on to 93 + 34 = 127.
        {"bottom row first", {{50, 90}, {100, 200}}, {{0, 0}, {0, 255}}},
        // 129 -> 255 leaves -126, whose 7/16 is -55 truncated toward zero (not -56), so
        // 183 reaches exactly 128.
        {"shares truncated toward zero", {{129, 183}}, {{255, 255}}},
        // One pixel wide: only the 5/16 share straight up stays in the picture.
        // 100 -> 0 (+31), 131 -> 255 (-38), 62 -> 0 (+19), 119 -> 0.
        {"one column", {{100}, {100}, {100}, {100}}, {{0}, {0}, {255}, {0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, BlueRows(Dither(GreyRows(c.in)))) << c.why;
}

TEST(DitherToDotsTest, UniformPictures) {
    struct Case {
        int level;
        double whiteLow, whiteHigh;  // share of white pixels
    };
    const Case cases[] = {
        {255, 1, 1},
        {0, 0, 0},
        // An error of +-1 splits into four shares of 0, so nothing spreads.
        {254, 1, 1},
        {1, 0, 0},
        // Half of the mid-tone pixels change sides.
        {128, 0.45, 0.55},
        {127, 0.45, 0.55},
    };
    for (const Case& c : cases) {
        const double white = WhiteShare(Dither(Grey(60, 40, static_cast<std::uint8_t>(c.level))));
        EXPECT_GE(white, c.whiteLow) << c.level;
        EXPECT_LE(white, c.whiteHigh) << c.level;
    }
}

TEST(DitherToDotsTest, KeepsTheFourthByteAndLeavesThePictureAlone) {
    const TBitmap picture = Uniform(5, 4, 90, 180, 30, 0x5A);
    const std::vector<std::uint8_t> before = Raster(picture);
    const TBitmap dots = Dither(picture);
    EXPECT_EQ(before, Raster(picture));
    ASSERT_EQ(5, dots.Width());
    ASSERT_EQ(4, dots.Height());
    for (std::size_t i = 0; i < dots.ImageSize(); i += 4) {
        EXPECT_EQ(0x5A, dots.Bits()[i + 3]);
        EXPECT_EQ(dots.Bits()[i], dots.Bits()[i + 2]);
    }
}

TEST(DitherToDotsTest, DotsStayAsTheyAre) {
    const TBitmap dots = Dither(Noise(40, 30, 7));
    EXPECT_EQ(Raster(dots), Raster(Dither(dots)));
}

TEST(DitherToDotsTest, EmptyPictures) {
    for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {5, 0}}) {
        const TBitmap dots = Dither(TBitmap(w, h, TPixelFormat::pf32bit));
        EXPECT_EQ(w, dots.Width());
        EXPECT_EQ(h, dots.Height());
    }
}

TEST(DitherToDotsTest, ATwentyFourBitPictureIsDitheredAtThirtyTwo) {
    // Needs the conversion between 24 and 32 bits of TBitmap.
    const TBitmap picture = Noise(9, 6, 3);
    TBitmap narrow = picture;
    narrow.SetPixelFormat(TPixelFormat::pf24bit);
    const TBitmap dots = Dither(narrow);
    EXPECT_EQ(TPixelFormat::pf32bit, dots.PixelFormat());
    EXPECT_EQ(BlueRows(Dither(picture)), BlueRows(dots));
}

}  // namespace
}  // namespace pyrolux

// The dot patterns and effect filters: thresholds, diffusion, scatter, mosaic, edges.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "core/random.h"
#include "filters/brightness.h"
#include "filters/dither.h"
#include "filters/dot_picture.h"
#include "filters/dot_walks.h"
#include "filters/gamma.h"
#include "filters/kernel_dots.h"
#include "filters/mark_edges.h"
#include "filters/mosaic.h"
#include "filters/ordered_diffusion.h"
#include "filters/ordered_tables.h"
#include "filters/ordered_threshold.h"
#include "filters/random_diffusion.h"
#include "filters/random_threshold.h"
#include "filters/scatter.h"
#include "filters/threshold.h"
#include "pictures.h"

namespace pyrolux {
namespace {

using namespace testing_pictures;

// ---- the random generator -----------------------------------------------------------

TEST(RandomGeneratorTest, LinearCongruenceAndHighBitsOfTheProduct) {
    TRandomGenerator random;
    EXPECT_EQ(0u, random.State());
    std::uint32_t state = 0;
    for (std::uint32_t n : {256u, 2u, 5u, 1u, 0xFFFFFFFFu, 256u, 7u}) {
        state = state * 134775813u + 1u;
        EXPECT_EQ(static_cast<std::uint32_t>((std::uint64_t{state} * n) >> 32), random.Random(n));
        EXPECT_EQ(state, random.State());
    }
    // The first draws from state 0: state 1, then 134775814.
    TRandomGenerator fresh;
    EXPECT_EQ(0u, fresh.Random(256));
    EXPECT_EQ((std::uint64_t{134775814} * 256) >> 32, fresh.Random(256));
}

TEST(RandomGeneratorTest, ReseedTakesTheFixedSeedWhereOneIsSet) {
    TRandomGenerator random;
    random.SetFixedSeed(12345u);
    random.Random(10);
    random.Reseed();
    EXPECT_EQ(12345u, random.State());
    random.SetFixedSeed(std::nullopt);
    random.Reseed();  // the clock: some state, not necessarily a different one; no crash
}

// ---- threshold family -----------------------------------------------------------

// Counts of white pixels in every 4 x 4 block, for a grey picture of 8 x 8.
std::vector<int> WhitePerBlock(const TBitmap& dots) {
    std::vector<int> counts;
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx) {
            int white = 0;
            for (int y = 4 * by; y < 4 * by + 4; ++y)
                for (int x = 4 * bx; x < 4 * bx + 4; ++x) white += dots.ScanLine(y)[4 * x] == 255;
            counts.push_back(white);
        }
    return counts;
}

TEST(OrderedThresholdTest, CrossThreeWhiteCountsPerBlock) {
    // A grey level g has threshold brightness g.
    const std::map<int, int> whiteFor = {{128, 8}, {15, 1}, {255, 16}, {14, 0}};
    for (const auto& [level, white] : whiteFor) {
        TBitmap work;
        OrderedThreshold(Grey(8, 8, static_cast<std::uint8_t>(level)), work, TCrossPattern::Cross4);
        EXPECT_THAT(WhitePerBlock(work), ::testing::Each(white)) << "level " << level;
    }
}

TEST(OrderedThresholdTest, PatternsAreAnchoredAtTheBottomLeftPixel) {
    // Level 100 on T2 (32, 160 / 222, 96): white at entries 32 and 96, which are the
    // bottom row's x = 0 and the row above's x = 1.
    TBitmap work;
    OrderedThreshold(Grey(2, 3, 100), work, TCrossPattern::Cross2);
    EXPECT_THAT(BlueRows(work), ::testing::ElementsAre(::testing::ElementsAre(255, 0),
                                                       ::testing::ElementsAre(0, 255),
                                                       ::testing::ElementsAre(255, 0)));
}

TEST(OrderedThresholdTest, CrossTwoKeepsTheEntry255BlackBelow255) {
    // The 255 of T3 is at x mod 3 = 1 of memory rows k mod 3 = 0.
    for (int level : {254, 255}) {
        TBitmap work;
        OrderedThreshold(Grey(6, 6, static_cast<std::uint8_t>(level)), work, TCrossPattern::Cross3);
        for (int k = 0; k < 6; ++k)
            for (int x = 0; x < 6; ++x) {
                const int dot = work.Bits()[static_cast<std::size_t>(k) * 24 + 4 * x];
                const bool at255 = x % 3 == 1 && k % 3 == 0;
                EXPECT_EQ(at255 && level < 255 ? 0 : 255, dot) << level << " at " << x << ", " << k;
            }
    }
}

TEST(RandomThresholdTest, OneDrawPerPixelInWalkOrderSameAfterAFreshStart) {
    const TBitmap picture = Noise(13, 7, 3);
    TRandomGenerator reference;
    TBitmap expected = picture;
    for (int k = 0; k < 7; ++k)
        for (int x = 0; x < 13; ++x) {
            std::uint8_t* p = expected.Bits() + static_cast<std::size_t>(k) * 52 + 4 * x;
            const int t = ThresholdBrightness(p[2], p[1], p[0]);
            p[0] = p[1] = p[2] = t >= static_cast<int>(reference.Random(256)) ? 255 : 0;
        }
    TRandomGenerator first, second;
    TBitmap a, b;
    RandomThreshold(picture, a, first);
    RandomThreshold(picture, b, second);
    EXPECT_EQ(Raster(expected), Raster(a));
    EXPECT_EQ(Raster(a), Raster(b)) << "a fresh generator gives the same pattern";
    RandomThreshold(picture, b, second);
    EXPECT_NE(Raster(a), Raster(b)) << "the generator moves on";
}

// ---- diffusion family -----------------------------------------------------------

// Error diffusion over a full buffer with spare columns and rows, as plainly as it can
// be written: the reference for the walk with any kernel and threshold.
TBitmap ReferenceDiffusion(const TBitmap& picture, const TDiffusionKernel& kernel,
                           const std::function<int(int x, int k)>& threshold) {
    TBitmap work = picture;
    const int w = work.Width(), h = work.Height();
    const int cols = w + 4;
    std::vector<int> cell(static_cast<std::size_t>(cols) * (h + 3), 0);
    auto at = [&](int k, int x) -> int& {
        return cell[static_cast<std::size_t>(k) * cols + x + 2];
    };
    auto pixel = [&](int k, int x) {
        return work.Bits() + static_cast<std::size_t>(k) * 4 * w + 4 * x;
    };
    for (int k = 0; k < h; ++k)
        for (int x = 0; x < w; ++x)
            at(k, x) = DotBrightness(pixel(k, x)[2], pixel(k, x)[1], pixel(k, x)[0]);
    for (int k = 0; k < h; ++k)
        for (int x = 0; x < w; ++x) {
            const int v = at(k, x);
            const int n = v >= threshold(x, k) ? 255 : 0;
            const int e = v - n;
            at(k, x) = n;
            for (const TDiffusionShare& s : kernel.shares) {
                if (x + s.dx < 0 || x + s.dx >= w) continue;  // lost
                at(k + s.dk, x + s.dx) += (s.weight * e) / kernel.divisor;
            }
        }
    for (int k = 0; k < h; ++k)
        for (int x = 0; x < w; ++x)
            pixel(k, x)[0] = pixel(k, x)[1] = pixel(k, x)[2] = static_cast<std::uint8_t>(at(k, x));
    return work;
}

struct Size {
    int w, h;
};
const Size kSizes[] = {{1, 1}, {1, 8}, {8, 1}, {2, 3}, {5, 5}, {37, 23}};

TEST(DiffusionWalkTest, FloydSteinbergAt128IsTheDotConversion) {
    unsigned seed = 40;
    for (Size s : kSizes) {
        const TBitmap picture = Noise(s.w, s.h, seed++);
        TBitmap walked;
        DiffusionWalk(picture, walked, FloydSteinbergKernel(),
                      [](int, std::span<int> t) { std::fill(t.begin(), t.end(), 128); });
        EXPECT_EQ(Raster(Filtered(DitherToDots, picture)), Raster(walked)) << s.w << " x " << s.h;
    }
}

TEST(DiffusionWalkTest, TheExtraKernelsMatchTheFullBufferDescription) {
    unsigned seed = 60;
    for (TDotKernel kind : {TDotKernel::Atkinson, TDotKernel::JarvisJudiceNinke, TDotKernel::Stucki,
                            TDotKernel::Sierra})
        for (Size s : kSizes) {
            const TBitmap picture = Noise(s.w, s.h, seed++);
            TBitmap work;
            KernelDots(picture, work, kind);
            EXPECT_EQ(
                Raster(ReferenceDiffusion(picture, DotKernel(kind), [](int, int) { return 128; })),
                Raster(work))
                << static_cast<int>(kind) << " on " << s.w << " x " << s.h;
        }
}

TEST(DiffusionWalkTest, RandomAndOrderedThresholds) {
    unsigned seed = 80;
    for (Size s : kSizes) {
        const TBitmap picture = Noise(s.w, s.h, seed++);
        TRandomGenerator reference, random;
        TBitmap work;
        RandomDiffusion(picture, work, random);
        EXPECT_EQ(Raster(ReferenceDiffusion(
                      picture, FloydSteinbergKernel(),
                      [&](int, int) { return static_cast<int>(reference.Random(256)); })),
                  Raster(work))
            << "random on " << s.w << " x " << s.h;
        OrderedDiffusion(picture, work);
        EXPECT_EQ(Raster(ReferenceDiffusion(
                      picture, FloydSteinbergKernel(),
                      [](int x, int k) { return kCrossTable4[x % 4 + 4 * (k % 4)]; })),
                  Raster(work))
            << "T4 on " << s.w << " x " << s.h;
    }
}

TEST(DiffusionWalkTest, CrossFourLeavesAnAppliedDotPictureUnchanged) {
    const TBitmap dots = Filtered(DitherToDots, Noise(30, 20, 5));
    TBitmap work;
    OrderedDiffusion(dots, work);
    EXPECT_EQ(Raster(dots), Raster(work));
}

// ---- scatter -----------------------------------------------------------------------

// Every pixel a colour of its own: red x, green y, blue 7.
TBitmap Coordinates24(int w, int h) {
    TBitmap picture(w, h, TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = picture.ScanLine(y) + 3 * x;
            p[0] = 7;
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x);
        }
    return picture;
}

TEST(ScatterPixelsTest, MovesColoursByLessThanTheRangeAndFillsTheRestWithWhite) {
    for (int range : {2, 5}) {
        TRandomGenerator random;
        random.SetFixedSeed(99u);
        TBitmap picture = Coordinates24(40, 30);
        ScatterPixels(picture, range, range, clWhite, random);
        int white = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
                if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
                    ++white;
                    continue;
                }
                ASSERT_EQ(7, p[0]);
                EXPECT_LE(std::abs(p[2] - x), range - 1) << "x at " << x << ", " << y;
                EXPECT_LE(std::abs(p[1] - y), range - 1) << "y at " << x << ", " << y;
            }
        EXPECT_GT(white, 0) << "range " << range;
        EXPECT_LT(white, 40 * 30 / 2) << "range " << range;
    }
}

TEST(ScatterPixelsTest, ReseedsEveryTimeAndIsReproducibleWithAFixedSeed) {
    TRandomGenerator one, two;
    one.SetFixedSeed(5u);
    two.SetFixedSeed(5u);
    two.Random(100);  // a different state before: the reseed wipes it out
    TBitmap a = Coordinates24(20, 20), b = Coordinates24(20, 20);
    ScatterPixels(a, 2, 2, clWhite, one);
    ScatterPixels(b, 2, 2, clWhite, two);
    EXPECT_EQ(Raster(a), Raster(b));
    // Two draws per jitter, two jitters per pixel.
    TRandomGenerator count;
    count.SetState(5u);
    for (int i = 0; i < 4 * 400; ++i) count.Random(2);
    EXPECT_EQ(count.State(), one.State());
}

// ---- mosaic --------------------------------------------------------------------

TEST(MosaicTest, OnePixelWideGivesOneCellColumn) {
    TBitmap picture(1, 14, TPixelFormat::pf24bit);
    for (int y = 0; y < 14; ++y) picture.ScanLine(y)[0] = static_cast<std::uint8_t>(10 * y);
    Mosaic(picture, 6, 6);
    // Cells rows 0..6 (mean of 0..60: 30), 6..12 (the painted 30 and 70..120: 85),
    // 12..13 (the painted 85 and 130: 107).
    std::vector<int> blue;
    for (int y = 0; y < 14; ++y) blue.push_back(picture.ScanLine(y)[0]);
    EXPECT_THAT(blue,
                ::testing::ElementsAre(30, 30, 30, 30, 30, 30, 85, 85, 85, 85, 85, 85, 107, 107));
}

TEST(MosaicTest, SevenBySevenGivesTwoByTwoCellsTheSecondOnePixelWide) {
    std::vector<std::vector<int>> rows(7, std::vector<int>(7));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) rows[y][x] = 4 * x + 30 * y;
    TBitmap picture = GreyRows(rows);
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    Mosaic(picture, 6, 6);
    // Four cells: (0, 0) spans columns and rows 0..6, the whole picture, and paints it
    // with its mean 12 + 90 = 102; the cells of column 6, of row 6 and of the corner
    // pixel then average what it painted.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(102, picture.ScanLine(y)[3 * x]);
}

// ---- edges ---------------------------------------------------------------------

TEST(MarkEdgesTest, AnswerOfTheInputBox) {
    EXPECT_EQ(255, EdgeLevelFromAnswer(""));
    EXPECT_EQ(44, EdgeLevelFromAnswer("300"));
    EXPECT_EQ(0, EdgeLevelFromAnswer("256"));
    EXPECT_EQ(255, EdgeLevelFromAnswer("-1"));
    EXPECT_EQ(16, EdgeLevelFromAnswer("$10"));
    EXPECT_EQ(std::nullopt, EdgeLevelFromAnswer("grey"));
    EXPECT_EQ(std::nullopt, EdgeLevelFromAnswer("12.5"));
    EXPECT_EQ(std::nullopt, EdgeLevelFromAnswer(" "));
}

TEST(MarkEdgesTest, AFlatPictureHasNoEdges) {
    TBitmap picture(9, 6, TPixelFormat::pf24bit);
    for (std::size_t i = 0; i < picture.ImageSize(); ++i) picture.Bits()[i] = 90;
    const std::vector<std::uint8_t> before = Raster(picture);
    MarkEdges(picture, 0);
    EXPECT_EQ(before, Raster(picture));
}

TEST(MarkEdgesTest, MarksTheSideOfTheBoundaryAwayFromTheFirstColour) {
    // Black left half, white right half, 6 x 4. The first boundary met is in row 0
    // between x = 2 (black) and 3 (white): first = white, (2, 0) marked. Every later
    // across boundary has a[x] black, not first: (2, y) marked. No down boundaries.
    std::vector<std::vector<int>> rows(4, std::vector<int>{0, 0, 0, 255, 255, 255});
    TBitmap picture = GreyRows(rows);
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    MarkEdges(picture, 44);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const int expected = x == 2 && y < 3 ? 44 : rows[y][x];
            EXPECT_EQ(expected, picture.ScanLine(y)[3 * x]) << x << ", " << y;
        }
}

TEST(MarkEdgesTest, APictureOnePixelWideStaysInsideItsRows) {
    // Column 0 changes between rows 1 and 2 (first = row 2's colour, (0, 1) marked) and
    // between rows 2 and 3 (a[0] is first: (0, 3) marked). There is no pixel to the
    // right to compare with or to mark, so the padding byte of each row stays.
    TBitmap picture(1, 4, TPixelFormat::pf24bit);
    for (int y = 0; y < 4; ++y) {
        std::uint8_t* p = picture.ScanLine(y);
        p[0] = p[1] = p[2] = y == 2 ? 0 : 128;
        p[3] = 77;
    }
    MarkEdges(picture, 200);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ((y == 1 || y == 3) ? 200 : y == 2 ? 0 : 128, picture.ScanLine(y)[0]) << y;
        EXPECT_EQ(77, picture.ScanLine(y)[3]) << y;
    }
}

// ---- the rest ------------------------------------------------------------------

TEST(DotPictureTest, StrongContrastAboutTheMiddleThenHardSharpening) {
    // 129 -> 128 + 26.5 = 154, 127 -> 102, flat pictures are unchanged by the kernel.
    TBitmap light = Grey(5, 5, 129), dark = Grey(5, 5, 127);
    PrepareDotPicture(light);
    PrepareDotPicture(dark);
    EXPECT_EQ(TPixelFormat::pf32bit, light.PixelFormat());
    EXPECT_EQ(154, light.Bits()[0]);
    EXPECT_EQ(102, dark.Bits()[0]);
}

TEST(GammaTest, LiftsMidTonesKeepsEndsAndTheFourthByte) {
    TBitmap picture = GreyRows({{0, 64, 128, 255}});
    picture.Bits()[3] = 9;
    AdjustGamma(picture, 2);  // 255 sqrt(64 / 255) = 127.75, 255 sqrt(128 / 255) = 180.7
    EXPECT_THAT(BlueRows(picture),
                ::testing::ElementsAre(::testing::ElementsAre(0, 128, 181, 255)));
    EXPECT_EQ(9, picture.Bits()[3]);
    const TBitmap noise = Noise(10, 10, 1);
    TBitmap same = noise;
    AdjustGamma(same, 1);
    EXPECT_EQ(Raster(noise), Raster(same));
}

}  // namespace
}  // namespace pyrolux

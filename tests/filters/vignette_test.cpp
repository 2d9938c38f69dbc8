// The vignette: the mask ramp, the shapes at the edges of the picture, the fast mask and
// blur against the plain painting and the pixel-by-pixel blur, the scratch pictures.
#include "filters/vignette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pictures.h"

namespace pyrolux {
namespace {

using testing_pictures::Grey;
using testing_pictures::Noise;
using testing_pictures::Raster;

// One input for the mask helpers and tests. The cases are brace-initialised by position, so the
// order of the fields must stay as it is.
struct MaskCase {
    int width, height, band;
    bool rectangular;
    int radius;
};

// Labels a failed case so it can be rebuilt by hand: {60, 40, 8, true, 1} reads "60x40 B=8 rect
// r=1".
std::string Describe(const MaskCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) +
           " B=" + std::to_string(c.band) + (c.rectangular ? " rect r=" : " ellipse r=") +
           std::to_string(c.radius);
}

// The frame shape that ApplyVignette makes, taken from a run's shape list.
const TBoundingRectangle& FrameShape(TVignetteState& state, const MaskCase& c) {
    // The finished picture is thrown away; the run is made for the shape list that it leaves in
    // the state.
    TBitmap picture = Grey(c.width, c.height, 100), work;
    ApplyVignette(picture, c.band, {c.rectangular, c.radius}, state, work);
    // The reference points into the state's list, and the next ApplyVignette on the same state
    // replaces that list, so use it before then. A first shape of another type makes the cast
    // throw std::bad_cast.
    return dynamic_cast<const TBoundingRectangle&>(state.Shapes().Items(0));
}

// The mask before the blur, painted shape over shape: the red bytes by rows.
std::vector<std::uint8_t> PaintedMask(TVignetteState& state, const MaskCase& c) {
    // Called only for its side effect: it fills state.Shapes() for this case, which the painting
    // below reads.
    FrameShape(state, c);
    TBitmap mask(c.width, c.height, TPixelFormat::pf24bit);
    PaintVignetteShapes(mask, state.Shapes(), c.band);
    std::vector<std::uint8_t> red;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // A 24-bit pixel is three bytes in the order blue, green, red, so p[2] is the red one.
            // The mask can stand for one byte per pixel only if all three agree.
            const std::uint8_t* p = mask.ScanLine(y) + 3 * x;
            EXPECT_TRUE(p[0] == p[2] && p[1] == p[2]) << "grey mask";
            red.push_back(p[2]);
        }
    return red;
}

std::vector<std::uint8_t> FastMask(TVignetteState& state, const MaskCase& c, int threads = 1) {
    const TBoundingRectangle& shape = FrameShape(state, c);
    // The filler 77 is neither black nor white, so a background or inner pixel that
    // BuildVignetteMask fails to write shows up as a difference.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(c.width) * c.height, 77);
    BuildVignetteMask(mask.data(), c.width, c.height, shape, c.rectangular, c.band, threads);
    return mask;
}

// Pictures by their pixel bytes, row by row, without the row padding.
std::vector<std::uint8_t> PixelBytes(const TBitmap& b) {
    // Counts whole bytes per pixel, so it suits formats of 8 bits and more. The callers pass the
    // 24-bit scratch pictures.
    const int bytes = b.BitsPerPixel() / 8;
    std::vector<std::uint8_t> out;
    for (int y = 0; y < b.Height(); ++y)
        out.insert(out.end(), b.ScanLine(y), b.ScanLine(y) + bytes * b.Width());
    return out;
}

// Crosses small sizes with bands chosen around the points where the frame's corners meet or pass
// each other. For 40x31, band 20 puts left and right both at 20, band 21 puts left at 21 and right
// at 19, and band 43 lies beyond the picture. Narrow sizes repeat some bands, which does no harm.
std::vector<MaskCase> ManyShapes() {
    std::vector<MaskCase> cases;
    const std::vector<std::pair<int, int>> sizes = {{1, 1},   {2, 2},   {3, 5},  {7, 4},
                                                    {17, 13}, {40, 31}, {64, 9}, {23, 48}};
    for (const auto& [w, h] : sizes)
        for (const int band : {1, 2, 3, 5, w / 2, w / 2 + 1, h / 2 + 2, w + 3})
            for (const bool rectangular : {true, false})
                for (const int radius : {1, 6, 50, 1000}) {
                    // The ellipse is tried with one radius only; the four radii matter for the
                    // rounded rectangle.
                    if (!rectangular && radius != 50) continue;
                    // A width of 1 makes w / 2 zero. That case is dropped here, and band 0 has its
                    // own check in the last test.
                    if (band >= 1) cases.push_back({w, h, band, rectangular, radius});
                }
    return cases;
}

// The grey is 255 * n / band, rounded: 3 of 8 is 95.625 and gives 96, 5 of 8 is 159.375 and gives
// 159. The half cases 4 of 8, 1 of 2 and 125 of 250 are all 127.5 and must give 128, where
// truncation would give 127.
TEST(Vignette, GreyOfShapeNRoundsHalvesUpward) {
    struct Case {
        int n, band, grey;
    };
    for (const Case c : {Case{1, 8, 32}, Case{2, 8, 64}, Case{3, 8, 96}, Case{4, 8, 128},
                         Case{5, 8, 159}, Case{7, 8, 223}, Case{8, 8, 255}, Case{1, 2, 128},
                         Case{1, 1, 255}, Case{1, 250, 1}, Case{2, 250, 2}, Case{125, 250, 128}})
        EXPECT_EQ(VignetteGrey(c.n, c.band), c.grey) << c.n << " of " << c.band;
}

TEST(Vignette, MaskAlongARowFollowsTheLinearRampBeforeTheBlur) {
    TVignetteState state;
    const MaskCase c{60, 40, 8, true, 1};
    const std::vector<std::uint8_t> mask = FastMask(state, c);
    // Entry x is the grey of shape x in a band of 8, so column 0 stays black and column 8 is the
    // first to reach 255.
    const std::vector<int> ramp = {0, 32, 64, 96, 128, 159, 191, 223, 255, 255};
    // Row 20 of 40 is farther than the band of 8 from the top and bottom, so only the left and
    // right edges shape it.
    const std::uint8_t* row = mask.data() + 20 * c.width;
    for (int x = 0; x < static_cast<int>(ramp.size()); ++x) {
        EXPECT_EQ(row[x], ramp[static_cast<std::size_t>(x)]) << "x " << x;
        EXPECT_EQ(row[c.width - 1 - x], ramp[static_cast<std::size_t>(x)])
            << "from the right " << x;
    }
    EXPECT_EQ(PaintedMask(state, c), mask);
}

TEST(Vignette, FastMaskEqualsThePaintedShapesOnManyShapesAndSizes) {
    TVignetteState state;
    for (const MaskCase& c : ManyShapes()) {
        // Painted once per case and used as the reference for both thread counts. The 1x1 and 2x2
        // pictures have fewer rows than the three threads.
        const std::vector<std::uint8_t> painted = PaintedMask(state, c);
        EXPECT_EQ(FastMask(state, c), painted) << Describe(c);
        EXPECT_EQ(FastMask(state, c, 3), painted) << Describe(c) << " on 3 threads";
    }
}

TEST(Vignette, BandOfOneLeavesOnlyTheOuterFrameBlack) {
    TVignetteState state;
    // With a band of 1 the first shape is also the last, and 1 of 1 gives 255, so the mask has no
    // grey steps before the blur.
    const MaskCase c{60, 40, 1, true, 1};
    const std::vector<std::uint8_t> mask = FastMask(state, c);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1;
            EXPECT_EQ(mask[static_cast<std::size_t>(y * c.width + x)], edge ? 0 : 255)
                << x << "," << y;
        }
    // The result on a black picture: a white edge, a short blend, then the picture. The
    // blur truncates and passes on what it already lowered, so the inside of the mask
    // settles at 254, which leaves the picture lighter by one level.
    TBitmap picture = Grey(c.width, c.height, 0), work;
    ApplyVignette(picture, 1, {true, 1}, state, work);
    // The work picture has 4 bytes per pixel, so column x starts at 4 * x. Row 20 is in the middle
    // of the height, away from the top and bottom edges.
    const std::uint8_t* row = work.ScanLine(20);
    EXPECT_EQ(row[0], 255);
    EXPECT_EQ(work.ScanLine(0)[4 * 30], 255);
    // Column 1 is white in the unblurred mask, so a value above 50 here comes from the blur
    // carrying the black edge inward. The bounds are loose on purpose of showing a blend, not an
    // exact level.
    EXPECT_GT(row[4 * 1], 50);
    EXPECT_LT(row[4 * 1], 255);
    EXPECT_EQ(row[4 * 30], 1);
}

TEST(Vignette, EllipseWhitensTheCornersThatTheRectangleKeeps) {
    TVignetteState state;
    // On a black picture each result byte shows how much white was blended in: 255 is pure white,
    // 0 the untouched picture.
    TBitmap picture = Grey(80, 60, 0), rectangle, ellipse;
    ApplyVignette(picture, 6, {true, 1}, state, rectangle);
    ApplyVignette(picture, 6, {false, 1}, state, ellipse);
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{4, 4}, {75, 4}, {4, 55}, {75, 55}}) {
        // The four points mirror each other: 75 is 80 - 1 - 4 and 55 is 60 - 1 - 4.
        EXPECT_EQ(ellipse.ScanLine(y)[4 * x], 255) << x << "," << y;
        EXPECT_LT(rectangle.ScanLine(y)[4 * x], 255) << x << "," << y;
    }
    EXPECT_LE(ellipse.ScanLine(30)[4 * 40], 1);  // the middle keeps the picture
}

TEST(Vignette, CornerRadiusLargerThanTheShapeMakesTheEllipse) {
    TVignetteState state;
    const MaskCase rounded{50, 30, 5, true, 1000}, ellipse{50, 30, 5, false, 1000};
    EXPECT_EQ(FastMask(state, rounded), FastMask(state, ellipse));
    // Together with the line above, this ties the fast rounded mask, the fast ellipse and the
    // painted rounded shape to one result.
    EXPECT_EQ(PaintedMask(state, rounded), FastMask(state, ellipse));
}

TEST(Vignette, BandOfHalfTheWidthOrMoreStaysInsideThePictures) {
    TVignetteState state;
    // Corners that meet in x: the shapes do not grow horizontally, so they have no
    // width, nothing is painted and the picture turns white.
    TBitmap picture = Noise(20, 30, 5), work;
    ApplyVignette(picture, 10, {true, 50}, state, work);
    const auto& shape = dynamic_cast<const TBoundingRectangle&>(state.Shapes().Items(0));
    // The left corner is at the band, 10, and the right one at 20 - 10, also 10. Shape 9 still has
    // both there, so its width is zero.
    EXPECT_EQ(shape.DrawBounds(9).Left, 10);
    EXPECT_EQ(shape.DrawBounds(9).Right, 10);
    EXPECT_DOUBLE_EQ(testing_pictures::WhiteShare(work), 1.0);
    // Crossed corners are reordered and then grow as usual; the result matches the
    // plain painting (the sanitizer build checks the reads).
    for (const int band : {11, 15, 16, 29, 40, 250})
        for (const bool rectangular : {true, false}) {
            // On this 20x30 picture band 11 crosses in x only (11 against 9), 15 also meets in y
            // (15 against 15), 16 crosses both ways, and 250 puts the far corner at -230, -220.
            TBitmap fast, plain;
            ApplyVignette(picture, band, {rectangular, 50}, state, fast);
            ApplyVignettePlain(picture, band, {rectangular, 50}, state, plain);
            EXPECT_EQ(Raster(fast), Raster(plain)) << band;
        }
}

// The blur on one-byte rows against the pixel-by-pixel blur of a 24-bit mask, on
// random bytes (so every pixel's chain to its left neighbour and the row above counts),
// alone and on several threads, on rows of one chunk and of many.
TEST(Vignette, WavefrontBlurEqualsThePixelByPixelBlur) {
    // The fixed seed makes a failure repeatable. The distribution is over int because the standard
    // does not allow it over byte types.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    struct Case {
        int width, height, threads;
    };
    // The list includes more threads than rows (3x3 on 4), a single pixel, and 1000x31 on both 8
    // threads and 1.
    for (const Case c : {Case{1, 1, 1}, Case{2, 7, 2}, Case{3, 3, 4}, Case{9, 4, 3},
                         Case{33, 17, 1}, Case{33, 17, 2}, Case{130, 61, 5}, Case{257, 90, 8},
                         Case{300, 203, 8}, Case{700, 45, 3}, Case{1000, 31, 8}, Case{1000, 31, 1}})
        for (int round = 0; round < 3; ++round) {
            std::vector<std::uint8_t> plane(static_cast<std::size_t>(c.width) * c.height);
            for (std::uint8_t& v : plane) v = static_cast<std::uint8_t>(byte(random));
            TBitmap mask(c.width, c.height, TPixelFormat::pf24bit);
            // The same random byte goes into all three channels, so any one channel of the blurred
            // mask can be compared with the plane. The copy must come before the blurs, since both
            // work in place.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    for (int k = 0; k < 3; ++k)
                        mask.ScanLine(y)[3 * x + k] =
                            plane[static_cast<std::size_t>(y * c.width + x)];
            BlurVignetteMaskPlain(mask);
            BlurVignetteMask(plane.data(), c.width, c.height, c.threads);
            std::vector<std::uint8_t> expected;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) expected.push_back(mask.ScanLine(y)[3 * x]);
            ASSERT_EQ(plane, expected)
                << c.width << "x" << c.height << " on " << c.threads << " threads";
        }
}

// The whole vignette, fast against plain, with the scratch pictures.
TEST(Vignette, ApplyEqualsThePlainStepsByteForByte) {
    // Each side needs its own state: the scratch pictures are compared after both runs, and a
    // shared state would be compared with itself. Both states live through all sizes, so leftovers
    // from an earlier case would show.
    TVignetteState fast, plain;
    unsigned seed = 1;
    for (const MaskCase& c : ManyShapes()) {
        const TBitmap picture = Noise(c.width, c.height, ++seed);
        TBitmap fastWork, plainWork;
        ApplyVignette(picture, c.band, {c.rectangular, c.radius}, fast, fastWork);
        ApplyVignettePlain(picture, c.band, {c.rectangular, c.radius}, plain, plainWork);
        ASSERT_EQ(fastWork.PixelFormat(), TPixelFormat::pf32bit);
        EXPECT_EQ(Raster(fastWork), Raster(plainWork)) << Describe(c);
        EXPECT_EQ(PixelBytes(fast.Mask()), PixelBytes(plain.Mask())) << Describe(c);
        EXPECT_EQ(PixelBytes(fast.White()), PixelBytes(plain.White())) << Describe(c);
        EXPECT_EQ(PixelBytes(fast.Result()), PixelBytes(plain.Result())) << Describe(c);
        EXPECT_EQ(PixelBytes(fast.Copy24()), PixelBytes(plain.Copy24())) << Describe(c);
    }
}

TEST(Vignette, ApplyOnManyThreadsEqualsThePlainSteps) {
    TVignetteState fast, plain;
    // Set on the fast state only; the plain one keeps its defaults and serves as the reference.
    fast.Threads = 6;
    fast.BlurThreads = 0;
    const TBitmap picture = Noise(301, 157, 3);
    for (const MaskCase c : {MaskCase{301, 157, 40, true, 50}, MaskCase{301, 157, 73, false, 1},
                             MaskCase{301, 157, 7, true, 1000}}) {
        TBitmap fastWork, plainWork;
        ApplyVignette(picture, c.band, {c.rectangular, c.radius}, fast, fastWork);
        ApplyVignettePlain(picture, c.band, {c.rectangular, c.radius}, plain, plainWork);
        EXPECT_EQ(Raster(fastWork), Raster(plainWork)) << Describe(c);
    }
}

TEST(Vignette, FrameShapeIsOneSelectedShapeFromBandToSizeMinusBand) {
    TVignetteState state;
    TBitmap picture = Grey(50, 40, 9), work;
    // This first run differs in band, shape and radius, so anything kept from it would show in the
    // checks below.
    ApplyVignette(picture, 7, {false, 33}, state, work);
    ApplyVignette(picture, 8, {true, 44}, state, work);
    ASSERT_EQ(state.Shapes().Count(), 1);  // the previous list is discarded
    const auto& shape = dynamic_cast<const TRoundRectangleNode&>(state.Shapes().Items(0));
    EXPECT_EQ(shape.TopLeft, (TPoint{8, 8}));
    // The far corner is the size minus the band: 50 - 8 = 42 and 40 - 8 = 32.
    EXPECT_EQ(shape.BottomRight, (TPoint{42, 32}));
    EXPECT_EQ(shape.CornerRadius, 44);
    EXPECT_EQ(shape.Step, 1);
    EXPECT_EQ(state.Shapes().SelectedIndex, 0);
    EXPECT_EQ(state.Shapes().SelectedCount(), 1);
}

TEST(Vignette, ScratchPicturesAreReusedWhileThePictureSizeStays) {
    TBitmap s1, s2, s3, s4;
    // The state works on these four pictures instead of its own, which lets the test watch their
    // buffers. They are declared first so that they outlive it.
    TVignetteState state(s1, s2, s3, s4);
    const TBitmap picture = Noise(40, 30, 8);
    TBitmap work;
    ApplyVignette(picture, 5, {true, 50}, state, work);
    // Unchanged addresses after the second run mean that the pixel buffers were kept, although
    // band and shape differ.
    const std::vector<const std::uint8_t*> rasters = {s1.Bits(), s2.Bits(), s3.Bits(), s4.Bits(),
                                                      work.Bits()};
    ApplyVignette(picture, 9, {false, 50}, state, work);
    EXPECT_EQ(
        (std::vector<const std::uint8_t*>{s1.Bits(), s2.Bits(), s3.Bits(), s4.Bits(), work.Bits()}),
        rasters);
    for (const TBitmap* s : {&s1, &s2, &s3, &s4}) {
        EXPECT_EQ(s->PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_EQ(s->Width(), 40);
    }
    // A new size resizes them, and the result is the one of a fresh state.
    const TBitmap other = Noise(25, 33, 9);
    // The expected picture comes from the plain steps on an unused state, so it cannot inherit
    // anything from the 40x30 runs.
    TVignetteState fresh;
    TBitmap expected;
    ApplyVignette(other, 4, {false, 50}, state, work);
    ApplyVignettePlain(other, 4, {false, 50}, fresh, expected);
    EXPECT_EQ(Raster(work), Raster(expected));
    EXPECT_EQ(s3.Height(), 33);
}

TEST(Vignette, ReadsPicturesOfOtherFormatsAndItsOwnWorkPicture) {
    TVignetteState state;
    const TBitmap picture = Noise(31, 22, 4);
    TBitmap expected;
    ApplyVignette(picture, 6, {true, 9}, state, expected);
    TBitmap picture24 = picture, inPlace = picture, work;
    picture24.SetPixelFormat(TPixelFormat::pf24bit);
    ApplyVignette(picture24, 6, {true, 9}, state, work);
    EXPECT_EQ(Raster(work), Raster(expected));
    // Source and target are the same object here, so the result is right only if the pixels are
    // read before they are overwritten.
    ApplyVignette(inPlace, 6, {true, 9}, state, inPlace);
    EXPECT_EQ(Raster(inPlace), Raster(expected));
    TBitmap picture8 = picture, work8;
    picture8.SetPixelFormat(TPixelFormat::pf8bit);
    ApplyVignette(picture8, 6, {true, 9}, state, work8);
    TBitmap plain8;
    // Going to 8 bits may change the colours, so the reference is the plain result of the same
    // 8-bit picture, not the one above.
    ApplyVignettePlain(picture8, 6, {true, 9}, state, plain8);
    EXPECT_EQ(Raster(work8), Raster(plain8));
}

TEST(Vignette, EmptyPictureAndNoBand) {
    TVignetteState state;
    // The work picture starts with 3x3 pixels, so finding it empty proves that the call cleared
    // it.
    TBitmap empty, work = Grey(3, 3, 1);
    ApplyVignette(empty, 40, {true, 50}, state, work);
    EXPECT_TRUE(work.Empty());
    const TBitmap picture = Noise(9, 8, 2);
    // A band of 0 gives a wholly white picture, not an unchanged one; callers that want no
    // vignette must not rely on it.
    ApplyVignette(picture, 0, {true, 50}, state, work);
    EXPECT_DOUBLE_EQ(testing_pictures::WhiteShare(work), 1.0);
}

}  // namespace
}  // namespace pyrolux

// pyrolux-gcode's picture steps as a user runs them: each sequence of options gives,
// byte for byte, what the same window commands give through the library routines.

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/random.h"
#include "filters/adjust_brightness.h"
#include "filters/adjust_contrast.h"
#include "filters/dither.h"
#include "filters/dot_correction.h"
#include "filters/dot_picture.h"
#include "filters/gamma.h"
#include "filters/kernel_dots.h"
#include "filters/mark_edges.h"
#include "filters/mosaic.h"
#include "filters/ordered_diffusion.h"
#include "filters/ordered_threshold.h"
#include "filters/random_diffusion.h"
#include "filters/random_threshold.h"
#include "filters/scatter.h"
#include "filters/sharpen.h"
#include "filters/threshold.h"
#include "filters/to_grey.h"
#include "image/bitmap.h"
#include "image/bmp.h"
#include "image/geometry.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::ReadFile;
using testing::TempFolder;

const std::filesystem::path kProgram = std::filesystem::path(PYROLUX_BIN_DIR) / "pyrolux-gcode";

using Outcome = testing::ProgramOutcome;

// Gives each test a source picture in memory and the same picture saved as a file, so that the
// program's result can be compared with library calls made on the copy in memory.
class PictureSteps : public ::testing::Test {
protected:
    // The fixed seed makes the noise the same on every run. The sum reaches past both ends of a
    // byte, from -80 at the first pixel's third channel to 363 at the last pixel's first, so the
    // clamp leaves some pure 0 and 255 values among the greys.
    PictureSteps() {
        // A photo-like picture: noise over a gradient, the fourth byte 0 as after loading.
        std::mt19937 random(3);
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x) {
                std::uint8_t* p = source.ScanLine(y) + 4 * x;
                for (int ch = 0; ch < 3; ++ch)
                    p[ch] = static_cast<std::uint8_t>(std::clamp(
                        6 * x + 4 * y - 40 * ch + static_cast<int>(random() % 60), 0, 255));
                p[3] = 0;
            }
        SaveBmpFile(source, picture);
    }

    // Puts the picture in front, so a test passes options only, and returns once the program has
    // ended and its two output files can be read.
    Outcome Run(std::vector<std::string> args) {
        args.insert(args.begin(), picture.string());
        const auto out = logs / "out", err = logs / "err";
        return testing::WaitForProgram(testing::StartProgram(kProgram, args, out, err), out, err);
    }

    // The output files have a folder of their own, so that listing the work folder shows just the
    // pictures.
    TempFolder logs;
    TempFolder work;
    // The sides differ, so a quarter turn that was left out shows in the width.
    TBitmap source{37, 23, TPixelFormat::pf32bit};
    // Built from work, which must therefore stay declared above it.
    const std::filesystem::path picture = work / "photo.bmp";
    const std::filesystem::path saved = work / "prepared.bmp";
};

// Takes the whole raster, the fourth byte of each pixel included, so a step that leaves a
// different value there fails the comparison too.
std::vector<std::uint8_t> Raster(const TBitmap& bitmap) {
    return {bitmap.Bits(), bitmap.Bits() + bitmap.ImageSize()};
}

// The window's commands at 24 bits, followed by Apply.
void At24(TBitmap& p, const std::function<void(TBitmap&)>& work) {
    p.SetPixelFormat(TPixelFormat::pf24bit);
    work(p);
    p.SetPixelFormat(TPixelFormat::pf32bit);
}

// Runs the program once for each option list and repeats its steps on a copy of the source with
// direct library calls. The order of the calls in an expected lambda is the order the program must
// keep, which is not always the order of the options.
TEST_F(PictureSteps, SequencesGiveWhatTheLibraryRoutinesGive) {
    using Steps = std::function<void(TBitmap&, TRandomGenerator&)>;
    struct Case {
        std::vector<std::string> args;
        Steps expected;
    };
    // The returned lambda holds its own copy of the correction, because the argument is gone by
    // the time the lambda runs.
    auto correct = [](TToneCorrection c) {
        return [c](TBitmap& p) {
            At24(p, [&](TBitmap& q) {
                AdjustBrightness(q, c.brightness);
                AdjustContrast(q, c.contrast, false);
                Sharpen(q, c.sharpness);
            });
        };
    };
    // Some options do not map to the routine of the same name or number: cross1 to cross3 stand
    // for the patterns Cross2 to Cross4, and cross4 for OrderedDiffusion. An edge level is cut to
    // a byte, so 300 is expected as 300 - 256 = 44, and an empty value as 255.
    const Case cases[] = {
        {{}, [](TBitmap&, TRandomGenerator&) {}},
        {{"--correct", "40,-30,20"},
         [&](TBitmap& p, TRandomGenerator&) {
             correct({40, -30, 20})(p);
         }},
        {{"--correct=-200,100,-100", "--filter", "dots"},
         [&](TBitmap& p, TRandomGenerator&) {
             // Brightness -200 and contrast 100 are the last values their ranges allow.
             correct({-200, 100, -100})(p);
             DitherToDots(p, p);
         }},
        {{"--filter", "dull"}, [](TBitmap& p, TRandomGenerator& r) { RandomThreshold(p, p, r); }},
        // --filter is the last step wherever it stands.
        {{"--filter", "spread", "--mosaic"},
         [](TBitmap& p, TRandomGenerator& r) {
             At24(p, [](TBitmap& q) { Mosaic(q, 6, 6); });
             RandomDiffusion(p, p, r);
         }},
        {{"--scatter", "weak", "--seed", "77", "--scatter", "glass", "--filter", "dull"},
         [](TBitmap& p, TRandomGenerator& r) {
             // The seed holds for the whole run, although --seed stands after the first --scatter.
             // Both scatters and the filter then draw from the one generator, so an extra or
             // missing draw in one step changes all that follow.
             r.SetFixedSeed(77u);
             At24(p, [&](TBitmap& q) { ScatterPixels(q, 2, 2, clWhite, r); });
             At24(p, [&](TBitmap& q) { ScatterPixels(q, 5, 5, clWhite, r); });
             RandomThreshold(p, p, r);
         }},
        {{"--edges", "300"},
         [](TBitmap& p, TRandomGenerator&) { At24(p, [](TBitmap& q) { MarkEdges(q, 44); }); }},
        {{"--edges="},
         [](TBitmap& p, TRandomGenerator&) { At24(p, [](TBitmap& q) { MarkEdges(q, 255); }); }},
        {{"--mirror", "h", "--rotate", "-90", "--invert", "--mirror", "v"},
         [](TBitmap& p, TRandomGenerator&) {
             At24(p, [](TBitmap& q) { MirrorBitmap(q, TMirrorDirection::LeftRight); });
             // A turn of -90 degrees is expected as -90 + 360 = 270.
             At24(p, [](TBitmap& q) { RotateBitmap(q, clWhite, 270); });
             // Inverting works on the 32-bit picture directly, between two steps that go through
             // 24 bits.
             InvertBitmap(p);
             At24(p, [](TBitmap& q) { MirrorBitmap(q, TMirrorDirection::TopBottom); });
         }},
        {{"--rotate", "30", "--rotate", "90"},
         [](TBitmap& p, TRandomGenerator&) {
             // The turns are made one after the other, each on the last one's result, and are not
             // added up to a single turn of 120 degrees.
             At24(p, [](TBitmap& q) { RotateBitmap(q, clWhite, 30); });
             At24(p, [](TBitmap& q) { RotateBitmap(q, clWhite, 90); });
         }},
        {{"--filter", "atkinson", "--gamma", "2.2"},
         [](TBitmap& p, TRandomGenerator&) {
             // The gamma comes before the dots although its option stands after --filter.
             AdjustGamma(p, 2.2);
             KernelDots(p, p, TDotKernel::Atkinson);
         }},
        {{"--filter", "bw"}, [](TBitmap& p, TRandomGenerator&) { BlackAndWhite(p, p); }},
        {{"--filter", "grey"},
         [](TBitmap& p, TRandomGenerator&) { At24(p, [](TBitmap& q) { ToGrey(q); }); }},
        {{"--filter", "cross1"},
         [](TBitmap& p, TRandomGenerator&) { OrderedThreshold(p, p, TCrossPattern::Cross2); }},
        {{"--filter", "cross2"},
         [](TBitmap& p, TRandomGenerator&) { OrderedThreshold(p, p, TCrossPattern::Cross3); }},
        {{"--filter", "cross3"},
         [](TBitmap& p, TRandomGenerator&) { OrderedThreshold(p, p, TCrossPattern::Cross4); }},
        {{"--filter", "cross4"}, [](TBitmap& p, TRandomGenerator&) { OrderedDiffusion(p, p); }},
        {{"--filter", "dot-picture"},
         [](TBitmap& p, TRandomGenerator&) {
             // dot-picture is the dots filter with a preparation step in front.
             PrepareDotPicture(p);
             DitherToDots(p, p);
         }},
        {{"--filter", "jjn"},
         [](TBitmap& p, TRandomGenerator&) { KernelDots(p, p, TDotKernel::JarvisJudiceNinke); }},
        {{"--filter", "stucki"},
         [](TBitmap& p, TRandomGenerator&) { KernelDots(p, p, TDotKernel::Stucki); }},
        {{"--filter", "sierra"},
         [](TBitmap& p, TRandomGenerator&) { KernelDots(p, p, TDotKernel::Sierra); }},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--save-picture", saved.string()});
        const Outcome o = Run(args);
        // Stops here on a failure, since the saved picture read below would be missing or left
        // from the case before.
        ASSERT_EQ(0, o.status) << line << o.err;
        // A run that only saves a picture prints nothing on either stream.
        EXPECT_EQ("", o.out + o.err) << line;
        TBitmap expected = source;
        // A new generator for each case matches a newly started program; one shared by the cases
        // would carry its state from one to the next.
        TRandomGenerator random;
        c.expected(expected, random);
        const TBitmap got = LoadBmpFile(saved);
        EXPECT_EQ(TPixelFormat::pf32bit, got.PixelFormat()) << line;
        // The raster alone cannot tell 37 x 23 from 23 x 37, as both hold 851 pixels.
        EXPECT_EQ(expected.Width(), got.Width()) << line;
        EXPECT_EQ(Raster(expected), Raster(got)) << line;
    }
    // Each case wrote over the same prepared.bmp, so two names are all that may be left.
    EXPECT_EQ((std::vector<std::string>{"photo.bmp", "prepared.bmp"}), work.Names())
        << "no G-code without -p";
}

TEST_F(PictureSteps, BadValuesAreRefusedNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The messages are matched as parts of the error text, so the lists of choices may be cut
    // short here. The trailing comma in 1,2,3, is not ignored, and --mosaic refuses a value
    // instead of dropping it.
    const Case cases[] = {
        {{"--correct", "1,2"}, "--correct needs three values"},
        {{"--correct", "1,2,3,"}, "--correct needs three values"},
        {{"--correct", "201,0,0"}, "--correct needs the brightness from -200 to 200"},
        {{"--correct", "0,-101,0"}, "--correct needs the contrast from -100 to 100"},
        {{"--correct", "0,0,x"}, "--correct: 'x' is not a valid integer value"},
        {{"--scatter", "strong"}, "--scatter must be weak or glass"},
        {{"--mosaic=6"}, "--mosaic takes no value"},
        {{"--edges", "grey"}, "--edges needs an integer grey level"},
        {{"--mirror", "d"}, "--mirror must be h"},
        {{"--rotate", "right"}, "--rotate: 'right' is not a valid floating point value"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--gamma", "6"}, "--gamma must be from 0.2 to 5"},
        {{"--filter", "blur"}, "--filter must be one of none, dots, bw"},
        {{"--save-picture", "out.png"}, "--save-picture must name a .bmp file"},
        {{"--edges"}, "--edges needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // A valid output completes the command line, so that the bad option is the one reason to
        // refuse it.
        args.insert(args.end(), {"--save-picture", saved.string()});
        // This case brings its own --save-picture; a second, valid one would blur which of the two
        // is judged.
        if (std::string(c.message).starts_with("--save-picture")) args.resize(c.args.size());
        // Here --edges must be the last word, with nothing after it.
        if (std::string(c.message) == "--edges needs a value") args = c.args;
        const Outcome o = Run(args);
        EXPECT_EQ(2, o.status) << c.message;
        EXPECT_NE(std::string::npos, o.err.find(c.message)) << o.err;
        EXPECT_EQ(1, std::count(o.err.begin(), o.err.end(), '\n')) << o.err;
    }
    // No refused command line got as far as saving.
    EXPECT_FALSE(std::filesystem::exists(saved));
}

// Runs the same random filter twice without a seed, then asks for an output that is the source
// picture itself.
TEST_F(PictureSteps, RandomFiltersRepeatAcrossRunsAndTheSavedPictureNeverReplacesTheSource) {
    ASSERT_EQ(0, Run({"--filter", "dull", "--save-picture", saved.string()}).status);
    // Read before the second run writes over the file.
    const std::string first = ReadFile(saved);
    ASSERT_EQ(0, Run({"--filter", "dull", "--save-picture", saved.string()}).status);
    EXPECT_EQ(first, ReadFile(saved)) << "the generator starts at 0 on every run";

    const std::string before = ReadFile(picture);
    const Outcome o = Run({"--filter", "dots", "--save-picture", picture.string()});
    // Status 1 and not 2: the command line is well formed, and the job is what fails.
    EXPECT_EQ(1, o.status);
    EXPECT_NE(std::string::npos, o.err.find("would replace the picture")) << o.err;
    EXPECT_EQ(before, ReadFile(picture));
}

// Looks for each word anywhere in the help, so its layout and order may change freely.
TEST_F(PictureSteps, HelpListsEveryStep) {
    const Outcome o = Run({"--help"});
    EXPECT_EQ(0, o.status);
    for (const char* word : {"--correct B,C,S",
                             "--scatter weak|glass",
                             "--mosaic",
                             "--edges G",
                             "--mirror h|v",
                             "--rotate A",
                             "--invert",
                             "--seed N",
                             "--gamma X",
                             "--filter F",
                             "--save-picture FILE.bmp",
                             "dull",
                             "spread",
                             "cross1",
                             "cross2",
                             "cross3",
                             "cross4",
                             "dot-picture",
                             "atkinson",
                             "jjn",
                             "stucki",
                             "sierra",
                             "grey"})
        EXPECT_NE(std::string::npos, o.out.find(word)) << word;
}

}  // namespace
}  // namespace pyrolux

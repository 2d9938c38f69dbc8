// The texture and effect filters of "Фильтры" and "Ещё фильтры": which leave a preview
// and which commit at once, the shared random generator, and the edge marking's input
// box.

#include <QAction>
#include <QMenu>

#include "filters/dither.h"
#include "filters/dot_picture.h"
#include "filters/gamma.h"
#include "filters/kernel_dots.h"
#include "filters/mark_edges.h"
#include "filters/mosaic.h"
#include "filters/ordered_diffusion.h"
#include "filters/ordered_threshold.h"
#include "filters/random_threshold.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

// Triggers the filter commands on a small synthetic photo and compares the window's pictures with
// the same filters called directly. A previewing filter changes only the work picture and starts
// from the source, while a committing one leaves its result in both. Some tests depend on order:
// the random threshold moves its generator on with each use, and the dot picture takes the dots it
// produced before as its next input. Dialog answers are queued before the command that asks for
// them.
TBitmap Photo() {
    return Picture(30, 20, [](int x, int y) {
        return RGBColor(static_cast<std::uint8_t>(8 * x), static_cast<std::uint8_t>(12 * y),
                        static_cast<std::uint8_t>((x * y) % 256));
    });
}

using Effects = TWindowTest;

TEST_F(Effects, PatternFiltersPreviewFromTheSource) {
    TForm1& f = StartWith(Photo());
    // Each expected picture is computed from a new photo into an empty bitmap, so nothing carries
    // over from one filter to the next.
    auto preview = [](auto filter) {
        TBitmap work;
        filter(Photo(), work);
        return work;
    };
    struct {
        QAction* item;
        TBitmap expected;
    } const cases[] = {
        {f.N11, preview([](const TBitmap& p, TBitmap& w) {
             OrderedThreshold(p, w, TCrossPattern::Cross2);
         })},
        {f.N21, preview([](const TBitmap& p, TBitmap& w) {
             OrderedThreshold(p, w, TCrossPattern::Cross3);
         })},
        {f.N31, preview([](const TBitmap& p, TBitmap& w) {
             OrderedThreshold(p, w, TCrossPattern::Cross4);
         })},
        {f.N41, preview([](const TBitmap& p, TBitmap& w) { OrderedDiffusion(p, w); })},
        {f.N46,
         preview([](const TBitmap& p, TBitmap& w) { KernelDots(p, w, TDotKernel::Atkinson); })},
        {f.N47, preview([](const TBitmap& p, TBitmap& w) {
             KernelDots(p, w, TDotKernel::JarvisJudiceNinke);
         })},
        {f.N48,
         preview([](const TBitmap& p, TBitmap& w) { KernelDots(p, w, TDotKernel::Stucki); })},
        {f.N49,
         preview([](const TBitmap& p, TBitmap& w) { KernelDots(p, w, TDotKernel::Sierra); })},
    };
    // The commands run one after another on the same form. Each result can match only if its
    // filter starts from the source and not from the dots the previous one left in the work
    // picture.
    for (const auto& c : cases) {
        c.item->trigger();
        const std::string name = c.item->objectName().toStdString();
        EXPECT_TRUE(SameBits(c.expected, f.Shared.WorkBitmap)) << name;
        EXPECT_TRUE(SameBits(Photo(), f.Shared.SourceBitmap)) << name;
        EXPECT_EQ(ColourAt(c.expected, 7, 4), ShownColour(f, 7, 4)) << name;
    }
    EXPECT_TRUE(f.N34->actions().contains(f.N45->menuAction())) << "a submenu of Фильтры";
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(Effects, GammaIsAskedForAndAppliedBeforeTheExtraKernels) {
    TForm1& f = StartWith(Photo());
    // The four triggers below use up one answer each. 7 is out of range and x is not a number, so
    // both give a message and leave the gamma at 1; 2.5 is stored, and the cancelled box does not
    // change it.
    dialogs_.InputAnswers = {std::string("7"), std::string("x"), std::string("2.5"), std::nullopt};
    f.N50->trigger();  // out of range
    f.N50->trigger();  // not a number
    EXPECT_EQ(2u, dialogs_.Messages().size());
    EXPECT_EQ(1, f.DotGamma);
    f.N50->trigger();
    f.N50->trigger();  // cancelled: kept
    EXPECT_EQ(2.5, f.DotGamma);
    f.N49->trigger();
    // The gamma is applied to the photo before the kernel turns it into dots. The result must
    // match this order, since changing the dots afterwards would not give the same picture.
    TBitmap lifted = Photo(), expected;
    AdjustGamma(lifted, 2.5);
    KernelDots(lifted, expected, TDotKernel::Sierra);
    EXPECT_TRUE(SameBits(expected, f.Shared.WorkBitmap));
}

TEST_F(Effects, RandomThresholdRepeatsAfterAFreshStartAndMovesOnAfterwards) {
    TBitmap first, second;
    {
        // The inner block ends the life of this reference before the form it refers to is
        // destroyed; the two results are copied out first.
        TForm1& f = StartWith(Photo());
        f.N6->trigger();
        first = f.Shared.WorkBitmap;
        f.N6->trigger();
        second = f.Shared.WorkBitmap;
    }
    // The generator's state goes with the form, so the new window has to start the sequence again.
    // A second form_ is not enough unless the first one is gone.
    form_.reset();
    TForm1& g = StartWith(Photo());
    g.N6->trigger();
    EXPECT_TRUE(SameBits(first, g.Shared.WorkBitmap)) << "the generator starts at 0";
    EXPECT_FALSE(SameBits(first, second)) << "the generator moves on";
    // A newly built generator must give the first picture, which ties the window's starting state
    // to the default one.
    TRandomGenerator fresh;
    TBitmap expected;
    RandomThreshold(Photo(), expected, fresh);
    EXPECT_TRUE(SameBits(expected, first));
}

TEST_F(Effects, ScatterAndMosaicCommitAtOnce) {
    TForm1& f = StartWith(Photo());
    // The preview makes the work picture differ from the source, so the equality checked after N15
    // can come only from a commit.
    f.N5Click();  // a preview: the committing filters start from the source all the same
    f.N15->trigger();
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, f.Shared.WorkBitmap));
    EXPECT_EQ(TPixelFormat::pf32bit, f.Shared.WorkBitmap.PixelFormat());
    EXPECT_FALSE(SameBits(Photo(), f.Shared.WorkBitmap));

    // The mosaic is expected to work on the scattered picture, because the scatter has already
    // replaced the source.
    const TBitmap scattered = f.Shared.SourceBitmap;
    f.N18->trigger();
    TBitmap expected = scattered;
    // The filter is run at 24 bits and the result converted back, since SameBits is given the
    // window's 32-bit pictures.
    expected.SetPixelFormat(TPixelFormat::pf24bit);
    Mosaic(expected, 6, 6);
    expected.SetPixelFormat(TPixelFormat::pf32bit);
    EXPECT_TRUE(SameBits(expected, f.Shared.WorkBitmap));
    EXPECT_TRUE(SameBits(expected, f.Shared.SourceBitmap));
    EXPECT_EQ(f.Shared.SourcePixels->Bitmap, &f.Shared.SourceBitmap);
}

TEST_F(Effects, DotPictureTwiceStacks) {
    TForm1& f = StartWith(Photo());
    f.N28->trigger();
    TBitmap base = Photo();
    PrepareDotPicture(base);
    TBitmap dots;
    DitherToDots(base, dots);
    EXPECT_TRUE(SameBits(base, f.Shared.SourceBitmap)) << "the pre-processed picture is committed";
    EXPECT_TRUE(SameBits(dots, f.Shared.WorkBitmap)) << "its dots are the preview";

    // The second run reads the work picture. Had it started from the source, the expected picture
    // would be built from base and not from dots.
    f.N28->trigger();  // from the dots shown
    TBitmap again = dots;
    PrepareDotPicture(again);
    TBitmap dotsAgain;
    DitherToDots(again, dotsAgain);
    EXPECT_TRUE(SameBits(again, f.Shared.SourceBitmap));
    EXPECT_TRUE(SameBits(dotsAgain, f.Shared.WorkBitmap));
}

TEST_F(Effects, FindEdgesAsksForTheGreyLevel) {
    // Two flat halves: one boundary column.
    const TBitmap halves =
        Picture(12, 8, [](int x, int) { return x < 6 ? RGBColor(0, 0, 0) : clWhite; });
    // Builds the expected picture with the grey level passed as one byte, converting to 24 bits
    // for the marking and back to 32 for the comparison.
    auto marked = [&](std::uint8_t g) {
        TBitmap p = halves;
        p.SetPixelFormat(TPixelFormat::pf24bit);
        MarkEdges(p, g);
        p.SetPixelFormat(TPixelFormat::pf32bit);
        return p;
    };
    // An answer outside the byte range is not refused but wraps: 300 - 256 = 44. Cancelling does
    // not stop the command either; it marks the edges with 255. Only text that is not a number
    // leaves the pictures as they were.
    struct Case {
        std::optional<std::string> answer;
        std::optional<TBitmap> expected;  // none: no change at all
    } const cases[] = {
        {std::nullopt, marked(255)},
        {std::string(""), marked(255)},
        {std::string("300"), marked(44)},
        {std::string("grey"), std::nullopt},
    };
    for (const Case& c : cases) {
        TForm1& f = StartWith(halves);
        dialogs_.ClearShown();
        dialogs_.InputAnswers = {c.answer};
        f.N110->trigger();
        ASSERT_EQ(1u, dialogs_.Shown().size());
        EXPECT_EQ("Pyrolux", dialogs_.Shown()[0].Caption);
        EXPECT_EQ("0-черный, 255-белый -цвет.", dialogs_.Shown()[0].Text);
        // Where no result is expected, the comparison falls back to the untouched halves, so the
        // same two checks cover the refused answer.
        const TBitmap& expected = c.expected ? *c.expected : halves;
        EXPECT_TRUE(SameBits(expected, f.Shared.WorkBitmap)) << c.answer.value_or("(cancelled)");
        EXPECT_TRUE(SameBits(expected, f.Shared.SourceBitmap)) << "committed";
        // The form is discarded after each row, so the next one begins with a new window as well
        // as a new picture.
        form_.reset();
    }
    // A flat picture has no edges.
    TForm1& f = StartWith(Picture(9, 9, [](int, int) { return RGBColor(30, 90, 150); }));
    f.N110->trigger();
    EXPECT_TRUE(SameBits(Picture(9, 9, [](int, int) { return RGBColor(30, 90, 150); }),
                         f.Shared.WorkBitmap));
}

}  // namespace
}  // namespace pyrolux

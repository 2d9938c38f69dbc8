// The dot-correction panel: its sliders, labels and buttons, the mode switch, and the
// slider moves that coalesce while a recompute runs.

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <vector>

#include "filters/adjust_brightness.h"
#include "filters/adjust_contrast.h"
#include "filters/dither.h"
#include "filters/sharpen.h"
#include "filters/to_grey.h"
#include "window/latest_value.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

// Exercises the dot-correction panel by moving its sliders and comparing the work picture with the
// same corrections computed directly. Slider moves are not handled at once but wait for the event
// loop, so the tests call Settle before they look at a recomputed result. The source picture is
// the fixed starting point of each recompute and must stay unchanged through preview, cancel and
// apply. The last test checks the class that keeps only the newest waiting value, without a
// window.
TBitmap Photo() {
    return Picture(40, 30, [](int x, int y) {
        return RGBColor(static_cast<std::uint8_t>(6 * x + (x * y) % 17),
                        static_cast<std::uint8_t>(8 * y), static_cast<std::uint8_t>(200 - 3 * x));
    });
}

// The panel's result written out step by step through the primitives.
TBitmap Expected(const TBitmap& source, int brightness, int contrast, int sharpness, bool grey) {
    // The order matters, since each step works on the output of the one before. The corrections
    // run at 24 bits and the result returns to 32 bits before it is compared or dithered. In grey
    // mode the corrected picture is the result itself; otherwise its dots are.
    TBitmap c = source;
    c.SetPixelFormat(TPixelFormat::pf24bit);
    AdjustBrightness(c, brightness);
    AdjustContrast(c, contrast, false);
    Sharpen(c, sharpness);
    if (grey) ToGrey(c);
    c.SetPixelFormat(TPixelFormat::pf32bit);
    if (grey) return c;
    TBitmap dots;
    DitherToDots(c, dots);
    return dots;
}

// Runs the events that are waiting, including a posted recompute.
void Settle() { QApplication::processEvents(); }

using DotCorrection = TWindowTest;

TEST_F(DotCorrection, AtZeroTheMenuItemsGiveThePlainDotsAndThePlainGrey) {
    TForm1& f = StartWith(Photo());
    EXPECT_TRUE(f.grp10->isHidden());
    f.N44->trigger();
    EXPECT_FALSE(f.grp10->isHidden());
    EXPECT_FALSE(f.Shared.DotCorrectionGrey);
    // With the sliders at zero the corrections must change nothing, so dithering the untouched
    // photo has to give the same bits.
    TBitmap dots;
    DitherToDots(Photo(), dots);
    EXPECT_TRUE(SameBits(dots, f.Shared.WorkBitmap));
    EXPECT_EQ(ShownColour(f, 5, 5), ColourAt(dots, 5, 5));

    // The other command while the panel is shown only switches the mode.
    f.N22->trigger();
    EXPECT_TRUE(f.Shared.DotCorrectionGrey);
    EXPECT_TRUE(SameBits(Expected(Photo(), 0, 0, 0, true), f.Shared.WorkBitmap));
    EXPECT_TRUE(SameBits(Photo(), f.Shared.SourceBitmap));
}

TEST_F(DotCorrection, SlidersRecomputeFromTheSourceAndLabelTheirValues) {
    TForm1& f = StartWith(Photo());
    f.N44Click();
    struct Move {
        QSlider* slider;
        int position;
    };
    // The first slider goes to 120 and later to -1. The result must match -1, -40 and 65 applied
    // once to the source, so no trace of 120 may remain.
    const Move moves[] = {{f.trckbr9, 120}, {f.trckbr10, -40}, {f.trckbr11, 65}, {f.trckbr9, -1}};
    for (const Move& m : moves) {
        m.slider->setValue(m.position);
        Settle();
    }
    EXPECT_TRUE(SameBits(Expected(Photo(), -1, -40, 65, false), f.Shared.WorkBitmap))
        << "the three corrections once, never accumulated";
    EXPECT_EQ("Яркость 0%", f.lbl6->text().toStdString()) << "-1 x 100 div 200 is 0";
    EXPECT_EQ("Контрастность -40%", f.lbl7->text().toStdString());
    EXPECT_EQ("Резкость 65%", f.lbl14->text().toStdString());

    // The slider runs to 200 on either side but the label shows a percentage, so the position is
    // halved: 200 reads 100%, and 101 below reads 50% with the fraction dropped.
    for (int position : {-200, 200}) {
        f.trckbr9->setValue(position);
        Settle();
        EXPECT_EQ(position < 0 ? "Яркость -100%" : "Яркость 100%", f.lbl6->text().toStdString());
    }

    // The language pack's words replace the built-in ones once it has them.
    f.Shared.LangText[0] = "Brightness";
    f.Shared.LangText[2] = "Sharpness";
    f.trckbr9->setValue(101);
    Settle();
    EXPECT_EQ("Brightness 50%", f.lbl6->text().toStdString());
    EXPECT_EQ("Контрастность -40%", f.lbl7->text().toStdString());
    EXPECT_EQ("Sharpness 65%", f.lbl14->text().toStdString());
}

TEST_F(DotCorrection, CancelRestoresTheSourceExactlyAndApplyKeepsThePreview) {
    TForm1& f = StartWith(Photo());
    f.N22Click();
    // Events run only at steps 0, 3, 6 and 9, so the moves of steps 10 and 11 are still waiting
    // when btn62 is clicked.
    for (int i = 0; i < 12; ++i) {
        f.trckbr9->setValue(17 * i - 90);
        f.trckbr10->setValue(9 * i - 50);
        f.trckbr11->setValue(50 - 8 * i);
        if (i % 3 == 0) Settle();
    }
    f.btn62->click();
    Settle();  // a move that was still waiting must not bring the preview back
    EXPECT_TRUE(f.grp10->isHidden());
    EXPECT_TRUE(SameBits(Photo(), f.Shared.WorkBitmap));
    EXPECT_EQ(ShownColour(f, 3, 3), ColourAt(Photo(), 3, 3));
    EXPECT_EQ(-90 + 17 * 11, f.trckbr9->value()) << "the positions stay";

    // Reopened, the panel recomputes with the positions it kept.
    f.N44Click();
    // These are the positions of the last step, 11: 17 x 11 - 90 = 97, 9 x 11 - 50 = 49 and 50 - 8
    // x 11 = -38.
    const TBitmap preview = Expected(Photo(), 97, 49, -38, false);
    EXPECT_TRUE(SameBits(preview, f.Shared.WorkBitmap));
    f.btn61->click();
    EXPECT_TRUE(f.grp10->isHidden());
    EXPECT_TRUE(SameBits(preview, f.Shared.WorkBitmap));
    EXPECT_TRUE(SameBits(Photo(), f.Shared.SourceBitmap)) << "not committed";
}

TEST_F(DotCorrection, MovesDuringADragCoalesceAndTheLastIsShown) {
    TForm1& f = StartWith(Photo());
    f.N44Click();
    const TBitmap atZero = f.Shared.WorkBitmap;
    // A drag delivers many positions before the window gets to recompute.
    for (int position = 1; position <= 150; position += 7) f.trckbr9->setValue(position);
    EXPECT_TRUE(SameBits(atZero, f.Shared.WorkBitmap)) << "nothing recomputed per position";
    Settle();
    EXPECT_TRUE(SameBits(Expected(Photo(), 148, 0, 0, false), f.Shared.WorkBitmap));
    EXPECT_EQ("Яркость 74%", f.lbl6->text().toStdString());
}

TEST(LatestValueTest, OnlyTheNewestValueRunsAndValuesPostedDuringARunRunNext) {
    std::vector<int> ran;
    // The callback has to post to the object that owns it, which does not exist yet when the
    // lambda is written. The pointer is captured by reference and filled in before any event can
    // run the callback.
    TLatestValue<int>* self = nullptr;
    TLatestValue<int> latest([&](const int& v) {
        ran.push_back(v);
        if (v == 3) {
            self->Post(4);  // arrive while the work runs
            self->Post(5);
        }
    });
    self = &latest;
    latest.Post(1);
    latest.Post(2);
    latest.Post(3);
    EXPECT_TRUE(latest.Pending());
    EXPECT_TRUE(ran.empty());
    Settle();
    Settle();
    // 3 replaces 1 and 2 before anything runs. While 3 is being handled, 5 replaces 4 in the same
    // way, so only 3 and 5 reach the callback.
    EXPECT_EQ((std::vector<int>{3, 5}), ran);
    EXPECT_FALSE(latest.Pending());

    latest.Post(6);
    latest.Drop();
    Settle();
    EXPECT_EQ((std::vector<int>{3, 5}), ran);
}

}  // namespace
}  // namespace pyrolux

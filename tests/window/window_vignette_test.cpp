// The vignette panel: opening it, the shape buttons, the sliders and their labels,
// "Применить" and "X", and the start-up recompute of a stored position.
#include <fstream>
#include <string>

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "filters/dither.h"
#include "filters/vignette.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

class VignetteWindow : public TWindowTest {
protected:
    // A photo-like picture large enough for the default band of 40.
    static TBitmap Photo() {
        return Picture(120, 100, [](int x, int y) {
            return RGBColor(static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2),
                            static_cast<std::uint8_t>((x + y) % 200));
        });
    }

    static TBitmap Vignetted(const TBitmap& picture, int band, bool rectangular, int radius) {
        TVignetteState state;
        TBitmap work;
        ApplyVignette(picture, band, {rectangular, radius}, state, work);
        return work;
    }

    static std::string LabelText(const QLabel* label) { return label->text().toStdString(); }

    static void HandlePendingEvents() { QCoreApplication::processEvents(); }
};

TEST_F(VignetteWindow, OpeningShowsThePanelAndPreviewsTheRectangle) {
    TForm1& f = StartWith(Photo());
    EXPECT_TRUE(f.grp1->isHidden());
    f.N30->trigger();
    EXPECT_FALSE(f.grp1->isHidden());
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Vignetted(Photo(), 40, true, 50)));
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, Photo())) << "a preview only";
    EXPECT_EQ(LabelText(f.vrlbl9), "Осветление: 40 точек");
    EXPECT_EQ(LabelText(f.vrlbl8), "Радиус: 50 точек");
    EXPECT_TRUE(f.trckbr5->isEnabled());
    EXPECT_EQ(f.Shared.VignetteRadius, 50);
}

// The tool groups share one place; the later group of the list (vignette, angled text,
// eraser, …) lies on top whichever was opened last.
TEST_F(VignetteWindow, OpeningLeavesTheLaterToolGroupsOnTop) {
    TForm1& f = StartWith(Photo());
    f.N33->trigger();  // the eraser
    f.N30->trigger();  // then the vignette
    ASSERT_FALSE(f.grp1->isHidden());
    ASSERT_FALSE(f.grp3->isHidden());
    const QObjectList& stack = f.grp1->parentWidget()->children();  // bottom to top
    EXPECT_LT(stack.indexOf(f.grp1), stack.indexOf(f.grp3));
}

// Reopening computes the shape whose button is checked (the ellipse here), and the
// radius slider works only for the rectangle.
TEST_F(VignetteWindow, ReopenedPanelMatchesItsCheckedShape) {
    TForm1& f = StartWith(Photo());
    f.N30->trigger();
    f.rb6->setChecked(true);
    EXPECT_FALSE(f.Shared.VignetteRectangular);
    EXPECT_FALSE(f.trckbr5->isEnabled());
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Vignetted(Photo(), 40, false, 50)));
    f.btn39->click();
    EXPECT_TRUE(f.grp1->isHidden());

    f.Shared.WorkBitmap = Photo();
    f.N30->trigger();
    EXPECT_TRUE(f.rb6->isChecked());
    EXPECT_FALSE(f.trckbr5->isEnabled());
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Vignetted(Photo(), 40, false, 50)));

    f.rb5->setChecked(true);
    EXPECT_TRUE(f.trckbr5->isEnabled());
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Vignetted(Photo(), 40, true, 50)));
}

TEST_F(VignetteWindow, CloseKeepsThePreviewUncommittedAndApplyCommitsIt) {
    TForm1& f = StartWith(Photo());
    TBitmap dotsOfPhoto, dotsOfVignette;
    DitherToDots(Photo(), dotsOfPhoto);
    DitherToDots(Vignetted(Photo(), 40, true, 50), dotsOfVignette);

    f.N30->trigger();
    f.btn39->click();  // "X"
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Vignetted(Photo(), 40, true, 50)));
    f.N5->trigger();  // "Точечный Floyd-Steinberg"
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, dotsOfPhoto)) << "the vignette was never committed";

    f.N30->trigger();
    f.btn35->click();  // "Применить"
    EXPECT_TRUE(f.grp1->isHidden());
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, Vignetted(Photo(), 40, true, 50)));
    f.N5->trigger();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, dotsOfVignette));
}

// While the panel is open, slider moves wait for the events that came with them: the
// labels follow at once, the picture once for the newest position.
TEST_F(VignetteWindow, SliderMovesRecomputeTheNewestPosition) {
    TForm1& f = StartWith(Photo());
    f.N30->trigger();
    for (const int band : {30, 20, 12}) f.trckbr4->setValue(band);
    f.trckbr5->setValue(7);
    EXPECT_EQ(LabelText(f.vrlbl9), "Осветление: 12 точек");
    EXPECT_EQ(LabelText(f.vrlbl8), "Радиус: 7 точек");
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Vignetted(Photo(), 40, true, 50))) << "not yet";
    HandlePendingEvents();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Vignetted(Photo(), 12, true, 7)));
    EXPECT_EQ(f.Shared.VignetteRadius, 7);

    // "Применить" right after a move commits the newest position.
    f.trckbr4->setValue(25);
    f.btn35->click();
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, Vignetted(Photo(), 25, true, 7)));
    HandlePendingEvents();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, f.Shared.SourceBitmap)) << "nothing runs later";
}

TEST_F(VignetteWindow, LabelsUseTheLanguageTextsWhenTheBleachingTextIsThere) {
    TForm1& f = StartWith(Photo());
    f.Shared.LangText[18] = "Bleaching:";
    f.Shared.LangText[19] = "Radius:";
    f.Shared.LangText[12] = "dots";
    f.N30->trigger();
    EXPECT_EQ(LabelText(f.vrlbl9), "Bleaching: 40 dots");
    EXPECT_EQ(LabelText(f.vrlbl8), "Radius: 50 dots");
    f.Shared.LangText[19].clear();  // a pack without "radius"
    f.rb6->setChecked(true);
    EXPECT_EQ(LabelText(f.vrlbl8), " 50 dots");
}

// A stored position other than the designed one recomputes the start picture at
// start-up, with its label.
TEST_F(VignetteWindow, StoredPositionRecomputesAtStartUp) {
    std::ofstream(folder_ / "Pyrolux.ini") << "[Vtka]\nsvetl=200\nradius=50\n";
    TForm1& f = Start();
    EXPECT_EQ(f.trckbr4->value(), 200);
    EXPECT_TRUE(f.grp1->isHidden());
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Vignetted(f.Shared.SourceBitmap, 200, true, 50)));
    EXPECT_EQ(LabelText(f.vrlbl9), "Осветление: 200 точек");
    // The band reaches into the logo.
    EXPECT_FALSE(SameBits(f.Shared.WorkBitmap, f.Shared.SourceBitmap));
}

}  // namespace
}  // namespace pyrolux

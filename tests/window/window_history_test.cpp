// Undo and redo in the window: every kind of command that changes the pictures undone
// and redone byte for byte with its size fields, the memory budget in the status line,
// and the zoom of the view: its menu, the wheel, the mode kept for the next picture,
// and the tools through the zoomed view.

#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include "image/geometry.h"
#include "image/view_zoom.h"
#include "window/status_line.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

// Drives the main window with menu actions, buttons and synthetic mouse and wheel events, then
// checks undo, redo and the zoom of the view. Send and Wheel deliver an event straight to a
// widget; the fixture builds Press, Move and Release for the picture view on top of Send. Snap
// records both pictures and the size fields, so the states before and after a command can be
// compared. Tests of kept settings run FormDestroy, drop the window and start a second one, which
// must come up with the values of the first.
void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

void Wheel(QWidget* target, QPoint at, int delta, Qt::KeyboardModifiers modifiers,
           int sideways = 0) {
    // The vertical turn goes into y of the angle delta and the sideways one into x; 120 is one
    // notch. The pixel delta stays empty, so a handler has only the angle to go by.
    QWheelEvent event(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(),
                      QPoint(sideways, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// What undo must bring back: both pictures and the size fields.
struct TSnapshot {
    TBitmap Source;
    TBitmap Work;
    std::vector<std::string> Fields;
};

TSnapshot Snap(const TForm1& f) {
    // The fields are listed as width and height in units of length, then width and height in dots:
    // 4, 3, 40, 30 for the window of StartShown.
    return {f.Shared.SourceBitmap,
            f.Shared.WorkBitmap,
            {Text(f.edt2), Text(f.edt3), Text(f.edt5), Text(f.edt6)}};
}

void ExpectSame(const TSnapshot& a, const TSnapshot& b, const std::string& what) {
    EXPECT_TRUE(SameBits(a.Source, b.Source)) << what << ": the source picture";
    EXPECT_TRUE(SameBits(a.Work, b.Work)) << what << ": the work picture";
    EXPECT_EQ(a.Fields, b.Fields) << what << ": the size fields";
}

// Mouse positions given to the helpers are view coordinates of img1, not picture coordinates. They
// go to the window in form_, so a window has to be started first.
class History : public TWindowTest {
protected:
    TForm1& StartShown() {
        TForm1& f = StartWith(Distinct(40, 30));
        f.edt1->setText("0.1");
        // With these offsets at 1:1, view point (x, y) lies over picture pixel (x - 35, y - 5).
        // Tests rely on this when they choose mouse positions.
        f.Shared.ViewOffsetX = 35;
        f.Shared.ViewOffsetY = 5;
        // The fields are filled in by hand to agree with the picture: 40 x 30 dots of 0.1 make 4 x
        // 3. Undo is later checked against these texts.
        f.edt2->setText("4");
        f.edt3->setText("3");
        f.edt5->setText("40");
        f.edt6->setText("30");
        f.show();
        return f;
    }
    void Press(QPoint at) {
        Send(form_->img1, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
        // A move is caused by no button, so a drag is told only by the held buttons passed in the
        // last argument.
        Send(form_->img1, QEvent::MouseMove, at, Qt::NoButton, buttons);
    }
    void Release(QPoint at) {
        // The left button is the one that changed, but it is no longer among the held ones.
        Send(form_->img1, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(History, EveryKindOfCommandIsUndoneAndRedoneByteForByte) {
    const fs::path file = folder_ / "other.bmp";
    SaveBmpFile(Distinct(12, 9), file);
    struct TCase {
        const char* Name;
        std::function<void(TForm1&)> Run;
        // Runs before the first snapshot, so what it sets up belongs to the state undo must return
        // to, not to the step being undone.
        std::function<void(TForm1&)> Prepare = [](TForm1&) {};
    };
    const std::vector<TCase> cases = {
        {"mirror", [](TForm1& f) { f.N13->trigger(); }},
        {"mirror top to bottom", [](TForm1& f) { f.N14->trigger(); }},
        {"turn clockwise", [](TForm1& f) { f.N901->trigger(); }},
        {"turn anticlockwise", [](TForm1& f) { f.N90CCW1->trigger(); }},
        {"invert", [](TForm1& f) { f.N8->trigger(); }},
        {"black and white", [](TForm1& f) { f.N9->trigger(); }},
        {"dots", [](TForm1& f) { f.N5->trigger(); }},
        {"apply", [](TForm1& f) { f.Apply1->trigger(); },
         [](TForm1& f) { f.Shared.WorkBitmap = Distinct(5, 5); }},
        {"random threshold", [](TForm1& f) { f.N6->trigger(); }},
        {"cross", [](TForm1& f) { f.N11->trigger(); }},
        {"weak scatter", [](TForm1& f) { f.N15->trigger(); }},
        {"mosaic", [](TForm1& f) { f.N18->trigger(); }},
        {"Atkinson", [](TForm1& f) { f.N46->trigger(); }},
        {"dot correction", [](TForm1& f) { f.N44->trigger(); }},
        {"vignette", [](TForm1& f) { f.N30->trigger(); }},
        {"scale to a width", [](TForm1& f) { f.btn5->click(); },
         [](TForm1& f) { f.edt2->setText("2"); }},
        {"canvas",
         [](TForm1& f) {
             // The command only brings up the fields; the change is made by the button after both
             // values are typed. The new project case below works the same way.
             f.N39->trigger();
             f.edt24->setText("6");
             f.edt25->setText("2");
             f.btn55->click();
         }},
        {"new project",
         [](TForm1& f) {
             f.N42->trigger();
             f.edt26->setText("7");
             f.edt27->setText("5");
             f.btn56->click();
         }},
        {"open", [this, &file](TForm1&) { Open(file); }},
        {"paste",
         [](TForm1& f) {
             QImage image(6, 4, QImage::Format_RGB32);
             image.fill(QColor(10, 20, 30));
             QGuiApplication::clipboard()->setImage(image);
             f.N25->trigger();
         }},
        {"crop",
         [this](TForm1& f) {
             f.N37->trigger();
             f.edt19->setText("2");
             f.edt20->setText("1");
             // The crop happens on release: 2 x 1 at 0.1 per dot cuts out 20 x 10 dots.
             Release({40, 20});
         }},
        {"eraser stroke",
         [this](TForm1& f) {
             // The press, both moves, the release and the closing button must together count as a
             // single undo step, which the check after undo confirms.
             f.N33->trigger();
             f.trckbr7->setValue(3);
             Press({40, 10});
             Move({45, 12}, Qt::LeftButton);
             Move({50, 14}, Qt::LeftButton);
             Release({55, 16});
             f.btn40->click();
         }},
    };
    for (const TCase& c : cases) {
        // Every case gets its own start, because the check for exactly one step needs a history
        // with nothing else in it.
        TForm1& f = StartShown();
        c.Prepare(f);
        const TSnapshot before = Snap(f);
        c.Run(f);
        const TSnapshot after = Snap(f);
        EXPECT_TRUE(dialogs_.Messages().empty()) << c.Name;
        // Guards against an empty pass: undoing a command that changed neither picture would match
        // the first snapshot anyway.
        EXPECT_FALSE(SameBits(before.Work, after.Work) && SameBits(before.Source, after.Source))
            << c.Name << " changed nothing";
        // A disabled action ignores trigger(), so going on would only produce misleading failures
        // about the pictures.
        ASSERT_TRUE(f.Undo1->isEnabled()) << c.Name;
        f.Undo1->trigger();
        ExpectSame(Snap(f), before, std::string(c.Name) + ", undone");
        EXPECT_TRUE(f.Redo1->isEnabled()) << c.Name;
        EXPECT_FALSE(f.Undo1->isEnabled()) << c.Name << ": one step";
        f.Redo1->trigger();
        ExpectSame(Snap(f), after, std::string(c.Name) + ", redone");
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the command's name open.
        EXPECT_EQ(f.stat1->PanelText(0).rfind("Повторено: ", 0), 0u) << c.Name;
        dialogs_.ClearShown();
    }
}

TEST_F(History, UndoAfterACropRestoresThePictureTheFieldsAndTheAccessors) {
    TForm1& f = StartShown();
    // Both accessors are attached before the crop, so that they have a picture and a size that the
    // crop and then the undo must bring up to date.
    f.Shared.SourcePixels->Attach(f.Shared.SourceBitmap);
    f.Shared.WorkPixels->Attach(f.Shared.WorkBitmap);
    f.N37->trigger();
    // At 0.1 per dot, 1.5 x 1 becomes 15 x 10 dots, the numbers expected in edt5 and edt6.
    f.edt19->setText("1.5");
    f.edt20->setText("1");
    Release({45, 25});
    ASSERT_EQ(Text(f.edt5), "15");
    ASSERT_EQ(Text(f.edt6), "10");
    f.Undo1->trigger();
    EXPECT_EQ(Text(f.edt2), "4");
    EXPECT_EQ(Text(f.edt3), "3");
    EXPECT_EQ(Text(f.edt5), "40");
    EXPECT_EQ(Text(f.edt6), "30");
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, Distinct(40, 30)));
    EXPECT_EQ(f.stat1->PanelText(0), "Отменено: Обрезать в размер");
    // The accessors read the pictures brought back.
    EXPECT_EQ(f.Shared.SourcePixels->Bitmap, &f.Shared.SourceBitmap);
    EXPECT_EQ(f.Shared.SourcePixels->Width, 40);
    EXPECT_EQ(f.Shared.WorkPixels->Height, 30);
    // Pixel (39, 29) is the last of the 40 x 30 picture and lies outside the 15 x 10 crop, so an
    // accessor left on the cropped size could not give the right colour.
    EXPECT_EQ(f.Shared.WorkPixels->ReadPixel(39, 29), ColourAt(Distinct(40, 30), 39, 29));
}

TEST_F(History, TheBudgetDropsTheOldestStepsAndSaysSo) {
    TForm1& f = StartShown();
    f.History.SetBudget(1);  // below any step: two are kept
    f.N13->trigger();
    f.N14->trigger();
    EXPECT_EQ(f.stat1->PanelText(0), "");
    // The third step is the first one too many: one is forgotten, the status line says so, and two
    // remain.
    f.N8->trigger();
    EXPECT_NE(f.stat1->PanelText(0).find("самые старые шаги забыты (1)"), std::string::npos)
        << f.stat1->PanelText(0);
    EXPECT_EQ(f.History.UndoCount(), 2u);
    f.Undo1->trigger();
    f.Undo1->trigger();
    EXPECT_FALSE(f.Undo1->isEnabled());
    // Back to the first mirror, not to the picture before it.
    TBitmap mirrored = Distinct(40, 30);
    MirrorBitmap(mirrored, TMirrorDirection::LeftRight);
    mirrored.SetPixelFormat(TPixelFormat::pf32bit);
    // The steps left are the second mirror and the inversion. Undoing both ends at the state after
    // the first mirror, whose own step is gone.
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, mirrored));
}

TEST_F(History, TheBudgetIsASettingOfMegabytes) {
    {
        TForm1& f = Start();
        EXPECT_EQ(f.History.Budget(), 1024ull * 1024 * 1024);
        f.History.SetBudget(300ull * 1024 * 1024);
        // FormDestroy is what saves the settings here; the budget of 300 MB has to be set before
        // it runs.
        f.Command([&] { f.FormDestroy(); });
    }
    // The block above has ended, so no reference to the old window is left when it is destroyed.
    form_.reset();
    TForm1& f = Start();
    EXPECT_EQ(f.History.Budget(), 300ull * 1024 * 1024);
}

// ---- the zoom ----

TEST_F(History, TheViewMenuZoomsAndTheStatusLineSaysHowFar) {
    TForm1& f = StartShown();
    f.ViewZoomIn1->trigger();
    EXPECT_TRUE(f.ViewZoom() == (TZoom{3, 2}));
    EXPECT_EQ(f.stat1->PanelText(1), "150 %");
    // Two steps out from 3:2 pass 1:1 and reach 2:3, shown as 66.7 %.
    f.ViewZoomOut1->trigger();
    f.ViewZoomOut1->trigger();
    EXPECT_EQ(f.stat1->PanelText(1), "66.7 %");
    f.ViewOneToOne1->trigger();
    EXPECT_TRUE(f.ViewZoom().OneToOne());
    f.ViewFit1->trigger();
    EXPECT_TRUE(f.ViewFits());
    // The whole picture in the area, within its margins.
    const TPoint farCorner = PictureToView(f.ViewPlacement(), {40, 30});
    EXPECT_GE(f.Shared.ViewOffsetX, 0);
    EXPECT_GE(f.Shared.ViewOffsetY, 0);
    EXPECT_LE(farCorner.X, f.img1->width());
    EXPECT_LE(farCorner.Y, f.img1->height());
    EXPECT_TRUE(ZoomLess({1, 1}, f.ViewZoom())) << "a small picture is enlarged";
    // The shortcuts are those of the menu.
    EXPECT_EQ(f.ViewFit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_EQ(f.ViewOneToOne1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(f.Undo1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(f.Redo1->shortcuts().size(), 2);
}

TEST_F(History, TheWheelWithCtrlZoomsAboutTheMouseAndWithoutItScrolls) {
    TForm1& f = StartShown();
    const QPoint mouse(55, 20);  // picture (20, 15)
    const TViewPlacement start = f.ViewPlacement();
    struct Scroll {
        int delta, sideways;
        Qt::KeyboardModifiers modifiers;
        int dx, dy;
    };
    // One notch of 120 moves the picture by 60 view pixels, in the direction of the sign. The last
    // two columns are the shift expected of that row alone.
    const Scroll scrolls[] = {
        {-120, 0, Qt::NoModifier, 0, -60},     // down a notch: the picture moves up
        {120, 0, Qt::NoModifier, 0, 60},       // and back
        {-120, 0, Qt::ShiftModifier, -60, 0},  // Shift: sideways
        {0, 120, Qt::NoModifier, 60, 0},       // a sideways wheel
    };
    // Shifts add up from row to row because the view is not reset between them: the offsets after
    // the rows are (0, -60), (0, 0), (-60, 0) and (0, 0) from the start.
    int dx = 0, dy = 0;
    for (const Scroll& s : scrolls) {
        Wheel(f.img1, mouse, s.delta, s.modifiers, s.sideways);
        dx += s.dx;
        dy += s.dy;
        EXPECT_EQ(f.ViewPlacement().OffsetX, start.OffsetX + dx);
        EXPECT_EQ(f.ViewPlacement().OffsetY, start.OffsetY + dy);
        EXPECT_TRUE(f.ViewZoom().OneToOne());
    }
    f.Shared.ViewOffsetX = start.OffsetX;
    f.Shared.ViewOffsetY = start.OffsetY;
    // Three notches in lead from 1:1 to 3:1, and a single notch back gives 2:1.
    for (int i = 0; i < 3; ++i) Wheel(f.img1, mouse, 120, Qt::ControlModifier);
    EXPECT_TRUE(f.ViewZoom() == (TZoom{3, 1}));
    // Zooming about the mouse means that the picture point below it, (20, 15), is the same after
    // the zoom as before.
    const TPoint under = ViewToPicture(f.ViewPlacement(), {mouse.x(), mouse.y()});
    EXPECT_EQ(under.X, 20);
    EXPECT_EQ(under.Y, 15);
    // The view shows the picture pixel under the mouse there.
    const QRgb shown = f.img1->Frame().pixel(mouse);
    const TColor expected = ColourAt(f.Shared.WorkBitmap, 20, 15);
    EXPECT_EQ(shown, qRgb(RedOf(expected), GreenOf(expected), BlueOf(expected)));
    Wheel(f.img1, mouse, -120, Qt::ControlModifier);
    EXPECT_TRUE(f.ViewZoom() == (TZoom{2, 1}));
}

TEST_F(History, AtAnotherZoomTheEraserPaintsAtThePicturePointUnderTheMouse) {
    for (TZoom zoom : {TZoom{1, 2}, TZoom{3, 1}}) {
        TForm1& f = StartWith(Picture(200, 150, [](int, int) { return RGBColor(120, 60, 20); }));
        f.show();
        // Steps towards the wanted zoom one menu command at a time. Both zooms must be steps the
        // menu can reach, or the loop would not end.
        while (!(f.ViewZoom() == zoom))
            (ZoomLess(f.ViewZoom(), zoom) ? f.ViewZoomIn1 : f.ViewZoomOut1)->trigger();
        // Set after zooming, so that the position computed next does not depend on where the zoom
        // steps moved the picture.
        f.Shared.ViewOffsetX = 35;
        f.Shared.ViewOffsetY = 5;
        f.N33->trigger();
        f.trckbr7->setValue(5);
        // Picture point (60, 40) in view coordinates: at 1:2 it is (65, 25), at 3:1 it is (215,
        // 125).
        const TPoint at{f.Shared.ViewOffsetX + 60 * zoom.Num / zoom.Den,
                        f.Shared.ViewOffsetY + 40 * zoom.Num / zoom.Den};
        const TPoint centre = ViewToPicture(f.ViewPlacement(), at);
        Press({at.X, at.Y});
        Release({at.X, at.Y});
        EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, centre.X, centre.Y), clWhite) << zoom.Den;
        // With the slider at 5 the dab must not reach 7 picture pixels to either side, whichever
        // zoom it is painted at.
        EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, centre.X + 7, centre.Y), RGBColor(120, 60, 20));
        EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, centre.X - 7, centre.Y), RGBColor(120, 60, 20));
        // The view shows the dab under the mouse.
        EXPECT_EQ(f.img1->Frame().pixel(at.X, at.Y), qRgb(255, 255, 255)) << zoom.Den;
    }
}

TEST_F(History, TheLastZoomModeIsKeptAndUsedWhenTheNextPictureOpens) {
    const fs::path file = folder_ / "big.bmp";
    SaveBmpFile(Distinct(900, 700), file);
    {
        TForm1& f = Start();
        f.show();
        // The fit mode is chosen with no picture opened yet, and the next window must still apply
        // it to the first one it opens.
        f.ViewFit1->trigger();
        f.Command([&] { f.FormDestroy(); });
    }
    form_.reset();
    {
        TForm1& f = Start();
        f.show();
        Open(file);
        EXPECT_TRUE(f.ViewFits());
        // 900 x 700 does not fit the view at 1:1, so fitting has to shrink it, unlike the small
        // picture in the menu test.
        EXPECT_TRUE(ZoomLess(f.ViewZoom(), {1, 1}));
        EXPECT_NE(f.stat1->PanelText(1), "");
        // A zoom of the ladder is kept as it is: a picture opens at it, at the start offset.
        f.ViewOneToOne1->trigger();
        // Going to 1:1 first leaves the fit mode and gives a known starting step; one step out is
        // then 2:3.
        f.ViewZoomOut1->trigger();
        f.Command([&] { f.FormDestroy(); });
    }
    form_.reset();
    TForm1& f = Start();
    f.show();
    Open(file);
    EXPECT_TRUE(f.ViewZoom() == (TZoom{2, 3}));
    EXPECT_EQ(f.Shared.ViewOffsetX, 35);
    EXPECT_EQ(f.Shared.ViewOffsetY, 5);
}

}  // namespace
}  // namespace pyrolux

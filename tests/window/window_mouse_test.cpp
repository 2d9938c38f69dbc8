// The picture's mouse handlers driven by synthetic mouse events on the picture area:
// panning and its drag base, the order in which the tools run, the eraser and its
// group, the crop frame and its cut, the right button, the hand cursor and the
// window's own surface.

#include <cmath>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include "window_fixture.h"

namespace pyrolux {
namespace {

// Delivery is synchronous: by the time the call returns, the handler has run, so a test may check
// the state on its next line. The global position is derived from the local one, so handlers that
// read either see the same spot.
void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

// The helpers act on form_->img1, so a test has to start a window before it calls any of them.
// Positions are in the picture area's own coordinates; with a view offset of (35, 5), the position
// (85, 45) means picture point (50, 40).
class Mouse : public TWindowTest {
protected:
    // Showing the window matters to the tests that check isVisible(): Qt reports a child such as
    // grp3 as visible only while its ancestors are visible too.
    TForm1& StartShown(const TBitmap& picture) {
        TForm1& f = StartWith(picture);
        f.show();
        return f;
    }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Send(form_->img1, QEvent::MouseButtonPress, at, button, button);
    }
    // Qt gives a move no causing button, only the set held down. With the default of none the
    // event is a plain hover; a drag must name the held button.
    void Move(QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
        Send(form_->img1, QEvent::MouseMove, at, Qt::NoButton, buttons);
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Send(form_->img1, QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
        // A release of the right button opens the pop-up menu. Hiding it here keeps it from
        // staying open over the events that follow; a test that checks the menu has to send its
        // release directly.
        form_->pm1->hide();
    }
    // Two moves instead of one show whether the pan accumulates correctly. From (100, 100) to
    // (200, 100) the moves are 50 and 100 away from the press; adding both to an offset of 35
    // would give 185, not the expected 135.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        Press(from, button);
        Move((from + to) / 2, button);
        Move(to, button);
        Release(to, button);
    }
    // There is no move between press and release, so whatever a click changes comes from the press
    // or the release handler alone.
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Press(at, button);
        Release(at, button);
    }
};

// A single colour that is neither white, black nor an outline colour, so one pixel is enough to
// tell whether a tool has painted there.
TBitmap Brown(int width, int height) {
    return Picture(width, height, [](int, int) { return RGBColor(120, 60, 20); });
}

// ---- panning ----

TEST_F(Mouse, ADragPansByItsLengthAndTheNextDragContinuesFromTheLoadedOffset) {
    const fs::path file = folder_ / "brown.bmp";
    SaveBmpFile(Brown(40, 30), file);
    TForm1& f = StartShown(Brown(4, 4));
    Open(file);
    ASSERT_EQ(f.Shared.ViewOffsetX, 35);
    ASSERT_EQ(f.Shared.ViewOffsetY, 5);
    Drag({100, 100}, {200, 100});
    EXPECT_EQ(f.Shared.ViewOffsetX, 135);
    EXPECT_EQ(f.Shared.ViewOffsetY, 5);
    // This drag starts away from where the last one ended, at (200, 100). A drag base left over
    // from before would make the view jump; with a fresh one the offsets change by just -10 and
    // +40, from (135, 5) to (125, 45).
    Drag({300, 300}, {290, 340});
    EXPECT_EQ(f.Shared.ViewOffsetX, 125);
    EXPECT_EQ(f.Shared.ViewOffsetY, 45);
    EXPECT_EQ(ShownColour(f, 0, 0), RGBColor(120, 60, 20)) << "the view follows";
    EXPECT_EQ(f.img1->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(Mouse, ARightDragPansOpensThePopUpMenuAndNeverStampsErasesOrCrops) {
    TForm1& f = StartShown(Brown(200, 150));
    Press({50, 50}, Qt::RightButton);
    Move({80, 60}, Qt::RightButton);
    // Sent without the Release helper, which would hide the menu before the next line can look at
    // it.
    Send(f.img1, QEvent::MouseButtonRelease, {80, 60}, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(f.pm1->isVisible()) << "the pop-up menu opens at the release";
    f.pm1->hide();
    EXPECT_EQ(f.Shared.ViewOffsetX, 30);
    EXPECT_EQ(f.Shared.ViewOffsetY, 10);

    // With the eraser and the crop frame on, the right button neither erases nor crops.
    f.N33->trigger();
    f.N37->trigger();
    // A copy, not a reference: the comparison below needs the bits as they were before the right
    // button was used with both tools on.
    const TBitmap before = f.Shared.WorkBitmap;
    Drag({100, 100}, {120, 110}, Qt::RightButton);
    Click({100, 100}, Qt::RightButton);
    EXPECT_EQ(f.Shared.ViewOffsetX, 30) << "no pan while a tool is on";
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, before));
    EXPECT_TRUE(f.Shared.CropToolActive);
    EXPECT_TRUE(dialogs_.Messages().empty());
}

// ---- the order of the tools ----

class TRecordingTool final : public TMouseTool {
public:
    // The log is held by reference and shared by the four tools, so their entries stand in the
    // order of the calls across tools, not just within one. It has to outlive the tools.
    TRecordingTool(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    void Hover(TToolSurface&, const TMouseEvent& e) override { Note("Hover", e); }
    void Drag(TToolSurface&, const TMouseEvent& e) override { Note("Drag", e); }
    void Release(TToolSurface&, const TMouseEvent& e) override { Note("Release", e); }

private:
    // An entry reads like "text.Hover@11,21": tool, event, then the position the tool was handed,
    // so a wrong position fails the comparison just as a wrong order does.
    void Note(const char* event, const TMouseEvent& e) {
        log_.push_back(name_ + "." + event + "@" + std::to_string(e.At.X) + "," +
                       std::to_string(e.At.Y));
    }
    std::string name_;
    std::vector<std::string>& log_;
};

TEST_F(Mouse, TheToolsThatAreOnRunInTheirOrderAndTheElementOnlyWithCtrlAtTheRelease) {
    TForm1& f = StartShown(Brown(100, 100));
    std::vector<std::string> log;
    TRecordingTool text("text", log), eraser("eraser", log), crop("crop", log),
        element("element", log);
    // The recorders take the places of the window's own tools, in the same order as the flags set
    // next. The picture is therefore left alone and only the calls are tested.
    f.MouseTools = {&text, &eraser, &crop, &element};
    f.Shared.AngledTextActive = f.Shared.EraserActive = f.Shared.CropToolActive =
        f.Shared.ElementToolActive = true;
    ASSERT_TRUE(f.chk7->isChecked());
    Press({10, 20});
    Move({11, 21}, Qt::LeftButton);
    Release({12, 22});
    // The press leaves no entry. The move with the button held gives each tool a Hover and then a
    // Drag before the next tool's turn, eight entries in all; the release adds three, since the
    // element tool gets none without Ctrl.
    EXPECT_EQ(
        log, (std::vector<std::string>{
                 "text.Hover@11,21", "text.Drag@11,21", "eraser.Hover@11,21", "eraser.Drag@11,21",
                 "crop.Hover@11,21", "crop.Drag@11,21", "element.Hover@11,21", "element.Drag@11,21",
                 "text.Release@12,22", "eraser.Release@12,22", "crop.Release@12,22"}));
    log.clear();
    // Ctrl matters at the release only.
    Press({10, 20});
    Release({10, 20}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(log.back(), "element.Release@10,20");
    log.clear();
    // With chk7 off the element tool drops out entirely, although its flag is still set and Ctrl
    // is held at the release. The move has no button down, so the others get a Hover and no Drag.
    f.chk7->setChecked(false);
    Move({5, 5});
    Release({5, 5}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"text.Hover@5,5", "eraser.Hover@5,5", "crop.Hover@5,5",
                                             "text.Release@5,5", "eraser.Release@5,5",
                                             "crop.Release@5,5"}));
}

// ---- the eraser ----

// The number of pixels of the colour, and whether they make a disc of radius r about
// the point between pixels (cx - 1, cy - 1) and (cx, cy).
bool IsDisc(const TBitmap& picture, TColor colour, int cx, int cy, int r, int* count) {
    // The edge may be rasterised either way within one pixel of the radius. For r = 12, pixels
    // nearer than 11 must be painted and those farther than 13 must not; between the two both are
    // accepted. Adding 0.5 measures from the pixel's centre.
    bool round = true;
    *count = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const bool painted = ColourAt(picture, x, y) == colour;
            *count += painted;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if ((d < r - 1 && !painted) || (d > r + 1 && painted)) round = false;
        }
    return round;
}

TEST_F(Mouse, AnEraserClickPaintsOneDiscOfTheRadiusWhiteOrBlack) {
    for (bool black : {false, true}) {
        TForm1& f = StartShown(Brown(100, 80));
        // The offsets are set by hand so that view and picture positions differ: 85 - 35 = 50 and
        // 45 - 5 = 40. Erasing at the raw mouse position would miss the expected disc.
        f.Shared.ViewOffsetX = 35;
        f.Shared.ViewOffsetY = 5;
        f.N33->trigger();
        EXPECT_TRUE(f.grp3->isVisible());
        f.trckbr7->setValue(12);
        f.chk9->setChecked(black);
        Click({85, 45});  // picture (50, 40)
        int count = 0;
        const TColor paint = black ? clBlack : clWhite;
        EXPECT_TRUE(IsDisc(f.Shared.WorkBitmap, paint, 50, 40, 12, &count)) << black;
        // The area of the disc is 3.1416 * 144, about 452 pixels. The margin of 30 allows for the
        // rasterised edge, yet a second dab elsewhere would exceed it.
        EXPECT_NEAR(count, M_PI * 144, 30) << black;
        EXPECT_EQ(ShownColour(f, 50, 40), paint) << "the view shows the dab, not the footprint";
        EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 50, 40), RGBColor(120, 60, 20));
    }
}

TEST_F(Mouse, TheFootprintFollowsTheMouseAndADragPaintsATrail) {
    TForm1& f = StartShown(Brown(200, 100));
    f.N33->trigger();
    f.trckbr7->setValue(5);
    Move({50, 50});
    const QImage& shown = f.img1->Frame();
    EXPECT_EQ(shown.pixel(50, 50), qRgb(255, 255, 255));
    // The outline lies at the radius: 50 - 5 = 45. It is drawn into the shown frame only, as the
    // check of the working picture below confirms.
    EXPECT_EQ(shown.pixel(45, 50), qRgb(0, 128, 0)) << "the green outline";
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 50, 50), RGBColor(120, 60, 20)) << "only shown";
    Press({20, 50});
    Move({60, 50}, Qt::LeftButton);
    Move({100, 50}, Qt::LeftButton);
    Release({140, 50});
    // Each move with the button down and the release paint one disc of radius 5, reaching about x
    // 55 to 65, 95 to 105 and 135 to 145. The points 20 and 40 lie outside all three.
    for (int x : {60, 100, 140}) EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, x, 50), clWhite) << x;
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 20, 50), RGBColor(120, 60, 20))
        << "a press paints nothing";
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 40, 50), RGBColor(120, 60, 20))
        << "discs, not a stroke";
    EXPECT_EQ(f.Shared.ViewOffsetX, 0) << "no pan with the eraser on";
}

TEST_F(Mouse, TheEraserGroupAppliesOrClosesAndItsLabelCountsInRussian) {
    TForm1& f = StartShown(Brown(60, 60));
    f.N33->trigger();
    f.trckbr7->setValue(4);
    Click({30, 30});
    f.btn40->click();
    EXPECT_FALSE(f.grp3->isVisible());
    EXPECT_FALSE(f.Shared.EraserActive);
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 30, 30), clWhite) << "closing keeps what was erased";
    EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 30, 30), RGBColor(120, 60, 20))
        << "but does not apply it";
    // The eraser is off now, so this click counts as a pan of length zero and the offset stays at
    // 0.
    Click({30, 30});
    EXPECT_EQ(f.Shared.ViewOffsetX, 0);
    f.N33->trigger();
    // Nothing was erased since the group reopened. What Apply commits is the dab of the first
    // click, which the working picture kept when the group was closed.
    f.btn41->click();
    EXPECT_FALSE(f.Shared.EraserActive);
    EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 30, 30), clWhite) << "Apply commits it";

    // Russian picks the noun form by the number's end: 1 and 21 take one form, 3 and 22 a second,
    // 20 a third. 11 ends in 1 but belongs with 20, so a rule that looked only at the last digit
    // would fail here.
    struct {
        int Radius;
        const char* Label;
    } labels[] = {{1, "Размер (радиус): 1 точка"},   {3, "Размер (радиус): 3 точки"},
                  {11, "Размер (радиус): 11 точек"}, {20, "Размер (радиус): 20 точек"},
                  {21, "Размер (радиус): 21 точка"}, {22, "Размер (радиус): 22 точки"}};
    for (const auto& l : labels) {
        f.trckbr7->setValue(l.Radius);
        EXPECT_EQ(f.vrlbl11->text().toStdString(), l.Label);
    }
}

// ---- the crop frame ----

TEST_F(Mouse, TheCropFrameShowsThePaperAndTheCutIsExactlyItsSizeWhiteWhereItMissed) {
    TForm1& f = StartShown(Brown(300, 200));
    f.edt1->setText("0.1");
    f.Shared.ViewOffsetX = 35;
    f.Shared.ViewOffsetY = 5;
    f.N37->trigger();
    // Sizes are in millimetres and divided by the dot size: 10 / 0.1 = 100 dots wide, 5 / 0.1 = 50
    // high. The mouse marks the frame's lower left corner, so it rises from y 150 to y 100.
    f.edt19->setText("10");
    f.edt20->setText("5");
    Move({100, 150});
    // A 100 x 50 dot frame from (100, 100) to (200, 150): its left edge is red.
    const QImage& shown = f.img1->Frame();
    EXPECT_EQ(shown.pixel(100, 101), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(150, 125), qRgb(120, 60, 20)) << "the frame is not filled";
    EXPECT_EQ(shown.pixel(99, 125), qRgb(120, 60, 20));

    f.edt19->setText("100");
    f.edt20->setText("150");
    // The mouse at view (100, 155) is picture (65, 150): the frame spans picture x 65 to
    // 1064 and y -1350 to 149.
    Click({100, 155});
    EXPECT_TRUE(dialogs_.Messages().empty());
    const TBitmap& w = f.Shared.WorkBitmap;
    ASSERT_EQ(w.Width(), 1000);
    ASSERT_EQ(w.Height(), 1500);
    EXPECT_TRUE(SameBits(w, f.Shared.SourceBitmap));
    // Cut (x, y) is picture (x + 65, y - 1350), so this pixel is picture (65, 149). The next one,
    // (234, 1350), is picture (299, 0), the top right corner; one step right or up from there
    // leaves the picture and must be white.
    EXPECT_EQ(ColourAt(w, 0, 1499), RGBColor(120, 60, 20));
    EXPECT_EQ(ColourAt(w, 234, 1350), RGBColor(120, 60, 20));
    EXPECT_EQ(ColourAt(w, 235, 1499), clWhite) << "right of the picture";
    EXPECT_EQ(ColourAt(w, 0, 1349), clWhite) << "above the picture";
    EXPECT_FALSE(f.Shared.CropToolActive);
    EXPECT_FALSE(f.grp6->isVisible());
    // The size fields follow the cut: 1000 and 1500 dots at 0.1 mm are 100 and 150 mm.
    EXPECT_EQ(Text(f.edt2), "100");
    EXPECT_EQ(Text(f.edt3), "150");
    EXPECT_EQ(Text(f.edt5), "1000");
    EXPECT_EQ(Text(f.edt6), "1500");
    // The tool is off: the next drag pans.
    Drag({10, 10}, {20, 10});
    EXPECT_EQ(f.Shared.ViewOffsetX, 45);
}

TEST_F(Mouse, ACropBelowOneDotOrOnABadDotSizeChangesNothingAndTheToolStaysOn) {
    struct {
        const char* DotSize;
        const char* Width;
        const char* Message;
    } cases[] = {
        {"0.1", "0",
         "Размер 0 × 50 точек слишком мал: нужна хотя бы одна точка в ширину и в высоту"},
        {"0.01", "9999",
         "Размер 999900 × 500 точек слишком велик: на такую картинку не хватит памяти"},
    };
    // The sizes come from the same division: 0 / 0.1 gives no dot and 5 / 0.1 gives 50, while 9999
    // / 0.01 by 5 / 0.01 gives 999900 x 500, about 500 million dots. Both are refused before
    // either picture changes.
    for (const auto& c : cases) {
        TForm1& f = StartShown(Brown(30, 20));
        f.N37->trigger();
        f.edt19->setText(c.Width);
        f.edt20->setText("5");
        f.edt1->setText(c.DotSize);
        // Forgets what was shown up to here, so the message list compared below holds only what
        // the click produced.
        dialogs_.ClearShown();
        const TBitmap before = f.Shared.WorkBitmap;
        Click({10, 10});
        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{c.Message});
        EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, before));
        EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, before));
        EXPECT_TRUE(f.Shared.CropToolActive);
    }
}

// ---- the window's own surface ----

TEST_F(Mouse, AReleaseOnTheWindowsSurfaceGivesTheDefaultCursorBack) {
    TForm1& f = StartShown(Brown(10, 10));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The point is one pixel past the right edge of img1, and the event goes to the central widget
    // itself, so the picture's own release handler is not involved.
    Send(f.centralWidget(), QEvent::MouseButtonRelease, {f.img1->width() + 1, 5}, Qt::LeftButton,
         Qt::NoButton);
    // Qt keeps override cursors on a stack and returns null once it is empty, so the release has
    // taken off the one wait cursor set above.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace pyrolux

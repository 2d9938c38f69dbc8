// The text tools in the window: the angled text's group, font dialog, angle field and
// slider, its stamps from real mouse events and what "X" and "Применить" keep; the text
// along an ellipse's group, margin, spinner, preview, close and apply, and its refusal
// of characters that Windows-1251 lacks.

#include <cstddef>
#include <string>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "window/spinner.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

// Delivers one mouse event straight to the target. sendEvent returns only after the handlers have
// run, so a test can check the result on its next line without running the event loop.
void Send(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    // For a press, `button` is also in `buttons`; for a release, `buttons` is already empty,
    // because Qt reports the state after the change.
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// On an all-white start picture, black pixels in the work picture can only come from what a test
// draws.
TBitmap White(int width, int height) {
    return Picture(width, height, [](int, int) { return clWhite; });
}

// Counts exact matches only: a pixel one shade off the colour adds nothing.
std::size_t Count(const TBitmap& picture, TColor colour) {
    std::size_t n = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) n += ColourAt(picture, x, y) == colour;
    return n;
}

// Black pixels of the picture as the view shows it now, but for its border rows and
// columns, on which the rulers may lie.
std::size_t ShownBlack(const TForm1& f) {
    std::size_t n = 0;
    // Written as `x + 1 < Width()`, so a 60 pixel wide picture is scanned from x = 1 to 58, and
    // one narrower than 3 pixels gives 0.
    for (int y = 1; y + 1 < f.Shared.WorkBitmap.Height(); ++y)
        for (int x = 1; x + 1 < f.Shared.WorkBitmap.Width(); ++x)
            n += ShownColour(f, x, y) == clBlack;
    return n;
}

// The helpers send their events to img1 of the running form, so each test calls StartShown before
// it uses them.
class TextTools : public TWindowTest {
protected:
    TForm1& StartShown(const TBitmap& picture) {
        TForm1& f = StartWith(picture);
        f.show();
        // Draws the picture into the view, so that ShownBlack has a current frame to read even
        // before the first mouse event.
        f.redraw(f.Shared.WorkBitmap);
        return f;
    }
    // `at` is a position in the view, not in the picture; callers convert with Over.
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Send(form_->img1, QEvent::MouseButtonPress, at, button, button);
    }
    // No button is held, so this is a hover and not a drag.
    void Move(QPoint at) { Send(form_->img1, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        Send(form_->img1, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        // Hidden after either button, so that pm1 cannot stay open into the test's next step.
        form_->pm1->hide();
    }
    // A view position over the picture point (x, y).
    QPoint Over(int x, int y) const {
        // Only the offset is added, with no scaling: with offsets of 70 and 60, picture point (20,
        // 20) lies at (90, 80) in the view.
        return {form_->Shared.ViewOffsetX + x, form_->Shared.ViewOffsetY + y};
    }
};

// ---- the angled text ----

TEST_F(TextTools, TheAngledTextOpensAndTheFontDialogGivesTheFontOfBothTools) {
    TForm1& f = StartShown(White(60, 40));
    EXPECT_EQ(f.dlgFont1.pixelSize(), 11);
    EXPECT_EQ(f.dlgFont1.family().toStdString(), "Tahoma");
    f.N32->trigger();
    EXPECT_TRUE(f.grp2->isVisibleTo(&f));
    EXPECT_TRUE(f.Shared.AngledTextActive);

    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPixelSize(30);
    chosen.setItalic(true);
    // One answer is queued for two clicks of btn36; the second click finds none left.
    dialogs_.FontAnswers.push_back(chosen);
    f.btn36->click();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].Dialog, "font");
    EXPECT_EQ(f.dlgFont1, chosen);
    EXPECT_EQ(f.Shared.WorkBitmap.Canvas().Font.Font, chosen);
    f.btn36->click();  // cancelled: the font stays
    EXPECT_EQ(f.dlgFont1, chosen);
}

// The two halves are needed together: rounding up would turn 44.5 into 45, and cutting off would
// turn 45.5 into 45.
TEST_F(TextTools, TheAngleFieldAndTheSliderFollowEachOtherRoundingHalvesToEven) {
    TForm1& f = StartShown(White(60, 40));
    f.edt16->setText("100");
    EXPECT_EQ(f.trckbr6->value(), 100);
    f.trckbr6->setValue(30);
    EXPECT_EQ(Text(f.edt16), "30");
    f.edt16->setText("44.5");
    EXPECT_EQ(f.trckbr6->value(), 44);
    f.edt16->setText("45.5");
    EXPECT_EQ(f.trckbr6->value(), 46);
}

TEST_F(TextTools, EachLeftReleaseStampsOnceMoreAndXKeepsTheStampsOnlyInTheWorkPicture) {
    TForm1& f = StartShown(White(200, 120));
    f.edt15->setText("TEXT");
    f.edt16->setText("0");
    f.N32->trigger();
    Move(Over(20, 20));
    EXPECT_GT(ShownBlack(f), 0u) << "the preview under the mouse";
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), 0u);
    Press(Over(20, 20));
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), 0u) << "nothing on the press";
    Release(Over(20, 20), Qt::RightButton);
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), 0u) << "nothing on a right release";
    Press(Over(20, 20));
    Release(Over(20, 20));
    // Measured rather than written as a number, since the count depends on the glyphs of the font
    // in use.
    const std::size_t once = Count(f.Shared.WorkBitmap, clBlack);
    ASSERT_GT(once, 0u);
    // 50 pixels below the first stamp, so the two do not overlap and the total is exactly twice
    // `once`.
    Press(Over(20, 70));
    Release(Over(20, 70));
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), 2 * once);

    f.btn38->click();
    EXPECT_FALSE(f.grp2->isVisibleTo(&f));
    EXPECT_FALSE(f.Shared.AngledTextActive);
    EXPECT_EQ(ShownBlack(f), 2 * once) << "the shown picture keeps them";
    EXPECT_EQ(Count(f.Shared.SourceBitmap, clBlack), 0u);
    Move(Over(100, 60));  // no tool on: no preview any more
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), 2 * once);
    f.N9Click();  // a filter starts from the source picture: the stamps are gone
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), 0u);
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(TextTools, ThePreviewOfATurnedTextLeavesTheRulersUpright) {
    TForm1& f = StartShown(White(200, 120));
    // A click takes the dot size for the rulers: their labels are drawn.
    Press(Over(5, 5), Qt::RightButton);
    // This click must come before the reference frame is taken, or the two frames would differ by
    // the ruler labels.
    Release(Over(5, 5), Qt::RightButton);
    f.redraw(f.Shared.WorkBitmap);
    const QImage before = f.img1->Frame();
    f.edt16->setText("90");
    f.N32->trigger();
    Move(Over(50, 100));
    f.btn38->click();
    // Wipes the preview from the view; a rotation left behind by the turned text would then show
    // in the ruler labels.
    f.redraw(f.Shared.WorkBitmap);
    EXPECT_EQ(f.img1->Frame(), before);
}

TEST_F(TextTools, ApplyKeepsTheStampsInBothPictures) {
    TForm1& f = StartShown(White(200, 120));
    f.edt15->setText("TEXT");
    f.chk3->setChecked(true);
    f.N32->trigger();
    Press(Over(30, 40));
    Release(Over(30, 40));
    const std::size_t stamped = Count(f.Shared.WorkBitmap, clBlack);
    ASSERT_GT(stamped, 0u);
    f.btn37->click();
    EXPECT_FALSE(f.grp2->isVisibleTo(&f));
    EXPECT_FALSE(f.Shared.AngledTextActive);
    EXPECT_EQ(Count(f.Shared.SourceBitmap, clBlack), stamped);
    // The same call removes the stamps after "X"; here they survive because the source picture
    // holds them too.
    f.N9Click();
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), stamped);
}

// ---- the text along an ellipse ----

TEST_F(TextTools, TheEllipseTextPreviewsOnEveryChangeAndXLeavesTheWorkPictureAlone) {
    TForm1& f = StartShown(White(240, 160));
    // Set before the panel opens, so the field has to pick up the slider's value on opening.
    f.trckbr8->setValue(25);
    f.N36->trigger();
    EXPECT_TRUE(f.grp5->isVisibleTo(&f));
    EXPECT_EQ(Text(f.edt17), "25");
    const std::size_t first = ShownBlack(f);
    EXPECT_GT(first, 0u) << "the preview of the start text";
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), 0u);

    f.edt18->setText("");
    EXPECT_EQ(ShownBlack(f), 0u) << "an empty text: the picture redrawn without it";
    f.edt18->setText("Вокруг");
    EXPECT_GT(ShownBlack(f), 0u);
    f.chk5->click();
    // Again a half goes to the even number: 12.5 gives 12.
    f.edt17->setText("12.5");
    EXPECT_EQ(f.trckbr8->value(), 12);
    f.edt17->setText("150");  // beyond the slider: the slider's end comes back
    EXPECT_EQ(f.trckbr8->value(), 100);
    EXPECT_EQ(Text(f.edt17), "100");
    f.trckbr8->setValue(30);
    EXPECT_EQ(Text(f.edt17), "30");

    f.btn44->click();
    EXPECT_FALSE(f.grp5->isVisibleTo(&f));
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), 0u);
    // Stricter than finding no black: one grey or coloured pixel would make the count fall short
    // of 38400.
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clWhite), 240u * 160u);
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(TextTools, TheSpinnerMovesSpacesAndApplyDrawsIntoBothPictures) {
    TForm1& f = StartShown(White(240, 160));
    f.N36->trigger();
    // Five Down clicks raise A to 5 and leave B at 0, not -5. The five Up clicks then bring A back
    // to 0 and B to 5.
    for (int i = 0; i < 5; ++i) f.vrspnr2->DownButton()->click();
    EXPECT_EQ(f.Shared.EllipseTextShiftA, 5);
    EXPECT_EQ(f.Shared.EllipseTextShiftB, 0);
    for (int i = 0; i < 5; ++i) f.vrspnr2->UpButton()->click();
    EXPECT_EQ(f.Shared.EllipseTextShiftA, 0);
    EXPECT_EQ(f.Shared.EllipseTextShiftB, 5);

    // Read before applying, as the reference for both pictures. ShownBlack skips the border and
    // Count does not, so equality also needs the text to stay off the outermost pixels.
    const std::size_t previewed = ShownBlack(f);
    f.btn45->click();
    EXPECT_FALSE(f.grp5->isVisibleTo(&f));
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clBlack), previewed) << "what the preview showed";
    EXPECT_EQ(Count(f.Shared.SourceBitmap, clBlack), previewed);
    // Closing keeps the counters for the next time.
    f.N36->trigger();
    EXPECT_EQ(f.Shared.EllipseTextShiftB, 5);
}

TEST_F(TextTools, ATextThatWindows1251CannotHoldIsRefusedWithAMessage) {
    TForm1& f = StartShown(White(240, 160));
    f.N36->trigger();
    // Setting the text already triggers a preview, which gives the first message; applying tries
    // again and gives the second.
    f.edt18->setText(QString::fromUtf8("日本"));
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_NE(dialogs_.Messages()[0].find("Windows-1251"), std::string::npos);
    EXPECT_NE(dialogs_.Messages()[0].find("日"), std::string::npos);
    f.btn45->click();
    EXPECT_EQ(dialogs_.Messages().size(), 2u);
    EXPECT_EQ(Count(f.Shared.WorkBitmap, clWhite), 240u * 160u) << "nothing drawn";
}

}  // namespace
}  // namespace pyrolux

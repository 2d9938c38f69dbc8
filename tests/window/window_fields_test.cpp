// The working-parameter panel as a user meets it: number fields that take only what
// their range allows, a long dpi figure shown from its start, the zero point kept
// across starts, the status line over the empty tool place, Apply in the menu and the
// open dialog's filter.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>

#include "window/number_field.h"
#include "window/status_line.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

using FieldsTest = TWindowTest;

// Types the text into the field key by key, as a user does, after emptying it.
void Type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field, &erase);
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

TEST_F(FieldsTest, NumberFieldsTakeOnlyWhatTheirRangeAllows) {
    TForm1& f = Start();
    f.show();
    struct {
        QLineEdit* TForm1::*Field;
        const char* Typed;
        const char* Shown;
    } cases[] = {
        // Letters and signs never get in; digits up to the maximum do.
        {&TForm1::edt8, "3a0b0", "300"},
        {&TForm1::edt8, "10000", "10000"},
        {&TForm1::edt8, "99999", "9999"},
        {&TForm1::edt8, "-5", "5"},
        {&TForm1::edt8, "1.5", "15"},
        {&TForm1::edt7, "10000", "1000"},
        {&TForm1::edt7, "0", "0"},
        // Passes: 1 to 100, so no 0 and no leading zero.
        {&TForm1::edt14, "0", ""},
        {&TForm1::edt14, "05", "5"},
        {&TForm1::edt14, "100", "100"},
        {&TForm1::edt14, "101", "10"},
        {&TForm1::edt6, "12345", "1234"},
        // Decimal fields: one point; a comma typed becomes the point.
        {&TForm1::edt1, "0,15", "0.15"},
        {&TForm1::edt1, "0.1.5", "0.15"},
        {&TForm1::edt1, "abc", ""},
        {&TForm1::edt1, "-0.2", "0.2"},
        {&TForm1::edt4, "84,67", "84.67"},
        {&TForm1::edt4, "10000", "1000"},
        {&TForm1::edt2, "12,5", "12.5"},
        {&TForm1::edt3, "9999.5", "9999."},
    };
    for (const auto& c : cases) {
        QLineEdit* field = f.*c.Field;
        Type(field, QString::fromUtf8(c.Typed));
        EXPECT_EQ(Text(field), c.Shown)
            << field->objectName().toStdString() << " typed " << c.Typed;
    }
}

TEST_F(FieldsTest, TheValidatorJudgesEveryTextOfTheRange) {
    struct {
        TNumberRange Range;
        const char* Text;
        QValidator::State State;
    } cases[] = {
        {{1, 100}, "", QValidator::Intermediate},
        {{1, 100}, "0", QValidator::Invalid},
        {{1, 100}, "1", QValidator::Acceptable},
        {{1, 100}, "100", QValidator::Acceptable},
        {{1, 100}, "101", QValidator::Invalid},
        {{1, 100}, " 5", QValidator::Invalid},
        {{1, 100}, "$1F", QValidator::Invalid},
        {{10, 500}, "5", QValidator::Intermediate},               // on its way to 50
        {{10, 50}, "6", QValidator::Invalid},                     // 60 and more lie above
        {{0, 9999, false, true}, "0", QValidator::Intermediate},  // on its way to 0.2
        {{0, 9999, false, true}, "0.", QValidator::Intermediate},
        {{0, 9999, false, true}, ".", QValidator::Intermediate},
        {{0, 9999, false, true}, ".5", QValidator::Acceptable},
        {{0, 9999, false, true}, "00.5", QValidator::Invalid},
        {{0, 9999, false, true}, "1e3", QValidator::Invalid},
        {{0, 9999, false, true}, "0,2", QValidator::Acceptable},
    };
    for (const auto& c : cases) {
        TNumberValidator validator(c.Range, nullptr);
        QString text = QString::fromUtf8(c.Text);
        int position = 0;
        EXPECT_EQ(validator.validate(text, position), c.State) << c.Text;
    }
    // Leaving an integer field below its minimum puts the minimum in.
    TNumberValidator passes({1, 100}, nullptr);
    QString text;
    passes.fixup(text = "");
    EXPECT_EQ(text, "");
    TNumberValidator tens({10, 500}, nullptr);
    tens.fixup(text = "5");
    EXPECT_EQ(text, "10");
}

TEST_F(FieldsTest, EachNumberFieldStatesItsRangeInItsTooltip) {
    TForm1& f = Start();
    struct {
        QLineEdit* TForm1::*Field;
        const char* Tooltip;
    } cases[] = {
        {&TForm1::edt7, "Время прожига (мс): целое число от 0 до 9999"},
        {&TForm1::edt8, "Рабочая подача: целое число от 0 до 10000"},
        {&TForm1::edt14, "Кол-во проходов: целое число от 1 до 100"},
        {&TForm1::edt1, "Размер точки (мм): число больше 0, до 9999"},
        {&TForm1::edt4, "dpi: число от 0 до 9999"},
        {&TForm1::edt2, "Ширина (мм): число от 0 до 9999"},
        {&TForm1::edt6, "Высота (пикс.): целое число от 0 до 9999"},
    };
    for (const auto& c : cases) EXPECT_EQ((f.*c.Field)->toolTip().toStdString(), c.Tooltip);
}

TEST_F(FieldsTest, TheDpiFieldShowsALongValueFromItsStart) {
    TForm1& f = StartWith(Picture(10, 10, [](int, int) { return clWhite; }));
    f.show();
    f.edt1->setText("0.31");
    f.vrspnr1DownClick();  // 0.3 mm: 84.6666666666667 dpi
    EXPECT_EQ(Text(f.edt4), "84.6666666666667");
    EXPECT_EQ(f.edt4->cursorPosition(), 0);
    // The usual figures fit whole.
    const int room = f.edt4->contentsRect().width() - 8;
    EXPECT_GE(room, f.edt4->fontMetrics().horizontalAdvance("84.6667"));
}

TEST_F(FieldsTest, TheZeroPointIsKeptAcrossStarts) {
    {
        TForm1& f = Start();
        EXPECT_TRUE(f.rb1->isChecked()) << "bottom-left at the first start";
        f.rb3->setEnabled(true);
        f.rb3->setChecked(true);
        f.Command([&] { f.FormDestroy(); });
    }
    std::ifstream ini(folder_ / "Pyrolux.ini");
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Zero]"), std::string::npos);
    EXPECT_NE(text.find("point=bottom-right"), std::string::npos);

    TForm1& f = Start();
    EXPECT_TRUE(f.rb3->isChecked());
    EXPECT_FALSE(f.rb1->isChecked());
    // Only the button: the start picture gets no rulers before a picture is opened.
    EXPECT_FALSE(f.Shared.ZeroBottomRight);
}

void MoveOver(QWidget* target, QPoint at) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(target->mapToGlobal(at)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(FieldsTest, TheStatusLineClearsOverTheEmptyToolPlaceToo) {
    TForm1& f = Start();
    f.show();
    // Without tracking the place would never hear of a move without a button.
    EXPECT_TRUE(f.ToolPlace->hasMouseTracking());
    f.stat1->SetPanelText(0, "/home/user/photo.jpg");
    MoveOver(f.ToolPlace, f.ToolPlace->rect().center());
    EXPECT_EQ(f.stat1->PanelText(0), "");

    // Over a tool group that shows there, a control, it stays.
    f.grp6->show();
    f.stat1->SetPanelText(0, "/home/user/photo.jpg");
    MoveOver(f.ToolPlace, f.ToolPlace->rect().center());
    EXPECT_EQ(f.stat1->PanelText(0), "/home/user/photo.jpg");
}

TEST_F(FieldsTest, ApplyInTheEditMenuCommitsTheShownPicture) {
    TForm1& f = StartWith(Distinct(6, 4));
    EXPECT_EQ(f.Apply1->text().toStdString(), "Применить");
    EXPECT_EQ(f.Apply1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    EXPECT_TRUE(f.N17->actions().contains(f.Apply1));
    f.N5->trigger();  // dots, shown but not applied
    ASSERT_FALSE(SameBits(f.Shared.WorkBitmap, f.Shared.SourceBitmap));
    f.Apply1->trigger();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, f.Shared.SourceBitmap));
    // Mirroring now keeps the dots.
    const TBitmap dots = f.Shared.SourceBitmap;
    f.N13->trigger();
    f.N13->trigger();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, dots));
}

TEST_F(FieldsTest, TheOpenDialogOffersAllPicturesFirst) {
    TForm1& f = Start();
    f.N10->trigger();  // cancelled
    ASSERT_FALSE(dialogs_.Shown().empty());
    const std::string filter = dialogs_.Shown().front().Filter;
    EXPECT_EQ(filter.substr(0, filter.find('|', filter.find('|') + 1)),
              "Все изображения (*.jpg *.jpeg *.bmp)|*.jpg;*.jpeg;*.bmp");
    EXPECT_EQ(QtFileFilter(filter),
              "Все изображения (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;Bitmaps (*.bmp)");
}

}  // namespace
}  // namespace pyrolux

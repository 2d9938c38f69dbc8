// The text tools: the angled text (grp2), whose preview and stamp the picture's mouse
// handlers run while it is on, and the text along an ellipse (grp5), which draws its
// preview on every change of its controls. Both write in the font of the shared font
// dialog dlgFont1.

#include <algorithm>
#include <cstdint>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "core/error.h"
#include "core/numbers.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/number_field.h"
#include "window/spinner.h"

namespace pyrolux {
namespace {

// A whole number of the field: its value rounded, halves to even.
int RoundedField(const QLineEdit* field) {
    return static_cast<int>(RoundHalfEven(StrToFloatExt(field->text().toStdString())));
}

}  // namespace

void TForm1::WireText() {
    // The font dialog starts with Tahoma, 11 pixels high.
    TFont start;
    start.Font = QFont(QStringLiteral("Tahoma"));
    start.SetHeight(-11);
    dlgFont1 = start.Font;

    MakeNumberField(edt16, {0, 360, false}, {"Угол поворота", "Angle"});
    MakeNumberField(edt17, {0, 360, false}, {"Отступ от края", "Margin"});

    auto onClick = [this](QAbstractButton* button, void (TForm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { Command([&] { (this->*handler)(); }); });
    };
    connect(N32, &QAction::triggered, this, [this] { Command([this] { N32Click(); }); });
    onClick(btn36, &TForm1::btn36Click);
    onClick(btn37, &TForm1::btn37Click);
    onClick(btn38, &TForm1::btn38Click);

    connect(N36, &QAction::triggered, this, [this] { Command([this] { N36Click(); }); });
    connect(edt17, &QLineEdit::textChanged, this, [this] { Command([this] { edt17Change(); }); });
    connect(trckbr8, &QSlider::valueChanged, this,
            [this] { Command([this] { trckbr8Change(); }); });
    connect(edt18, &QLineEdit::textChanged, this,
            [this] { Command([this] { DrawTextOnEllipse(); }); });
    onClick(chk5, &TForm1::DrawTextOnEllipse);
    onClick(chk6, &TForm1::DrawTextOnEllipse);
    vrspnr2->OnUp = [this] { Command([this] { vrspnr2UpClick(); }); };
    vrspnr2->OnDown = [this] { Command([this] { vrspnr2DownClick(); }); };
    onClick(btn43, &TForm1::btn43Click);
    onClick(btn45, &TForm1::btn45Click);
    onClick(btn44, &TForm1::btn44Click);
}

// ---- the angled text ----

TAngledTextSettings TForm1::AngledTextSettings() const {
    return {edt15->text().toStdString(), RoundedField(edt16), chk3->isChecked(), chk4->isChecked(),
            dlgFont1};
}

void TForm1::N32Click() {
    grp2->show();
    Shared.AngledTextActive = true;
}

void TForm1::btn36Click() {
    // Preview and stamp read the dialog's font afresh; nothing is redrawn here.
    if (const std::optional<QFont> font = Environment.Dialogs.ChooseFont(dlgFont1)) {
        dlgFont1 = *font;
        Shared.WorkBitmap.Canvas().Font.Font = dlgFont1;
    }
}

void TForm1::btn37Click() {
    grp2->hide();
    Shared.AngledTextActive = false;
    btn4Click();
}

void TForm1::btn38Click() {
    // The stamps stay in the work picture, not in the source picture; the last
    // preview stays on screen until the next redraw.
    grp2->hide();
    Shared.AngledTextActive = false;
}

// ---- the text along an ellipse ----

TEllipseTextSettings TForm1::EllipseTextSettings() const {
    return {edt18->text().toStdString(), RoundedField(edt17), chk5->isChecked(), chk6->isChecked(),
            dlgFont1};
}

void TForm1::DrawTextOnEllipse() {
    const TEllipseTextSettings settings = EllipseTextSettings();
    redraw(Shared.WorkBitmap);
    PreviewEllipseText(Shared.ViewBitmap, {Shared.ViewOffsetX, Shared.ViewOffsetY},
                       {Shared.WorkBitmap.Width(), Shared.WorkBitmap.Height()}, settings,
                       {Shared.EllipseTextShiftA, Shared.EllipseTextShiftB});
    ShowViewBitmap();
}

void TForm1::N36Click() {
    grp5->show();
    {
        // One preview, below, for the field and the slider together.
        const QSignalBlocker blocker(edt17);
        edt17->setText(QString::number(trckbr8->value()));
    }
    DrawTextOnEllipse();
}

void TForm1::edt17Change() {
    // While the field holds no number yet (empty while it is retyped) the slider and
    // the preview wait for one.
    long double margin;
    try {
        margin = StrToFloatExt(edt17->text().toStdString());
    } catch (const Error&) {
        return;
    }
    // The slider keeps to its range (1 to 100); when it moves, its change writes its
    // position back into the field.
    trckbr8->setValue(static_cast<int>(
        std::clamp<std::int64_t>(RoundHalfEven(margin), trckbr8->minimum(), trckbr8->maximum())));
    DrawTextOnEllipse();
}

void TForm1::trckbr8Change() {
    edt17->setText(QString::number(trckbr8->value()));
    DrawTextOnEllipse();
}

void TForm1::vrspnr2UpClick() {
    TEllipseTextShift shift{Shared.EllipseTextShiftA, Shared.EllipseTextShiftB};
    EllipseTextUp(shift);
    Shared.EllipseTextShiftA = shift.A;
    Shared.EllipseTextShiftB = shift.B;
    DrawTextOnEllipse();
}

void TForm1::vrspnr2DownClick() {
    TEllipseTextShift shift{Shared.EllipseTextShiftA, Shared.EllipseTextShiftB};
    EllipseTextDown(shift);
    Shared.EllipseTextShiftA = shift.A;
    Shared.EllipseTextShiftB = shift.B;
    DrawTextOnEllipse();
}

void TForm1::btn43Click() {
    if (const std::optional<QFont> font = Environment.Dialogs.ChooseFont(dlgFont1)) {
        dlgFont1 = *font;
        Shared.WorkBitmap.Canvas().Font.Font = dlgFont1;
    }
    DrawTextOnEllipse();
}

void TForm1::btn44Click() {
    // Nothing is drawn into the work picture; the last preview stays on screen.
    grp5->hide();
}

void TForm1::btn45Click() {
    grp5->hide();
    StampEllipseText(Shared.WorkBitmap, EllipseTextSettings(),
                     {Shared.EllipseTextShiftA, Shared.EllipseTextShiftB});
    redraw(Shared.WorkBitmap);
    btn4Click();
}

}  // namespace pyrolux

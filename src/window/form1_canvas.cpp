// Commands that change the extent of the picture: the canvas size (the picture centred
// on a white canvas of a size in millimetres), crop to a paper size (the group that
// sets the crop frame; the frame and the cut are the mouse tool's), and a new project
// (a blank picture of a size in dots and a colour). Every number of a command is read
// and the new picture built before either picture changes, so that a bad field or a
// size that cannot be held leaves both pictures as they were.

#include <new>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include "core/numbers.h"
#include "tools/picture_size.h"
#include "window/dialogs.h"
#include "window/form1.h"

namespace pyrolux {
namespace {

struct TPaper {
    int Short;  // millimetres
    int Long;
};
// The ISO 216 A series, A0 to A10, portrait.
constexpr TPaper kPapers[] = {{841, 1189}, {594, 841}, {420, 594}, {297, 420},
                              {210, 297},  {148, 210}, {105, 148}, {74, 105},
                              {52, 74},    {37, 52},   {26, 37}};

long double NumberIn(const QLineEdit* field) { return StrToFloatExt(field->text().toStdString()); }
std::int32_t IntegerIn(const QLineEdit* field) { return StrToInt(field->text().toStdString()); }

QString SizeLabel(const std::string& langText, const char* russian, std::int64_t mm,
                  const std::string& unit) {
    if (!langText.empty()) return QString::fromStdString(langText + ": " + IntToStr(mm) + unit);
    return QString::fromUtf8(russian) + QString::number(mm) + QStringLiteral("мм");
}

// Both pictures become the new one. The copy is made first, so that a failure to make
// it leaves them as they were.
void Replace(TSharedState& shared, TBitmap picture) {
    TBitmap copy;
    try {
        copy = picture;
    } catch (const std::bad_alloc&) {
        throw TPictureSizeError(TPictureSizeError::TooLarge, picture.Width(), picture.Height());
    }
    shared.SourceBitmap.Swap(picture);
    shared.WorkBitmap.Swap(copy);
}

}  // namespace

// ---- canvas size ----

void TForm1::N39Click() {
    grp8->show();
    const long double d = NumberIn(edt1);
    const std::int64_t w = RoundHalfEven(Shared.SourceBitmap.Width() * d);
    const std::int64_t h = RoundHalfEven(Shared.SourceBitmap.Height() * d);
    vrlbl21->setText(SizeLabel(Shared.LangText[31], "Ширина: ", w, Shared.LangText[5]));
    vrlbl22->setText(SizeLabel(Shared.LangText[32], "Высота: ", h, Shared.LangText[5]));
    edt24->setText(QString::number(w));
    edt25->setText(QString::number(h));
}

void TForm1::btn55Click() {
    RememberStep("Размер холста");
    grp8->hide();
    const long double d = NumberIn(edt1);
    const std::int64_t width = MillimetresToDots(IntegerIn(edt24), d);
    const std::int64_t height = MillimetresToDots(IntegerIn(edt25), d);
    // From the work picture, so that a filter result not yet applied stays.
    Replace(Shared, PlaceOnCanvas(Shared.WorkBitmap, width, height));
    edt2->setText(edt24->text());
    edt3->setText(edt25->text());
    edt5->setText(QString::number(width));
    edt6->setText(QString::number(height));
    redraw(Shared.WorkBitmap);
}

void TForm1::btn54Click() { grp8->hide(); }

// ---- crop to size ----

void TForm1::N37Click() {
    grp6->show();
    Shared.CropToolActive = true;
}

void TForm1::CropPreset(int paper) {
    edt19->setText(QString::number(kPapers[paper].Short));
    edt20->setText(QString::number(kPapers[paper].Long));
}

void TForm1::rb7Click() { CropPreset(0); }
void TForm1::rb8Click() { CropPreset(1); }
void TForm1::rb9Click() { CropPreset(2); }
void TForm1::rb10Click() { CropPreset(3); }
void TForm1::rb11Click() { CropPreset(4); }
void TForm1::rb12Click() { CropPreset(5); }
void TForm1::rb13Click() { CropPreset(6); }
void TForm1::rb14Click() { CropPreset(7); }
void TForm1::rb15Click() { CropPreset(8); }
void TForm1::rb16Click() { CropPreset(9); }
void TForm1::rb17Click() { CropPreset(10); }

void TForm1::btn48Click() {
    const QString x = edt19->text();
    edt19->setText(edt20->text());
    edt20->setText(x);
}

void TForm1::btn47Click() {
    grp6->hide();
    Shared.CropToolActive = false;
}

void TForm1::btn46Click() { btn47Click(); }

// ---- new project ----

void TForm1::N42Click() { grp9->show(); }

void TForm1::btn57Click() {
    if (std::optional<QColor> colour =
            Environment.Dialogs.ChooseColor(pnl3->palette().color(QPalette::Window))) {
        QPalette palette = pnl3->palette();
        palette.setColor(QPalette::Window, *colour);
        pnl3->setPalette(palette);
    }
}

void TForm1::btn58Click() { grp9->hide(); }

void TForm1::btn56Click() {
    RememberStep("Создать новый проект");
    grp9->hide();
    const std::int32_t width = IntegerIn(edt26);
    const std::int32_t height = IntegerIn(edt27);
    const long double dotSize = NumberIn(edt1);
    const QColor colour = pnl3->palette().color(QPalette::Window);
    // Filled at 24 bits and turned clockwise by a quarter four times, which brings it
    // back to its orientation at 32 bits, as the quarter-turn command leaves a picture.
    Replace(Shared, NewProjectPicture(width, height,
                                      RGBColor(static_cast<std::uint8_t>(colour.red()),
                                               static_cast<std::uint8_t>(colour.green()),
                                               static_cast<std::uint8_t>(colour.blue()))));
    AttachPixels(*Shared.SourcePixels, Shared.WorkBitmap);
    ShowPictureSize(width, height, dotSize);
    // A fitted view fits the new picture; otherwise the view stays where it is.
    if (ViewFits()) ApplyZoomMode();
    redraw(Shared.WorkBitmap);

    // The commands come on as opening a picture turns them on; the pop-up menu's items
    // stay as they are.
    N17->menuAction()->setEnabled(true);
    N3->menuAction()->setEnabled(true);
    nc1->setEnabled(true);
    btn1->setEnabled(true);
    for (QRadioButton* corner : {rb1, rb2, rb3, rb4, rb18}) corner->setEnabled(true);
}

}  // namespace pyrolux

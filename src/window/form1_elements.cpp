// The element group grp7: clip-art and frames from the element folders or from any
// picture file, sized in millimetres, turned, stamped with the mouse (the element mouse
// tool) or fitted over the whole picture as a frame, and committed with "ОК". The
// element list and the element folder command.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include "core/numbers.h"
#include "core/user_folders.h"
#include "image/color_keyed.h"
#include "tools/element_tool.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/status_line.h"

namespace pyrolux {
namespace {

constexpr const char* kElementFilter =
    "Все изображения (*.jpg *.jpeg *.bmp)|*.jpg;*.jpeg;*.bmp|"
    "JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp";

constexpr TText kNoElements = {"В папке элементов нет ни одного элемента: %1",
                               "The element folder holds no elements: %1"};

long double NumberIn(const QLineEdit* field) { return StrToFloatExt(field->text().toStdString()); }

}  // namespace

void TForm1::WireElements() {
    auto onClick = [this](QPushButton* button, void (TForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { Command([this, handler] { (this->*handler)(); }); });
    };
    connect(N38, &QAction::triggered, this, [this] { Command([this] { N38Click(); }); });
    connect(N40, &QAction::triggered, this, [this] { Command([this] { N40Click(); }); });
    // A name picked in the list; typing into the list's field chooses nothing.
    connect(cbb2, &QComboBox::textActivated, this, [this] { Command([this] { cbb2Change(); }); });
    connect(chk8, &QCheckBox::clicked, this, [this] { Command([this] { chk8Click(); }); });
    onClick(btn59, &TForm1::btn59Click);
    onClick(btn60, &TForm1::btn60Click);
    onClick(btn50, &TForm1::btn50Click);
    onClick(btn51, &TForm1::btn51Click);
    onClick(btn53, &TForm1::btn53Click);
    onClick(btn49, &TForm1::btn49Click);
    onClick(btn52, &TForm1::btn52Click);
}

// The one place where the element list is built: every element folder's names.
void TForm1::FillElementList() {
    cbb2->clear();
    for (const std::string& name : ResourceListNames(ElementFolders()))
        cbb2->addItem(QString::fromStdString(name));
}

TColor TForm1::ElementKeyColour() const {
    const QColor colour = pnl4->palette().color(QPalette::Window);
    return RGBColor(static_cast<std::uint8_t>(colour.red()),
                    static_cast<std::uint8_t>(colour.green()),
                    static_cast<std::uint8_t>(colour.blue()));
}

// A loaded element: shown in its box, scaled to fit with its proportions kept, and made
// both element pictures; the size fields show it in millimetres. The dot size is read
// first, so that a bad dot-size field leaves everything as it was.
void TForm1::TakeElement(const TBitmap& loaded) {
    const long double d = NumberIn(edt1);
    const QImage image = ViewImage(loaded);
    img3->setPixmap(QPixmap::fromImage(
        image.scaled(img3->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    SetElement({Shared.ElementWorkBitmap, Shared.ElementBitmap}, loaded);
    ShowElementSize(d);
}

void TForm1::ShowElementSize(long double dotSize) {
    edt21->setText(QString::fromStdString(FloatToStr(Shared.ElementWorkBitmap.Width() * dotSize)));
    edt22->setText(QString::fromStdString(FloatToStr(Shared.ElementWorkBitmap.Height() * dotSize)));
}

void TForm1::N38Click() {
    grp7->show();
    Shared.ElementToolActive = true;
    if (cbb2->count() == 0) {
        // Nothing to choose: the group opens as it is, and the status line says where
        // elements would be found.
        stat1->SetPanelText(
            0, QString::fromUtf8(Text(kNoElements))
                   .arg(QString::fromStdString(UserFilesFolder(ElementFolders()).string()))
                   .toStdString());
        return;
    }
    cbb2->setCurrentIndex(0);
    cbb2->setEditText(cbb2->itemText(0));
    cbb2Change();
}

void TForm1::cbb2Change() {
    TakeElement(LoadListedElement(ElementFile(cbb2->currentText().toStdString())));
}

void TForm1::btn59Click() {
    if (std::optional<std::filesystem::path> file = Environment.Dialogs.OpenPicture(
            {"Загрузить изображение", kElementFilter, ".bmp", kElementFolder}))
        TakeElement(LoadElementPicture(*file));
}

void TForm1::btn60Click() {
    if (std::optional<QColor> colour =
            Environment.Dialogs.ChooseColor(pnl4->palette().color(QPalette::Window))) {
        QPalette palette = pnl4->palette();
        palette.setColor(QPalette::Window, *colour);
        pnl4->setPalette(palette);
    }
}

void TForm1::btn50Click() {
    redraw(Shared.WorkBitmap);
    if (edt21->text().isEmpty() || edt22->text().isEmpty()) return;
    const long double d = NumberIn(edt1);
    ScaleElement({Shared.ElementWorkBitmap, Shared.ElementBitmap}, d, NumberIn(edt21));
    ShowElementSize(d);
    ShowViewBitmap();
}

void TForm1::chk8Click() {
    redraw(Shared.WorkBitmap);
    if (chk8->isChecked()) {
        // No placing with the mouse while the element is fitted.
        Shared.ElementToolActive = false;
        if (edt21->text().isEmpty() || edt22->text().isEmpty()) return;
        const long double d = NumberIn(edt1);
        FitElement({Shared.ElementWorkBitmap, Shared.ElementBitmap},
                   {Shared.WorkBitmap.Width(), Shared.WorkBitmap.Height()});
        ShowElementSize(d);
        // The fitted element over the whole picture.
        DrawColorKeyed(Shared.ViewBitmap, {Shared.ViewOffsetX, Shared.ViewOffsetY}, clWhite,
                       Shared.ElementWorkBitmap);
    } else {
        Shared.ElementToolActive = true;
        UnfitElement({Shared.ElementWorkBitmap, Shared.ElementBitmap});
    }
    ShowViewBitmap();
}

void TForm1::btn51Click() {
    TurnElement(Shared.ElementWorkBitmap, 90);
    redraw(Shared.WorkBitmap);
}

void TForm1::btn53Click() {
    const double angle = static_cast<double>(RoundHalfEven(NumberIn(edt23)));
    // The listed element afresh: earlier scaling and turning are dropped.
    SetElement({Shared.ElementWorkBitmap, Shared.ElementBitmap},
               LoadListedElement(ElementFile(cbb2->currentText().toStdString())));
    TurnElement(Shared.ElementWorkBitmap, angle);
    redraw(Shared.WorkBitmap);
}

void TForm1::btn49Click() {
    grp7->hide();
    Shared.ElementToolActive = false;
    if (chk8->isChecked())
        DrawColorKeyed(Shared.WorkBitmap, {0, 0}, clWhite, Shared.ElementWorkBitmap);
    CommitWork();
}

void TForm1::btn52Click() {
    grp7->hide();
    Shared.ElementToolActive = false;
}

void TForm1::N40Click() { OpenFolder(UserFilesFolder(ElementFolders())); }

}  // namespace pyrolux

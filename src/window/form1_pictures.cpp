// Pictures in and out: opening a JPEG or BMP file as the new picture, reading it again
// (revert), saving the work picture as a BMP file, and copying and pasting through the
// system clipboard.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "core/error.h"
#include "core/numbers.h"
#include "image/bmp.h"
#include "image/jpeg.h"
#include "image/picture_file.h"
#include "image/view.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/status_line.h"

namespace pyrolux {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOpenFilter =
    "Все изображения (*.jpg *.jpeg *.bmp)|*.jpg;*.jpeg;*.bmp|"
    "JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp";
constexpr const char* kSaveFilter = "Bitmap picture (*.bmp)|*.bmp";
constexpr const char* kUnsupportedClipboard = "Unsupported clipboard format";

// A clipboard image as a 32-bit picture. Transparent parts become white, the colour of
// the material where nothing is burnt, rather than the black that they would read as.
TBitmap BitmapFromImage(QImage image) {
    if (image.isNull()) throw Error(kUnsupportedClipboard);
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, image);
        image = std::move(opaque);
    } else {
        image.convertTo(QImage::Format_RGB32);
    }
    // Format_RGB32 keeps a pixel as the word 0xFFRRGGBB: in memory blue, green, red and
    // a fourth byte, which the program's pictures hold as 0.
    TBitmap picture(image.width(), image.height(), TPixelFormat::pf32bit);
    const auto width = static_cast<std::size_t>(image.width());
    for (int y = 0; y < image.height(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::uint8_t* to = picture.ScanLine(y);
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = from[x] & 0x00FFFFFFu;
            std::memcpy(to + 4 * x, &pixel, 4);
        }
    }
    return picture;
}

bool ClipboardHoldsData() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && !data->formats().isEmpty();
}

}  // namespace

void TForm1::LoadPicClick() { OpenPicture(std::nullopt); }

void TForm1::OpenPictureFile(const fs::path& file) { OpenPicture(file); }

void TForm1::OpenPicture(const std::optional<fs::path>& given) {
    // Even a cancelled dialog drops a filter result not yet applied, so it is a step.
    RememberStep("Загрузить изображение");
    N35->setEnabled(true);
    N26->setEnabled(true);
    Shared.ViewOffsetX = 35;
    Shared.ViewOffsetY = 5;
    SetDotSize(Shared, StrToFloat(edt1->text().toStdString()));
    SetZeroPointFlags(Shared, rb1->isChecked(), rb2->isChecked(), rb3->isChecked(),
                      rb4->isChecked());

    if (std::optional<fs::path> file =
            given ? given
                  : Environment.Dialogs.OpenPicture(
                        {"Загрузить изображение", kOpenFilter, ".jpg", kPictureFolder})) {
        CurrentPictureFile = *file;
        LoadPicFile();
    }

    // Also without a new file: the source picture becomes the working picture, and a
    // filter result not yet applied is dropped.
    repaint();
    Shared.WorkBitmap = Shared.SourceBitmap;
    ApplyZoomMode();
    redraw(Shared.WorkBitmap);
    AttachPixels(*Shared.SourcePixels, Shared.SourceBitmap);
    AttachPixels(*Shared.WorkPixels, Shared.WorkBitmap);

    N17->menuAction()->setEnabled(true);
    N3->menuAction()->setEnabled(true);
    nc1->setEnabled(true);
    btn1->setEnabled(true);
    for (QRadioButton* corner : {rb1, rb2, rb3, rb4, rb18}) corner->setEnabled(true);
}

void TForm1::LoadPicFile() {
    try {
        stat1->SetPanelText(0, CurrentPictureFile.string());
        const long double dotSize = StrToFloatExt(edt1->text().toStdString());
        // Read completely before anything changes, so that a file that fails keeps the
        // previous picture; the new one then takes its place without a copy.
        TBitmap picture = LoadPictureFile(CurrentPictureFile);
        Shared.SourceBitmap.Swap(picture);
        ShowPictureSize(Shared.SourceBitmap.Width(), Shared.SourceBitmap.Height(), dotSize);
    } catch (...) {
        // The sliders follow the source picture also when the file failed.
        LimitVignetteSliders();
        throw;
    }
    LimitVignetteSliders();
}

void TForm1::ShowPictureSize(int width, int height, long double dotSize) {
    edt2->setText(QString::fromStdString(FloatToStr(width * dotSize)));
    edt5->setText(QString::fromStdString(IntToStr(width)));
    edt3->setText(QString::fromStdString(FloatToStr(height * dotSize)));
    edt6->setText(QString::fromStdString(IntToStr(height)));
}

// The radius may reach the picture's height, the lightening half of it less 5. A
// picture less than 12 pixels high would give the lightening a maximum below its
// minimum 1; the maximum then stays at 1, so that such a picture opens like any other.
// A slider above its new maximum moves down to it and runs its change handling.
void TForm1::LimitVignetteSliders() {
    const int height = Shared.SourceBitmap.Height();
    trckbr5->setMaximum(std::max(height, trckbr5->minimum()));
    trckbr4->setMaximum(std::max(height / 2 - 5, trckbr4->minimum()));
}

void TForm1::AttachPixels(TQuickPixels& pixels, TBitmap& bitmap) {
    if (bitmap.Height() >= 2) {
        pixels.Attach(bitmap);
        return;
    }
    // The accessor measures its row step between rows 0 and 1; it refuses a single
    // row and stays unattached, which its users find when they attach it themselves.
    try {
        pixels.Attach(bitmap);
    } catch (const std::exception&) {
    }
}

void TForm1::N4Click() {
    RememberStep("Вернуть оригинал");
    LoadPicFile();
    repaint();
    Shared.WorkBitmap = Shared.SourceBitmap;
    redraw(Shared.WorkBitmap);
}

void TForm1::N12Click() {
    std::optional<fs::path> chosen = Environment.Dialogs.SaveFileUnconfirmed(
        {"Сохранить изображение", kSaveFilter, "", kPictureFolder});
    if (!chosen) return;
    // The extension is appended to whatever name was chosen, so the question about
    // replacing a file is asked here, about the file really written.
    fs::path file = *chosen;
    file += ".bmp";
    std::error_code ec;
    if (fs::exists(file, ec) &&
        Environment.Dialogs.ShowMessage(
            "Файл " + file.filename().string() + " уже существует. Заменить его?",
            TMessageKind::Confirmation, TMessageButtons::YesNo) != TMessageAnswer::Yes)
        return;
    SaveBmpFile(Shared.WorkBitmap, file);
}

void TForm1::N24Click() {
    // The source picture: a filter result not yet applied stays out of the clipboard.
    QGuiApplication::clipboard()->setImage(ViewImage(Shared.SourceBitmap));
}

void TForm1::N25Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!ClipboardHoldsData()) return;
    if (!clipboard->mimeData()->hasImage()) throw Error(kUnsupportedClipboard);
    TBitmap picture = BitmapFromImage(clipboard->image());
    RememberStep("Вставить из буфера");
    Shared.SourceBitmap.Swap(picture);
    Shared.WorkBitmap = Shared.SourceBitmap;
    redraw(Shared.WorkBitmap);
    ShowPictureSize(Shared.SourceBitmap.Width(), Shared.SourceBitmap.Height(),
                    StrToFloatExt(edt1->text().toStdString()));
    clipboard->clear();
}

void TForm1::pm1Popup() { N26->setEnabled(ClipboardHoldsData()); }

}  // namespace pyrolux

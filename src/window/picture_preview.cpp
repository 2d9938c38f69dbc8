#include "window/picture_preview.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/file_reading.h"
#include "image/bmp.h"
#include "image/jpeg.h"
#include "image/picture_file.h"
#include "image/view.h"

namespace pyrolux {
namespace {

QSize Fitted(QSize size) {
    const QSize box(TPicturePreview::kBoxSize, TPicturePreview::kBoxSize);
    if (size.width() <= box.width() && size.height() <= box.height()) return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// A BMP file is read by the program's own reader, which accepts exactly what opening
// accepts; BMP files hold no compression worth skipping, so reading them in full is
// quick.
QImage ReadBmpPreview(const QString& path, QSize& size) {
    try {
        const TBitmap picture = LoadBmpFile(std::filesystem::path(path.toStdString()));
        size = QSize(picture.Width(), picture.Height());
        return ViewImage(picture).scaled(Fitted(size), Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation);
    } catch (const std::exception&) {
        return {};
    }
}

// A JPEG file is decoded straight to a reduced size (libjpeg scales by 1/2, 1/4 or 1/8
// while it decodes), upright as its EXIF orientation asks, by the program's own decoder:
// a file declaring a picture larger than opening would take shows nothing, and costs
// nothing.
QImage ReadJpegPreview(const QString& path, QSize& size) {
    try {
        const std::string bytes =
            ReadWholeFile(std::filesystem::path(path.toStdString()), FileKind::Picture);
        const TJpegPreview preview =
            DecodeJpegPreview({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                              TPicturePreview::kBoxSize);
        size = QSize(preview.width, preview.height);
        const QImage reduced = ViewImage(preview.picture);
        return reduced.scaled(Fitted(reduced.size()), Qt::KeepAspectRatio,
                              Qt::SmoothTransformation);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

TPicturePreview::TPicturePreview(QWidget* parent) : QWidget(parent) {
    setObjectName("PicturePreview");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 0, 0);
    image_ = new QLabel(this);
    image_->setFixedSize(kBoxSize + 2, kBoxSize + 2);
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameShape(QFrame::StyledPanel);
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    column->addWidget(image_);
    column->addWidget(caption_);
    column->addStretch(1);
}

void TPicturePreview::ShowFile(const QString& path) {
    picture_ = QImage();
    QSize size;
    if (QFileInfo(path).isFile()) {
        const bool bmp =
            PictureKindOf(std::filesystem::path(path.toStdString())) == TPictureKind::Bmp;
        picture_ = bmp ? ReadBmpPreview(path, size) : ReadJpegPreview(path, size);
    }
    image_->setPixmap(picture_.isNull() ? QPixmap() : QPixmap::fromImage(picture_));
    caption_->setText(picture_.isNull()
                          ? QString()
                          : QStringLiteral("%1 × %2 пикс.").arg(size.width()).arg(size.height()));
}

QString TPicturePreview::Caption() const { return caption_->text(); }

void AddPicturePreview(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* preview = new TPicturePreview(&dialog);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &TPicturePreview::ShowFile);
}

}  // namespace pyrolux

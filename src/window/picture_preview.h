#pragma once
// TPicturePreview: the open dialog's preview of the picture under the cursor, beside the
// list of files: the picture scaled down to fit its box, and its size in pixels below.
//
// The preview reads a file the way opening it would (picture_kind.h: a name ending in
// ".BMP" is read as BMP, every other name as JPEG), so a file that would not open shows
// no picture. It decodes only the reduced size it shows, which for a JPEG file is a
// fraction of the work of decoding it in full, so moving through a folder of large
// photos stays quick.

#include <QImage>
#include <QWidget>

class QFileDialog;
class QLabel;

namespace pyrolux {

class TPicturePreview final : public QWidget {
public:
    // The box the picture is fitted into.
    static constexpr int kBoxSize = 200;

    explicit TPicturePreview(QWidget* parent = nullptr);

    // Shows the picture of the file, or an empty box for a folder, a missing file or
    // one that is not a picture of the kind its name says.
    void ShowFile(const QString& path);

    // The picture shown (null when none) and the text below it.
    const QImage& Picture() const { return picture_; }
    QString Caption() const;

private:
    QImage picture_;
    QLabel* image_;
    QLabel* caption_;
};

// Puts a preview beside the file list of the dialog and makes it follow the file under
// the cursor. The dialog is switched to Qt's own file dialog, which can hold it.
void AddPicturePreview(QFileDialog& dialog);

}  // namespace pyrolux

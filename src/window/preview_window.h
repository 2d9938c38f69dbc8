#pragma once
// TPreviewWindow: what a G-code program will burn, one pixel a dot, with the machine's
// running time, the burnt points and the job's extent above it. The picture fits the
// window (the default) or shows one screen pixel a dot ("1:1"), in a scroll area.
// A window of its own beside the main window; it deletes itself when closed.

#include <filesystem>

#include <QImage>
#include <QWidget>

#include "gcode/machine_model.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;

namespace pyrolux {

class TPreviewWindow final : public QWidget {
public:
    // `dotSize` in mm, as the preview was read with; `english` picks the texts.
    TPreviewWindow(const std::filesystem::path& file, const GcodePreview& preview, double dotSize,
                   bool english, QWidget* parent);

    // The burnt picture (null when nothing is burnt).
    const QImage& Image() const { return image_; }
    bool FitsWindow() const { return fit_; }
    // Fit to the window, or one screen pixel a dot.
    void SetFitsWindow(bool fit);

    QLabel* lblInfo;
    QScrollArea* scrPicture;
    QLabel* imgPicture;
    QPushButton* btnFit;
    QPushButton* btnActual;
    QPushButton* btnClose;  // "Закрыть", also Escape

protected:
    // The viewport of the picture resized: a fitted picture follows.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPicture();

    QImage image_;
    bool fit_ = true;
};

// The lines above the picture: running time, burnt points, extent, travel; lines
// separated by "\n".
std::string PreviewInfoText(const MachineReport& report, double dotSize, bool english);

}  // namespace pyrolux

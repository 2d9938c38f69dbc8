/*
 * Builds the summary text of a G-code program and the window that shows it above a picture of the
 * burnt result. The constructor makes image_ once from the preview; the two toggle buttons,
 * through SetFitsWindow, and resizes of the viewport, through eventFilter, all end in ShowPicture.
 * That scales afresh from the unchanged image_ each time, so repeated resizing does not degrade
 * the picture. With a null image a message takes the picture's place and both toggles are
 * disabled.
 */
#include "window/preview_window.h"

#include <cmath>
#include <string>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/numbers.h"
#include "gcode/preview_picture.h"
#include "gcode/summary.h"

namespace pyrolux {
namespace {

// Millimetres to a thousandth, without trailing zeros.
std::string Mm(double value) { return FloatToStr(std::round(value * 1000) / 1000 + 0.0); }

// The result is a bare pointer, so in the sums below a std::string has to stand beside it: two
// pointers cannot be joined with +.
const char* Pick(bool english, const char* russian, const char* inEnglish) {
    return english ? inEnglish : russian;
}

}  // namespace

std::string PreviewInfoText(const MachineReport& r, double dotSize, bool english) {
    std::string text = RunningTimeLine(r.seconds, english) + "\n";
    text += Pick(english, "Выжигается точек: ", "Burnt points: ") + std::to_string(r.burntPoints) +
            Pick(english, " (точка ", " (dots of ") + FloatToStr(dotSize) +
            Pick(english, " мм)", " mm)") + "\n";
    const Extent& e = r.travel;
    // Without any recorded travel there are no bounds to print, and the line is left out.
    // Otherwise it reads, for example, "Job size: 50 x 30 mm (X 0 to 50, Y 0 to 30)".
    if (e.any) {
        text += Pick(english, "Размер работы: ", "Job size: ") + Mm(e.Width()) + " x " +
                Mm(e.Height()) + Pick(english, " мм (X от ", " mm (X ") + Mm(e.left) +
                Pick(english, " до ", " to ") + Mm(e.right) + Pick(english, ", Y от ", ", Y ") +
                Mm(e.bottom) + Pick(english, " до ", " to ") + Mm(e.top) + ")\n";
    }
    text += Pick(english, "Путь: ", "Travel: ") + Mm(r.travelOff) +
            Pick(english, " мм с выключенным инструментом, ", " mm with the tool off, ") +
            Mm(r.travelOn) + Pick(english, " мм с включённым", " mm with it on");
    return text;
}

TPreviewWindow::TPreviewWindow(const std::filesystem::path& file, const GcodePreview& preview,
                               double dotSize, bool english, QWidget* parent)
    : QWidget(parent, Qt::Window), image_(BurnImage(preview.picture)) {
    setObjectName("PreviewWindow");
    // Closing deletes the window, so it must be created with new, and a plain pointer kept to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8(Pick(english, "Просмотр G-code - ", "G-code preview - ")) +
                   QString::fromStdString(file.filename().string()));

    lblInfo =
        new QLabel(QString::fromStdString(PreviewInfoText(preview.report, dotSize, english)), this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnFit =
        new QPushButton(QString::fromUtf8(Pick(english, "По размеру окна", "Fit to window")), this);
    btnFit->setObjectName("btnFit");
    btnActual = new QPushButton(QStringLiteral("1:1"), this);
    btnActual->setObjectName("btnActual");
    for (QPushButton* button : {btnFit, btnActual}) button->setCheckable(true);
    btnClose = new QPushButton(QString::fromUtf8(Pick(english, "Закрыть", "Close")), this);
    btnClose->setObjectName("btnClose");

    scrPicture = new QScrollArea(this);
    scrPicture->setObjectName("scrPicture");
    scrPicture->setAlignment(Qt::AlignCenter);
    scrPicture->setBackgroundRole(QPalette::Dark);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    imgPicture = new QLabel;
    imgPicture->setObjectName("imgPicture");
    imgPicture->setAlignment(Qt::AlignCenter);
    // A fitted picture follows the viewport; it never makes the viewport grow.
    imgPicture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    scrPicture->setWidget(imgPicture);
    // The viewport is watched rather than the window, since its size is the room a fitted picture
    // has.
    scrPicture->viewport()->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFit);
    buttons->addWidget(btnActual);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addLayout(buttons);
    layout->addWidget(scrPicture, 1);

    connect(btnFit, &QPushButton::clicked, this, [this] { SetFitsWindow(true); });
    connect(btnActual, &QPushButton::clicked, this, [this] { SetFitsWindow(false); });
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    if (image_.isNull()) {
        imgPicture->setText(QString::fromUtf8(
            Pick(english, "Программа ничего не выжигает.", "The program burns nothing.")));
        btnFit->setEnabled(false);
        btnActual->setEnabled(false);
    }
    resize(900, 700);
    // Comes last because it uses the buttons, the scroll area and image_. The viewport may not
    // have its final size yet; the resize event that follows the layout fits the picture again.
    SetFitsWindow(true);
}

// Escape closes the window as it closes a dialog.
void TPreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPreviewWindow::SetFitsWindow(bool fit) {
    fit_ = fit;
    // A click has already flipped the checkable button, so both states are set here: clicking the
    // active one leaves it pressed, and exactly one of the two is checked.
    btnFit->setChecked(fit);
    btnActual->setChecked(!fit);
    ShowPicture();
}

void TPreviewWindow::ShowPicture() {
    if (image_.isNull()) {
        scrPicture->setWidgetResizable(true);
        return;
    }
    if (!fit_) {
        // Turned off first, as a resizable scroll area would stretch the label back to the
        // viewport. The label's size policy is Ignored, so it is given the image's size by hand,
        // and scroll bars appear when that exceeds the viewport.
        scrPicture->setWidgetResizable(false);
        imgPicture->setPixmap(QPixmap::fromImage(image_));
        imgPicture->resize(image_.size());
        return;
    }
    scrPicture->setWidgetResizable(true);
    // The upper bound limits the memory a scaled copy can take; the lower one keeps a collapsed
    // viewport from giving an empty size.
    const QSize room =
        scrPicture->viewport()->size().boundedTo(QSize(16384, 16384)).expandedTo(QSize(1, 1));
    // A 2000 x 1000 image in a room of 880 x 600 becomes 880 x 440. A very flat one, 5000 x 2,
    // would come to a height of 0, which expandedTo raises to 1.
    const QSize size = image_.size().scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // Shrunk, the dots blend into the greys they make; enlarged, each stays a square.
    const Qt::TransformationMode mode =
        size.width() < image_.width() ? Qt::SmoothTransformation : Qt::FastTransformation;
    imgPicture->setPixmap(QPixmap::fromImage(image_.scaled(size, Qt::KeepAspectRatio, mode)));
}

bool TPreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // At 1:1 the picture does not depend on the viewport, so only a fitted one is redrawn. The
    // viewport already has its new size when this event arrives, and the event is passed on, not
    // swallowed.
    if (fit_ && watched == scrPicture->viewport() && event->type() == QEvent::Resize) ShowPicture();
    return QWidget::eventFilter(watched, event);
}

}  // namespace pyrolux

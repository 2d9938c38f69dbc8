#include "gcode/form4.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace pyrolux {
namespace {

constexpr int kClientWidth = 473;
constexpr int kClientHeight = 52;

}  // namespace

bool CompositorDrawsTransparency() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

TForm4::TForm4(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      owner_(owner),
      transparent_(CompositorDrawsTransparency()) {
    setObjectName("Form4");
    setWindowTitle(QStringLiteral("Обрабатываю точки...."));
    setFixedSize(kClientWidth, kClientHeight);
    if (transparent_) setAttribute(Qt::WA_TranslucentBackground);

    lbl1 = new QLabel(QStringLiteral("Обрабатываю точки....."), this);
    lbl1->setObjectName("lbl1");
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setGeometry(8, 5, kClientWidth - 16, 18);

    pb1 = new QProgressBar(this);
    pb1->setObjectName("pb1");
    pb1->setTextVisible(false);
    pb1->setGeometry(8, 26, kClientWidth - 20, 16);
    pb1->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid #707070; background: #e8e8e8; }"
        "QProgressBar::chunk { background: #2fa82f; }"));
}

void TForm4::ShowCentred() {
    if (owner_) {
        QRect area = owner_->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void TForm4::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!transparent_) painter.fillRect(rect(), palette().window());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The rectangle from (0, 0) to (width - 5, height - 5), its right and bottom edges
    // exclusive as the window system draws them: QPainter's outline includes both ends.
    painter.drawRect(0, 0, width() - 6, height() - 6);
}

}  // namespace pyrolux

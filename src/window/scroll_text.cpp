/*
 * Scrolls a caption wider than its control by advancing one pixel offset on each timer tick and
 * painting the text twice, one period apart; the timer runs from construction on, and a caption
 * that fits is painted once, at rest.
 */
#include "window/scroll_text.h"

#include <QPainter>
#include <QTimer>

namespace pyrolux {
namespace {

constexpr int kStepMilliseconds = 40;
constexpr int kGap = 40;  // blank pixels between the end of the text and its next start

}  // namespace

TScrollText::TScrollText(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    timer_->setInterval(kStepMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_->start();
}

void TScrollText::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    offset_ = 0;
    update();
}

QSize TScrollText::sizeHint() const { return {200, fontMetrics().height() + 4}; }

void TScrollText::Step() {
    int textWidth = fontMetrics().horizontalAdvance(caption_);
    if (textWidth <= width()) {
        // After the caption starts to fit, one repaint brings it back to the left edge; later
        // ticks repaint nothing.
        if (offset_ != 0) {
            offset_ = 0;
            update();
        }
        return;
    }
    // A 200 pixel text has a period of 240: at offset 239 the second copy stands at x = 1, and the
    // wrap to 0 puts the first copy at 0.
    offset_ = (offset_ + 1) % (textWidth + kGap);
    update();
}

void TScrollText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int textWidth = fontMetrics().horizontalAdvance(caption_);
    QRect line = rect();
    if (textWidth <= width()) {
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, caption_);
        return;
    }
    // Two copies, so that the start follows the end round the corner.
    for (int x : {-offset_, -offset_ + textWidth + kGap})
        painter.drawText(line.translated(x, 0).adjusted(0, 0, textWidth, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

}  // namespace pyrolux

/*
 * Paints the last composed frame with an optional overlay above it, and turns Qt's mouse, wheel,
 * menu and resize events into calls of the function slots that the owner fills. A slot left empty
 * is skipped, so the area also works before anything is connected. Positions are passed on as
 * whole pixels of the widget, counted from the same origin at which both images are drawn.
 */
#include "window/picture_area.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

namespace pyrolux {

TPictureArea::TPictureArea(QWidget* parent) : QWidget(parent) {
    setObjectName("img1");
    // Without tracking, Qt reports moves only while a button is held, and OnMove would miss plain
    // hovering.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // Qt then skips erasing the background, so paintEvent must cover the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 100);
}

void TPictureArea::ShowFrame(QImage frame) {
    frame_ = std::move(frame);
    // An overlay belongs to the frame it was drawn over, so it goes with it.
    overlay_ = QImage();
    repaint();
}

void TPictureArea::ShowOverlay(QImage picture) {
    overlay_ = std::move(picture);
    repaint();
}

void TPictureArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Where no frame has been composed yet (or the area grew since), the window colour.
    painter.fillRect(event->rect(), palette().window());
    if (!frame_.isNull()) painter.drawImage(0, 0, frame_);
    if (!overlay_.isNull()) painter.drawImage(0, 0, overlay_);
}

void TPictureArea::mousePressEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    if (OnPress) OnPress(at.x(), at.y(), event->button());
}

void TPictureArea::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    if (OnMove) OnMove(at.x(), at.y(), event->buttons());
}

void TPictureArea::mouseReleaseEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    if (OnRelease) OnRelease(at.x(), at.y(), event->button(), event->modifiers());
    if (event->button() == Qt::RightButton && OnContextMenu)
        OnContextMenu(event->globalPosition().toPoint());
}

void TPictureArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (OnResize) OnResize();
}

void TPictureArea::wheelEvent(QWheelEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnWheel)
        OnWheel(at.x(), at.y(), event->angleDelta().y(), event->angleDelta().x(),
                event->modifiers());
    // Accepted even without a handler, so the wheel does not reach the parent widget.
    event->accept();
}

void TPictureArea::contextMenuEvent(QContextMenuEvent* event) {
    // The right button's menu opens at its release (mouseReleaseEvent).
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) return;
    if (OnContextMenu) OnContextMenu(event->globalPos());
}

}  // namespace pyrolux

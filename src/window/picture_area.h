#pragma once
// TPictureArea: the picture area img1 of the main window. It shows the last frame that
// the view composed (ViewBitmap) and repaints it whenever the window is uncovered; it
// holds no picture of its own. Mouse presses, moves and releases over it go to the
// window's handlers in view coordinates; it shows the hand-pointer cursor.

#include <functional>

#include <QImage>
#include <QWidget>

namespace pyrolux {

class TPictureArea final : public QWidget {
public:
    explicit TPictureArea(QWidget* parent = nullptr);

    // Shows a new frame at once.
    void ShowFrame(QImage frame);
    // Draws a picture over the shown frame at the area's origin, until the next frame.
    void ShowOverlay(QImage picture);

    const QImage& Frame() const { return frame_; }
    const QImage& Overlay() const { return overlay_; }

    std::function<void(int x, int y, Qt::MouseButton button)> OnPress;
    std::function<void(int x, int y, Qt::MouseButtons buttons)> OnMove;
    // With the keyboard modifiers held at the release.
    std::function<void(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)>
        OnRelease;
    // The pop-up menu is asked for: by the keyboard, or by a right click once its
    // button is released (after OnRelease), so that a right drag pans first.
    std::function<void(QPoint globalPosition)> OnContextMenu;
    // The mouse wheel turned over the area (the vertical and horizontal deltas in
    // eighths of a degree, positive away from the user and to the left), with the
    // keyboard modifiers held.
    std::function<void(int x, int y, int deltaY, int deltaX, Qt::KeyboardModifiers modifiers)>
        OnWheel;
    // The area changed size: the frame must be composed anew for it.
    std::function<void()> OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage frame_;
    QImage overlay_;
};

}  // namespace pyrolux

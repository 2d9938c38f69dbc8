#pragma once
// TForm4: the generator's progress window "Обрабатываю точки....". A borderless window
// that stays on top, centred on the main window, 473 x 52 pixels inside: a centred label
// above a green progress bar without text, framed by a black outline from (0, 0) to
// (width - 5, height - 5). Its background is transparent, so that only those parts
// show, where a compositor draws transparent windows; elsewhere (a plain X server such
// as Xvfb, where the background would come out black) it is an opaque window of the
// same layout.

#include <QWidget>

class QLabel;
class QProgressBar;

namespace pyrolux {

class TForm4 final : public QWidget {
public:
    explicit TForm4(QWidget* owner);

    // Shows the window centred on its owner.
    void ShowCentred();

    // Whether the background is see-through (decided once, when the window is made).
    bool TransparentBackground() const { return transparent_; }

    QLabel* lbl1;
    QProgressBar* pb1;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* owner_;
    bool transparent_;
};

// Whether the window system draws transparent windows: only where a compositor is
// certain (Wayland). On X11 compositing may be off, so the opaque look is used there.
bool CompositorDrawsTransparency();

}  // namespace pyrolux

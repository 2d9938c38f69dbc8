#pragma once
// TForm4: the generator's progress window "Обрабатываю точки....". A borderless window
// that stays on top, centred on the main window, 473 x 52 pixels inside: a centred label
// above a green progress bar without text, framed by a black outline from (0, 0) to
// (width - 5, height - 5). Its background is transparent, so that only those parts
// show, where a compositor draws transparent windows; elsewhere (a plain X server such
// as Xvfb, where the background would come out black) it is an opaque window of the
// same layout.
//
// Beside the bar sits a Cancel button: a click, the Escape key (in any window of the
// program while the progress shows), or closing the window while a job runs asks the
// job to stop. The window only records the request and reports it through OnCancel;
// the generator stops at its next look.
//
// Above the button, lbl2 shows how far a job with a known length has come and, once it
// has run a second, an estimate of the time left ("45 %  ~1 мин 20 с").

#include <cstdint>
#include <functional>

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace pyrolux {

class TClock;

class TForm4 final : public QWidget {
public:
    explicit TForm4(QWidget* owner);

    // The clock that times the estimate of the time left; without one none is shown.
    void SetClock(const TClock* clock) { clock_ = clock; }
    // The estimate's words in English (a language pack is loaded) or in Russian.
    void SetEnglish(bool english) { english_ = english; }

    // Shows the window centred on its owner.
    void ShowCentred();

    // Whether the background is see-through (decided once, when the window is made).
    bool TransparentBackground() const { return transparent_; }

    // A job starts: the bar runs from 0 to `maximum` and stands at 0, Cancel is offered,
    // and the window shows.
    void Start(int maximum);
    // The bar's position; one beyond the maximum shows as the maximum (the last step of
    // a picture with an even number of rows counts h rows against a maximum of h - 1).
    void SetPosition(int position);
    // The job is over: the window hides.
    void Finish();

    bool Running() const { return running_; }
    // Whether the user asked the running job to stop.
    bool CancelRequested() const { return cancelRequested_; }
    // Records the request (once per job) and runs OnCancel.
    void RequestCancel();
    std::function<void()> OnCancel;

    QLabel* lbl1;
    QLabel* lbl2;  // the percentage and the time left
    QProgressBar* pb1;
    QPushButton* btn1;  // Cancel

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // While a job runs: Escape pressed in any of the program's windows, also where the
    // window system gives none of them the active state that a shortcut needs.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowHowFar();

    QWidget* owner_;
    const TClock* clock_ = nullptr;
    bool english_ = false;
    std::uint64_t startedAt_ = 0;
    bool transparent_;
    bool running_ = false;
    bool cancelRequested_ = false;
};

// The estimate of the time left of a job that has done `done` of `total` steps in
// `elapsedMs`: "45 %", with "  ~1 мин 20 с" (or "  ~12 с") once it has run a second.
QString ProgressText(int done, int total, std::uint64_t elapsedMs, bool english);

// Whether the window system draws transparent windows: only where a compositor is
// certain (Wayland). On X11 compositing may be off, so the opaque look is used there.
bool CompositorDrawsTransparency();

}  // namespace pyrolux

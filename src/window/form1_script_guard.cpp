// Script work in the main window that may run long: a generation, or the top-level
// code of a post-processor being chosen. The guard keeps the window alive through the
// engine's host hook, offers the progress window's Cancel, blocks every other command
// (Command), and handles closing the main window meanwhile.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "core/clock.h"
#include "gcode/generator.h"
#include "gcode/script_host.h"
#include "vbscript/script_control.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/form4.h"

namespace pyrolux {
namespace {

constexpr TText kCancelCaption = {"Отмена", "Cancel"};

vbs::ScriptControl& Engine(TForm1& form) { return form.PostprocessorHost().Control(); }

}  // namespace

struct TScriptGuard::TState {
    explicit TState(TForm1& form) : Form(form), LastPump(Now()) {}

    std::uint64_t Now() const { return Form.Environment.Clock.TickCount(); }

    TForm1& Form;
    std::uint64_t LastPump;
    // The busy progress window still to be shown: when, and its label.
    std::optional<std::pair<std::uint64_t, std::string>> LateProgress;
    bool WindowDisabled = false;
    QPointer<QWidget> Focus;
    // The progress window's label before the guard changed it.
    std::optional<QString> SavedLabel;
    std::string CloseQuestion;
    bool Cancelled = false;
    bool Closing = false;
    bool Finished = false;
};

TScriptGuard::TScriptGuard(TForm1& form) : state_(std::make_unique<TState>(form)) {
    form.scriptGuard_ = this;
    form.Form4->OnCancel = [this] { Cancel(); };
    Engine(form).SetHostHook([this] { HostHook(); });
}

TScriptGuard::~TScriptGuard() { Finish(); }

void TScriptGuard::DisableWindow() {
    TState& s = *state_;
    if (s.WindowDisabled) return;
    s.WindowDisabled = true;
    s.Focus = QApplication::focusWidget();
    s.Form.centralWidget()->setEnabled(false);
    s.Form.menuBar()->setEnabled(false);
}

void TScriptGuard::ShowProgress(int maximum, const std::string& caption) {
    DisableWindow();
    TState& s = *state_;
    s.LateProgress.reset();
    TForm4& progress = *s.Form.Form4;
    if (!caption.empty()) {
        if (!s.SavedLabel) s.SavedLabel = progress.lbl1->text();
        progress.lbl1->setText(QString::fromStdString(caption));
    } else if (s.SavedLabel) {
        // The label of an earlier busy window gives way to the window's own.
        progress.lbl1->setText(*std::exchange(s.SavedLabel, std::nullopt));
    }
    progress.btn1->setText(QString::fromUtf8(s.Form.Text(kCancelCaption)));
    progress.Start(maximum);
}

void TScriptGuard::ShowProgressAfter(std::uint64_t delayMs, const std::string& caption) {
    state_->LateProgress.emplace(state_->Now() + delayMs, caption);
}

void TScriptGuard::HideProgress() {
    TState& s = *state_;
    s.LateProgress.reset();
    s.Form.Form4->Finish();
}

void TScriptGuard::AskBeforeClosing(const std::string& question) {
    state_->CloseQuestion = question;
}

void TScriptGuard::Cancel() {
    state_->Cancelled = true;
    Engine(state_->Form).RequestInterrupt();
}

bool TScriptGuard::Cancelled() const { return state_->Cancelled; }

bool TScriptGuard::Closing() const { return state_->Closing; }

void TScriptGuard::Pump() {
    TState& s = *state_;
    s.LastPump = s.Now();
    // Until the window's controls are disabled they stay as they were, so that work
    // which ends soon leaves no trace: the user's input waits (it then reaches the
    // disabled controls, or the window once the work is over), and only repaints and
    // timers run meanwhile.
    QCoreApplication::processEvents(s.WindowDisabled ? QEventLoop::AllEvents
                                                     : QEventLoop::ExcludeUserInputEvents);
}

void TScriptGuard::HostHook() {
    TState& s = *state_;
    const std::uint64_t now = s.Now();
    if (s.LateProgress && now >= s.LateProgress->first) {
        const std::string caption = std::move(s.LateProgress->second);
        s.LateProgress.reset();
        ShowProgress(0, caption);
        Pump();
        return;
    }
    if (now - s.LastPump >= kKeepAliveIntervalMs) Pump();
}

void TScriptGuard::CloseRequested() {
    TState& s = *state_;
    if (s.Closing) return;
    if (!s.CloseQuestion.empty()) {
        // The progress window stays on top and would cover the question.
        TForm4& progress = *s.Form.Form4;
        const bool progressShown = progress.isVisible();
        progress.hide();
        const bool stop =
            s.Form.Environment.Dialogs.ShowMessage(s.CloseQuestion, TMessageKind::Confirmation,
                                                   TMessageButtons::YesNo) == TMessageAnswer::Yes;
        if (!stop) {
            if (progressShown && progress.Running()) progress.ShowCentred();
            return;
        }
    }
    s.Closing = true;
    Cancel();
}

void TScriptGuard::Finish() {
    TState& s = *state_;
    if (s.Finished) return;
    s.Finished = true;
    vbs::ScriptControl& engine = Engine(s.Form);
    engine.SetHostHook(nullptr);
    engine.ClearInterrupt();
    TForm4& progress = *s.Form.Form4;
    progress.OnCancel = nullptr;
    progress.Finish();
    if (s.SavedLabel) progress.lbl1->setText(*s.SavedLabel);
    s.Form.scriptGuard_ = nullptr;
    if (s.WindowDisabled) {
        s.Form.centralWidget()->setEnabled(true);
        s.Form.menuBar()->setEnabled(true);
        if (s.Focus) s.Focus->setFocus();
    }
    if (s.Closing) {
        QPointer<TForm1> form(&s.Form);
        QMetaObject::invokeMethod(
            &s.Form,
            [form] {
                if (form) form->close();
            },
            Qt::QueuedConnection);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!scriptGuard_) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The window closes once the work has stopped (TScriptGuard::Finish).
    event->ignore();
    scriptGuard_->CloseRequested();
}

}  // namespace pyrolux

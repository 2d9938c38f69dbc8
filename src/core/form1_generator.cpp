// The G-code generator in the main window: the button "Вычислить G-Code и сохранить в
// файл." and the menu item "Создать и сохранить gcode(*.nc)". The handler reads the
// working-parameter controls and hands the job to the generator library; the window's
// part is the save dialog, the progress window, keeping the window alive during the
// scan, the summary message, and closing the window while a job runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/form1.h"
#include "gcode/form4.h"
#include "gcode/generator.h"
#include "gcode/job.h"
#include "gcode/postprocessor_file.h"
#include "gcode/script_host.h"
#include "gcode/summary.h"
#include "vbscript/script_control.h"

namespace pyrolux {
namespace {

namespace fs = std::filesystem;

// The window's own texts, Russian and English.
struct TText {
    const char* Russian;
    const char* English;
};

constexpr TText kSaveTitle = {"Сохранить G-code", "Save G-code"};
constexpr TText kReplaceQuestion = {"Файл %1 уже существует. Заменить его ?",
                                    "The file %1 already exists. Replace it ?"};
constexpr TText kCancelled = {"Создание программы прервано, файл не записан.",
                              "Program creation cancelled, no file was written."};
constexpr TText kCloseQuestion = {"Программа ещё создаётся. Прервать создание и закрыть окно ?",
                                  "The program is still being created. Stop it and close the window ?"};
constexpr TText kCancelCaption = {"Отмена", "Cancel"};

GcodeJob JobFromControls(const TForm1& f) {
    GcodeJob job;
    job.feedRate = f.edt8->text().toStdString();
    job.burnTime = f.edt7->text().toStdString();
    job.dotSize = f.edt1->text().toStdString();
    job.laserPower = f.vrnm1->intValue();
    job.contourCut = f.chk2->isChecked();
    job.passes = f.edt14->text().toStdString();
    if (f.rb18->isChecked()) job.zeroPoint = ZeroPoint::Centre;
    else if (f.rb2->isChecked()) job.zeroPoint = ZeroPoint::TopLeft;
    else if (f.rb3->isChecked()) job.zeroPoint = ZeroPoint::BottomRight;
    else if (f.rb4->isChecked()) job.zeroPoint = ZeroPoint::TopRight;
    else job.zeroPoint = ZeroPoint::BottomLeft;
    return job;
}

// The window's side of one generation: the save dialog, the progress window, and the
// window's pending events. They are processed at every progress step (every second
// row) and, in between, at most every kKeepAliveIntervalMs: between script calls
// (KeepAlive) and inside one long call (the engine's host hook).
class TWindowGeneration final : public GenerationObserver {
public:
    TWindowGeneration(TDialogs& dialogs, TForm4& progress, vbs::ScriptControl& engine,
                      const TClock& clock, bool english)
        : dialogs_(dialogs), progress_(progress), engine_(engine), clock_(clock),
          english_(english), lastPump_(clock.TickCount()) {}

    // Stops the job at its next look; a script call that runs stops too.
    void Cancel() {
        cancelled_ = true;
        engine_.RequestInterrupt();
    }

    std::optional<fs::path> ChooseOutputFile(const PostprocessorSettings& settings) override {
        const TFileDialogRequest request{Text(kSaveTitle), "G-code|*." + settings.fileExtension, "",
                                         kGcodeFolder};
        // The file written is the chosen name with the extension appended, so the
        // question about replacing a file is about that name, not the one typed.
        while (!cancelled_) {
            const std::optional<fs::path> chosen = dialogs_.SaveFileUnconfirmed(request);
            if (!chosen) return std::nullopt;
            const fs::path target = OutputPathFor(*chosen, settings.fileExtension);
            std::error_code ec;
            if (!fs::exists(target, ec)) return target;
            const QString question =
                QString::fromUtf8(Text(kReplaceQuestion)).arg(QString::fromStdString(target.string()));
            if (dialogs_.ShowMessage(question.toStdString(), TMessageKind::Confirmation,
                                     TMessageButtons::YesNo) == TMessageAnswer::Yes)
                return target;
        }
        return std::nullopt;
    }

    void ProgressStarted(int maximum) override {
        progress_.btn1->setText(QString::fromUtf8(Text(kCancelCaption)));
        progress_.Start(maximum);
    }

    bool ProgressChanged(int rowsDone) override {
        progress_.SetPosition(rowsDone);
        Pump();
        return !cancelled_;
    }

    bool KeepAlive() override {
        Pump();
        return !cancelled_;
    }

    void ProgressFinished() override { progress_.Finish(); }

    // Called by the engine every few thousand instructions, also inside one call.
    void HostHook() {
        if (clock_.TickCount() - lastPump_ >= kKeepAliveIntervalMs) Pump();
    }

private:
    const char* Text(const TText& text) const { return english_ ? text.English : text.Russian; }

    void Pump() {
        lastPump_ = clock_.TickCount();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    TDialogs& dialogs_;
    TForm4& progress_;
    vbs::ScriptControl& engine_;
    const TClock& clock_;
    const bool english_;
    std::uint64_t lastPump_;
    bool cancelled_ = false;
};

}  // namespace

bool TForm1::EnglishTexts() const { return !Shared.LangText[5].empty(); }

void TForm1::nc1Click() { btn1Click(); }

void TForm1::btn1Click() {
    if (!Shared.LangText[37].empty())
        Form4->lbl1->setText(QString::fromStdString(Shared.LangText[37]));
    const std::string choice = cbb1->currentText().toStdString();
    if (choice == kNoPostprocessorChoice) {
        Environment.Dialogs.ShowMessage(std::string(kNoPostprocessorMessage));
        return;
    }
    const fs::path script = PostprocessorPath(choice);
    const GcodeJob job = JobFromControls(*this);
    const bool english = EnglishTexts();

    ScriptControlHost& host = PostprocessorHost();
    vbs::ScriptControl& engine = host.Control();
    TWindowGeneration generation(Environment.Dialogs, *Form4, engine, Environment.Clock, english);

    // For the whole job: no other command runs, the window's controls are disabled
    // (the progress window is a window of its own and stays usable), and the engine
    // keeps the window alive. All of it is undone however the job ends, before its
    // outcome is shown.
    struct TRunning {
        TForm1& Form;
        QPointer<QWidget> Focus = QApplication::focusWidget();
        ~TRunning() {
            Form.PostprocessorHost().Control().SetHostHook(nullptr);
            Form.PostprocessorHost().Control().ClearInterrupt();
            Form.Form4->OnCancel = nullptr;
            Form.Form4->Finish();
            Form.cancelGeneration_ = nullptr;
            Form.generating_ = false;
            Form.centralWidget()->setEnabled(true);
            Form.menuBar()->setEnabled(true);
            if (Focus) Focus->setFocus();
            if (Form.closeAfterGeneration_) {
                QPointer<TForm1> form(&Form);
                QMetaObject::invokeMethod(&Form, [form] { if (form) form->close(); }, Qt::QueuedConnection);
            }
        }
    };
    GenerationResult result;
    {
        TRunning running{*this};
        generating_ = true;
        closeAfterGeneration_ = false;
        centralWidget()->setEnabled(false);
        menuBar()->setEnabled(false);
        cancelGeneration_ = [&generation] { generation.Cancel(); };
        Form4->OnCancel = cancelGeneration_;
        engine.SetHostHook([&generation] { generation.HostHook(); });
        result = GenerateGcode(job, script, {Shared.WorkBitmap, Shared.SourceBitmap, *Shared.SourcePixels},
                               host, generation, Environment.Clock);
    }

    switch (result.outcome) {
        case GenerationOutcome::NotSaved:
            return;
        case GenerationOutcome::Cancelled:
            if (!closeAfterGeneration_)
                Environment.Dialogs.ShowMessage(english ? kCancelled.English : kCancelled.Russian);
            return;
        case GenerationOutcome::Written:
            break;
    }
    repaint();
    redraw(Shared.WorkBitmap);
    if (closeAfterGeneration_) return;
    Environment.Dialogs.ShowMessage(SummaryText(result.summary, english));
    repaint();
    redraw(Shared.WorkBitmap);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!generating_) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The window closes once the job has stopped (see btn1Click).
    event->ignore();
    if (closeAfterGeneration_) return;
    // The progress window stays on top and would cover the question.
    const bool progressShown = Form4->isVisible();
    Form4->hide();
    const TText& question = kCloseQuestion;
    const bool stop = Environment.Dialogs.ShowMessage(EnglishTexts() ? question.English : question.Russian,
                                                      TMessageKind::Confirmation,
                                                      TMessageButtons::YesNo) == TMessageAnswer::Yes;
    if (stop) {
        closeAfterGeneration_ = true;
        if (cancelGeneration_) cancelGeneration_();
    } else if (progressShown && Form4->Running()) {
        Form4->ShowCentred();
    }
}

}  // namespace pyrolux

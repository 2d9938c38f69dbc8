// The G-code generator in the main window: the button "Вычислить G-Code и сохранить в
// файл." and the menu item "Создать и сохранить gcode(*.nc)". The handler reads the
// working-parameter controls and hands the job to the generator library; the window's
// part is the save dialog, the progress window, the summary message; keeping the window
// alive, Cancel and closing the window while the job runs are the script guard's.
// The summary also gives the machine's running time of the program written, read back
// (form1_preview.cpp), and offers to show what it burns.

#include <filesystem>
#include <optional>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "window/dialogs.h"
#include "window/form1.h"
#include "window/form4.h"
#include "gcode/generator.h"
#include "gcode/job.h"
#include "gcode/postprocessor_file.h"
#include "gcode/script_host.h"
#include "gcode/summary.h"
#include "core/numbers.h"

namespace pyrolux {
namespace {

namespace fs = std::filesystem;

constexpr TText kSaveTitle = {"Сохранить G-code", "Save G-code"};
constexpr TText kReplaceQuestion = {"Файл %1 уже существует. Заменить его ?",
                                    "The file %1 already exists. Replace it ?"};
constexpr TText kCancelled = {"Создание программы прервано, файл не записан.",
                              "Program creation cancelled, no file was written."};
constexpr TText kNoRunningTime = {"Время работы станка не вычислено: ", "Machine running time unknown: "};
constexpr TText kShowPreview = {"Показать, что выжжет станок ?", "Show what the machine will burn ?"};
constexpr TText kCloseQuestion = {"Программа ещё создаётся. Прервать создание и закрыть окно ?",
                                  "The program is still being created. Stop it and close the window ?"};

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
// (KeepAlive) and inside one long call (the guard's host hook).
class TWindowGeneration final : public GenerationObserver {
public:
    TWindowGeneration(TDialogs& dialogs, TForm4& progress, TScriptGuard& guard, bool english)
        : dialogs_(dialogs), progress_(progress), guard_(guard), english_(english) {}

    std::optional<fs::path> ChooseOutputFile(const PostprocessorSettings& settings) override {
        const TFileDialogRequest request{Text(kSaveTitle), "G-code|*." + settings.fileExtension, "",
                                         kGcodeFolder};
        // The file written is the chosen name with the extension appended, so the
        // question about replacing a file is about that name, not the one typed.
        while (!guard_.Cancelled()) {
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

    void ProgressStarted(int maximum) override { guard_.ShowProgress(maximum); }

    bool ProgressChanged(int rowsDone) override {
        progress_.SetPosition(rowsDone);
        guard_.Pump();
        return !guard_.Cancelled();
    }

    bool KeepAlive() override {
        guard_.Pump();
        return !guard_.Cancelled();
    }

    void ProgressFinished() override { progress_.Finish(); }

private:
    const char* Text(const TText& text) const { return english_ ? text.English : text.Russian; }

    TDialogs& dialogs_;
    TForm4& progress_;
    TScriptGuard& guard_;
    const bool english_;
};

}  // namespace

bool TForm1::EnglishTexts() const { return !Shared.LangText[5].empty(); }

void TForm1::nc1Click() { btn1Click(); }

void TForm1::btn1Click() {
    if (!Shared.LangText[37].empty())
        Form4->lbl1->setText(QString::fromStdString(Shared.LangText[37]));
    const std::string choice = cbb1->currentText().toStdString();
    if (choice == kNoPostProcessor) {
        Environment.Dialogs.ShowMessage(std::string(kNoPostprocessorMessage));
        return;
    }
    const fs::path script = PostprocessorPath(choice);
    const GcodeJob job = JobFromControls(*this);
    const bool english = EnglishTexts();

    // For the whole job no other command runs, the window's controls are disabled, and
    // the engine keeps the window alive. All of it is undone however the job ends,
    // before its outcome is shown.
    TScriptGuard guard(*this);
    guard.DisableWindow();
    guard.AskBeforeClosing(Text(kCloseQuestion));
    TWindowGeneration generation(Environment.Dialogs, *Form4, guard, english);
    const GenerationResult result =
        GenerateGcode(job, script, {Shared.WorkBitmap, Shared.SourceBitmap, *Shared.SourcePixels},
                      PostprocessorHost(), generation, Environment.Clock);
    guard.Finish();

    switch (result.outcome) {
        case GenerationOutcome::NotSaved:
            return;
        case GenerationOutcome::Cancelled:
            if (!guard.Closing()) Environment.Dialogs.ShowMessage(Text(kCancelled));
            return;
        case GenerationOutcome::Written:
            break;
    }
    repaint();
    redraw(Shared.WorkBitmap);
    if (guard.Closing()) return;
    ShowSummary(result, job, english);
    repaint();
    redraw(Shared.WorkBitmap);
}

// The summary, with the machine's running time of the program when it can be read
// back, and then the offer to show what it burns.
void TForm1::ShowSummary(const GenerationResult& result, const GcodeJob& job, bool english) {
    std::string summary = SummaryText(result.summary, english);
    std::optional<GcodePreview> preview;
    const double dotSize = StrToFloat(job.dotSize);
    try {
        preview = ReadBackProgram(result.outputFile, dotSize);
    } catch (const std::exception& error) {
        summary += "\r\n" + std::string(Text(kNoRunningTime)) + error.what();
    }
    if (!preview) {
        Environment.Dialogs.ShowMessage(summary);
        return;
    }
    summary += "\r\n" + RunningTimeLine(preview->report.seconds, english) + "\r\n\r\n" + Text(kShowPreview);
    if (Environment.Dialogs.ShowMessage(summary, TMessageKind::Confirmation, TMessageButtons::YesNo) ==
        TMessageAnswer::Yes)
        ShowGcodePreview(result.outputFile, *preview, dotSize);
}

}  // namespace pyrolux

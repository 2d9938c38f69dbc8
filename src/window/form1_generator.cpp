// The G-code generator in the main window: the button "Вычислить G-Code и сохранить в
// файл." and the menu item "Создать и сохранить gcode(*.nc)". The handler reads the
// working-parameter controls and hands the job to the generator library; the window's
// part is the save dialog, the progress window, the summary message; keeping the window
// alive, Cancel and closing the window while the job runs are the script guard's.
// The summary also gives the machine's running time of the program written, read back
// (form1_preview.cpp), and offers to show what it burns.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/numbers.h"
#include "filters/dither.h"
#include "gcode/generator.h"
#include "gcode/job.h"
#include "gcode/output_file.h"
#include "gcode/picture_colour.h"
#include "gcode/postprocessor_file.h"
#include "gcode/script_host.h"
#include "gcode/summary.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/form4.h"
#include "window/number_field.h"

namespace pyrolux {
namespace {

namespace fs = std::filesystem;

constexpr TText kSaveTitle = {"Сохранить G-code", "Save G-code"};
constexpr TText kReplaceQuestion = {"Файл %1 уже существует. Заменить его ?",
                                    "The file %1 already exists. Replace it ?"};
constexpr TText kCancelled = {"Создание программы прервано, файл не записан.",
                              "Program creation cancelled, no file was written."};
// The post-processor's top-level code runs before the save dialog; code that runs
// longer than this gets the progress window with Cancel, as during the scan.
constexpr std::uint64_t kLoadingProgressDelayMs = 500;
constexpr TText kLoadingCaption = {"Загружаю постпроцессор...", "Loading the post-processor..."};
constexpr TText kNoRunningTime = {"Время работы станка не вычислено: ",
                                  "Machine running time unknown: "};
constexpr TText kShowPreview = {"Показать, что выжжет станок ?",
                                "Show what the machine will burn ?"};
constexpr TText kCloseQuestion = {
    "Программа ещё создаётся. Прервать создание и закрыть окно ?",
    "The program is still being created. Stop it and close the window ?"};

constexpr TText kColourQuestion = {
    "Изображение цветное, а не черно-белое или в оттенках серого: постпроцессор получит "
    "только синюю составляющую каждой точки.\n\n"
    "Сделать из него точки (Floyd-Steinberg) перед созданием программы?\n"
    "Да - сделать точки, Нет - продолжить с изображением как есть, Отмена - не создавать.",
    "The picture is in colour, not black and white or grey: the post-processor receives "
    "only the blue part of each pixel.\n\n"
    "Make dots of it (Floyd-Steinberg) before the program is created?\n"
    "Yes - make dots, No - go on with the picture as it is, Cancel - create nothing."};

// A fingerprint of a picture's size and pixels (FNV-1a), to know it again.
std::uint64_t Fingerprint(const TBitmap& picture) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(picture.Width()));
    mix(static_cast<std::uint64_t>(picture.Height()));
    const std::uint8_t* bits = picture.Bits();
    for (std::size_t i = 0; i < picture.ImageSize(); ++i) mix(bits[i]);
    return hash;
}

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
        // The dialog must not hide behind a progress window of the loading.
        guard_.HideProgress();
        // The file written is the chosen name with the extension appended, so the
        // question about replacing a file is about that name, not the one typed.
        while (!guard_.Cancelled()) {
            const std::optional<fs::path> chosen = dialogs_.SaveFileUnconfirmed(request);
            if (!chosen) return std::nullopt;
            const fs::path target = OutputPathFor(*chosen, settings.fileExtension);
            // A folder, a device or a pipe of that name is refused before anything is
            // asked; a replacement would never be allowed.
            CheckOutputFile(target);
            std::error_code ec;
            if (!fs::exists(target, ec)) return target;
            const QString question = QString::fromUtf8(Text(kReplaceQuestion))
                                         .arg(QString::fromStdString(target.string()));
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

void TForm1::CheckJobNumbers() const {
    // The dot size and the burn time first, as the generation converts them; the feed
    // rate and the passes go to the script as typed, so they are checked here too,
    // not only after the scan when the contour cut needs them.
    for (const QLineEdit* field : {edt1, edt7, edt8, edt14})
        CheckNumberField(field, EnglishTexts());
}

bool TForm1::ConfirmColourPicture() {
    TBitmap& picture = Shared.WorkBitmap;
    if (!PictureHasColour(picture)) return true;
    const std::uint64_t fingerprint = Fingerprint(picture);
    if (colourKeptPicture_ == fingerprint) return true;
    switch (Environment.Dialogs.ShowMessage(Text(kColourQuestion), TMessageKind::Confirmation,
                                            TMessageButtons::YesNoCancel)) {
        case TMessageAnswer::Yes:
            // The dots of the picture shown, which the generation then commits.
            DitherToDots(picture, picture);
            redraw(picture);
            return true;
        case TMessageAnswer::No: colourKeptPicture_ = fingerprint; return true;
        default: return false;
    }
}

void TForm1::btn1Click() {
    if (!Shared.LangText[37].empty())
        Form4->lbl1->setText(QString::fromStdString(Shared.LangText[37]));
    const std::string choice = cbb1->currentText().toStdString();
    if (choice == kNoPostProcessor) {
        Environment.Dialogs.ShowMessage(std::string(kNoPostprocessorMessage));
        return;
    }
    CheckJobNumbers();
    if (!ConfirmColourPicture()) return;
    const fs::path script = PostprocessorPath(choice);
    const GcodeJob job = JobFromControls(*this);
    const bool english = EnglishTexts();
    Form4->SetEnglish(english);

    // For the whole job no other command runs, the window's controls are disabled, and
    // the engine keeps the window alive. All of it is undone however the job ends,
    // before its outcome is shown.
    TScriptGuard guard(*this);
    guard.DisableWindow();
    guard.ShowProgressAfter(kLoadingProgressDelayMs, Text(kLoadingCaption));
    guard.AskBeforeClosing(Text(kCloseQuestion));
    TWindowGeneration generation(Environment.Dialogs, *Form4, guard, english);
    GenerationOptions options;
    options.jobs = GenerationJobs;
    const GenerationResult result =
        GenerateGcode(job, script, {Shared.WorkBitmap, Shared.SourceBitmap, *Shared.SourcePixels},
                      PostprocessorHost(), generation, Environment.Clock, options);
    guard.Finish();

    switch (result.outcome) {
        case GenerationOutcome::NotSaved: return;
        case GenerationOutcome::Cancelled:
            if (!guard.Closing()) Environment.Dialogs.ShowMessage(Text(kCancelled));
            return;
        case GenerationOutcome::Written: break;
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
    summary += "\r\n" + RunningTimeLine(preview->report.seconds, english) + "\r\n\r\n" +
               Text(kShowPreview);
    if (Environment.Dialogs.ShowMessage(summary, TMessageKind::Confirmation,
                                        TMessageButtons::YesNo) == TMessageAnswer::Yes)
        ShowGcodePreview(result.outputFile, *preview, dotSize);
}

}  // namespace pyrolux

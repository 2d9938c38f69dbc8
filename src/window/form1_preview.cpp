// G-code read back in the main window: the command "Просмотр G-code" (menu "Файл")
// opens a program and shows what it burns, and after a generation the summary gives the
// running time of the program just written and offers its preview.
//
// The machine's figures come from the chosen post-processor. Reading runs under the
// script guard, so no other command runs meanwhile; a large program shows the progress
// window with Cancel.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QComboBox>
#include <QLineEdit>

#include "core/error.h"
#include "core/numbers.h"
#include "gcode/machine_figures.h"
#include "gcode/postprocessor_file.h"
#include "gcode/script_host.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/form4.h"
#include "window/preview_window.h"

namespace pyrolux {
namespace {

namespace fs = std::filesystem;

constexpr TText kOpenTitle = {"Просмотр G-code", "G-code preview"};
constexpr TText kFilter = {"G-code|*.nc;*.ngc;*.tap;*.gcode;*.cnc;*.txt|Все файлы|*",
                           "G-code|*.nc;*.ngc;*.tap;*.gcode;*.cnc;*.txt|All files|*"};
constexpr TText kReadingCaption = {"Читаю программу...", "Reading the program..."};
constexpr TText kLoadingCaption = {"Загружаю постпроцессор...", "Loading the post-processor..."};
constexpr TText kBadDotSize = {"Размер точки должен быть больше 0.",
                               "The dot size must be above 0."};

// A smaller program is read in well under a second: no progress window for it.
constexpr std::uintmax_t kProgressFromBytes = 16 << 20;
constexpr std::uint64_t kLoadingProgressDelayMs = 500;

// Reads the program under the guard: the progress window for a large file, the
// window's events processed on the way, Cancel honoured.
std::optional<GcodePreview> ReadUnderGuard(const fs::path& file, const MachineFigures& figures,
                                           double dotSize, TScriptGuard& guard, TForm4& progress,
                                           const std::string& caption) {
    PreviewOptions options;
    options.figures = figures;
    options.dotSize = dotSize;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    const bool shown = !ec && size >= kProgressFromBytes;
    if (shown) guard.ShowProgress(100, caption);
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        if (shown && total > 0) progress.SetPosition(static_cast<int>(done * 100 / total));
        guard.Pump();
        return !guard.Cancelled();
    };
    return PreviewGcodeFile(file, options);
}

}  // namespace

void TForm1::GcodePreview1Click() {
    const std::optional<fs::path> file =
        Environment.Dialogs.OpenFile({Text(kOpenTitle), Text(kFilter), "", kGcodeFolder});
    if (!file) return;
    const double dotSize = StrToFloat(edt1->text().toStdString());
    if (!(dotSize > 0)) throw Error(Text(kBadDotSize));

    std::optional<GcodePreview> preview;
    {
        TScriptGuard guard(*this);
        try {
            MachineFigures figures;
            const std::string choice = cbb1->currentText().toStdString();
            if (choice != kNoPostProcessor) {
                guard.ShowProgressAfter(kLoadingProgressDelayMs, Text(kLoadingCaption));
                figures = LoadMachineFigures(PostprocessorHost(), PostprocessorPath(choice));
            }
            preview = ReadUnderGuard(*file, figures, dotSize, guard, *Form4, Text(kReadingCaption));
        } catch (const GenerationCancelled&) {
            return;
        }
        if (guard.Closing() || !preview) return;
    }
    ShowGcodePreview(*file, *preview, dotSize);
}

std::optional<GcodePreview> TForm1::ReadBackProgram(const fs::path& file, double dotSize) {
    TScriptGuard guard(*this);
    const MachineFigures figures = MachineFiguresFromScript(PostprocessorHost());
    try {
        return ReadUnderGuard(file, figures, dotSize, guard, *Form4, Text(kReadingCaption));
    } catch (const Error&) {
        // Not G-code that the machine model follows (a script of another kind, arcs):
        // the program is written all the same, only its running time is unknown.
        return std::nullopt;
    } catch (const GenerationCancelled&) {
        return std::nullopt;
    }
}

void TForm1::ShowGcodePreview(const fs::path& file, const GcodePreview& preview, double dotSize) {
    auto* window = new TPreviewWindow(file, preview, dotSize, EnglishTexts(), this);
    window->show();
    window->raise();
}

}  // namespace pyrolux

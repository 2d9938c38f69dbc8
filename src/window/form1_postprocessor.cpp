// The post-processor commands of the main window: choosing a post-processor in the
// list (its description goes to the scrolling line), editing its script, opening the
// folder of the scripts, and the laser power input box.
//
// In a program folder installed for all users the shipped scripts stay as they are:
// editing one edits the user's copy of it, which the list, choosing and generating
// then use (see core/user_folders.h).
//
// Choosing runs the script's top-level code, which may run long or for ever: it runs
// under the script guard, which shows the progress window with Cancel once it has run
// about half a second.

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QComboBox>
#include <QLCDNumber>
#include <QSlider>
#include <QString>

#include "core/error.h"
#include "core/file_reading.h"
#include "core/text_encoding.h"
#include "core/user_folders.h"
#include "gcode/postprocessor_commands.h"
#include "gcode/postprocessor_file.h"
#include "gcode/script_host.h"
#include "vbscript/script_control.h"
#include "window/dialogs.h"
#include "window/editor_launcher.h"
#include "window/form1.h"
#include "window/scroll_text.h"

namespace pyrolux {

// The program's VBScript engine with the host that the post-processor commands and the
// generator talk to.
struct TScriptModule {
    vbs::ScriptControl Control;
    ScriptControlHost Host{Control};
};

namespace {

constexpr const char* kPowerCaption = "Pyrolux";
constexpr const char* kPowerPrompt = "Введите значение мощности";

// Code that ends sooner shows no progress window at all.
constexpr std::uint64_t kChoiceProgressDelayMs = 500;
constexpr TText kLoadingCaption = {"Загружаю постпроцессор...", "Loading the post-processor..."};
constexpr TText kLoadingCancelled = {"Загрузка постпроцессора прервана.",
                                     "Loading the post-processor was cancelled."};

constexpr TText kNoEditor = {
    "Не удалось открыть файл\n%1\nне найден ни редактор, ни программа рабочего стола для "
    "открытия файлов. Откройте его в любом текстовом редакторе.",
    "Could not open the file\n%1\nno editor and no desktop program to open files was found. "
    "Open it in any text editor."};

// The list's text: the name of the chosen post-processor, or the prompt.
std::string Choice(const QComboBox* list) { return list->currentText().toStdString(); }

}  // namespace

ScriptControlHost& TForm1::PostprocessorHost() {
    if (!scriptModule_) scriptModule_ = std::make_shared<TScriptModule>();
    return scriptModule_->Host;
}

void TForm1::cbb1Change() {
    // The prompt to make a choice names no post-processor: choosing it does nothing.
    if (Choice(cbb1) == kNoPostProcessor) return;
    const std::filesystem::path script = PostprocessorPath(Choice(cbb1));
    std::string description;
    TScriptGuard guard(*this);
    guard.ShowProgressAfter(kChoiceProgressDelayMs, Text(kLoadingCaption));
    try {
        description = ChoosePostprocessor(PostprocessorHost(), script);
    } catch (const GenerationCancelled&) {
        // The description line keeps the text it had.
        guard.Finish();
        if (!guard.Closing()) Environment.Dialogs.ShowMessage(Text(kLoadingCancelled));
        return;
    }
    guard.Finish();
    // The script's bytes are 8-bit text; the line shows them as the user wrote them,
    // control characters as visible escapes.
    vrscrltxt1->SetCaption(QString::fromStdString(VisibleText(description)));
}

void TForm1::btn34Click() {
    const std::string choice = Choice(cbb1);
    if (choice == kNoPostProcessor) {
        Environment.Dialogs.ShowMessage(std::string(kNoPostprocessorMessage));
        return;
    }
    const std::filesystem::path chosen = PostprocessorPath(choice);
    // An editor or the desktop handed a file that is not there would open nothing, or
    // an empty new file, without a word.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(chosen, ec))
        throw Error(FileErrorMessage(ENOENT, "", chosen));
    const std::filesystem::path script = EditableFile(PostprocessorFolders(), chosen);
    if (!OpenInEditor(script, PreferredEditor, Environment.UrlOpener))
        Environment.Dialogs.ShowMessage(QString::fromUtf8(Text(kNoEditor))
                                            .arg(QString::fromStdString(script.string()))
                                            .toStdString(),
                                        TMessageKind::Warning);
}

void TForm1::N23Click() { OpenFolder(UserFilesFolder(PostprocessorFolders())); }

void TForm1::vrnm1Click() {
    const std::optional<std::string> answer =
        Environment.Dialogs.InputBox(kPowerCaption, kPowerPrompt, "");
    // Cancelling keeps the power; an empty answer counts as 255. An answer that is no
    // integer raises its message here, and the power stays as it was.
    if (!answer) return;
    const std::int32_t power = LaserPowerFromAnswer(*answer);
    vrnm1->display(power);
    vrsldr1->setValue(power);
}

}  // namespace pyrolux

/*
 * Asks the user for answers and files, and turns a cancelled input, file, font or colour dialog
 * into an empty optional. In the Qt class the four file commands meet in RunPreparedFileDialog,
 * which starts in the folder remembered under the request's key and updates it after a choice. The
 * scripted class records each request first, then takes the answer from a queue, and keeps the
 * folder memory up to date in the same way. Stored folders take effect only for file dialogs
 * opened after Load, and Save writes what is remembered at that moment.
 */
#include "window/dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "core/inifile.h"
#include "window/picture_preview.h"

namespace pyrolux {
namespace {

constexpr const char* kFoldersSection = "Folders";
constexpr const char* kCaption = "Pyrolux";

QString Q(const std::string& text) { return QString::fromStdString(text); }

QStringList Split(const std::string& text, char separator) {
    return Q(text).split(QLatin1Char(separator));
}

}  // namespace

std::filesystem::path TRecentFolders::Folder(const std::string& key) const {
    auto it = folders_.find(key);
    return it == folders_.end() ? std::filesystem::path{} : it->second;
}

void TRecentFolders::RememberFileOf(const std::string& key, const std::filesystem::path& file) {
    // A bare name such as "a.nc" has no parent path and leaves the remembered folder as it was;
    // "/work/a.nc" stores "/work".
    if (!file.has_parent_path()) return;
    folders_[key] = file.parent_path();
}

void TRecentFolders::Load(const TIniFile& ini) {
    // Only these keys are read back, while Save writes whatever the map holds, so a new kind of
    // file needs its key added here to survive a restart.
    for (const char* key : {kPictureFolder, kGcodeFolder, kElementFolder}) {
        std::string folder = ini.ReadString(kFoldersSection, key, "");
        // An absent or empty entry must not enter the map, or it would replace a folder that is
        // already remembered.
        if (!folder.empty()) folders_[key] = folder;
    }
}

void TRecentFolders::Save(TIniFile& ini) const {
    for (const auto& [key, folder] : folders_)
        ini.WriteString(kFoldersSection, key, folder.string());
}

std::string QtFileFilter(const std::string& filter) {
    if (filter.empty()) return {};
    QStringList parts = Split(filter, '|');
    QStringList entries;
    // Steps over pairs. "Pictures|*.bmp;*.jpg|All" splits into three parts: the first pair gives
    // "Pictures (*.bmp *.jpg)", and "All", which has no partner, gets "*" and becomes "All (*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = i + 1 < parts.size() ? parts[i + 1] : QString("*");
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the closing brackets, so where the description already ends
        // with some, those count and the separate patterns go unused.
        if (!description.endsWith(QLatin1Char(')')))
            description += QStringLiteral(" (%1)").arg(patterns);
        entries << description;
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

// ---- the real dialogs ----

TMessageAnswer TQtDialogs::ShowMessage(const std::string& text, TMessageKind kind,
                                       TMessageButtons buttons) {
    QMessageBox box(parent_);
    box.setWindowTitle(kCaption);
    box.setText(Q(text));
    switch (kind) {
        case TMessageKind::Information: box.setIcon(QMessageBox::NoIcon); break;
        case TMessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case TMessageKind::Error: box.setIcon(QMessageBox::Critical); break;
        case TMessageKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    // The escape button is what exec returns when the box is closed or Esc is pressed, so each set
    // names its most cautious answer: closing a YesNo box counts as No.
    switch (buttons) {
        case TMessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        case TMessageButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
        case TMessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            break;
        case TMessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes: return TMessageAnswer::Yes;
        case QMessageBox::No: return TMessageAnswer::No;
        case QMessageBox::Cancel: return TMessageAnswer::Cancel;
        default: return TMessageAnswer::Ok;
    }
}

std::optional<std::string> TQtDialogs::InputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& initial) {
    bool ok = false;
    QString answer =
        QInputDialog::getText(parent_, Q(caption), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
    // The flag, not the text, tells a cancel: an empty text confirmed with OK is returned as an
    // empty string.
    if (!ok) return std::nullopt;
    return answer.toStdString();
}

std::optional<std::filesystem::path> TQtDialogs::RunFileDialog(const TFileDialogRequest& request,
                                                               bool save) {
    return RunPreparedFileDialog(request, save, [](QFileDialog&) {});
}

std::optional<std::filesystem::path> TQtDialogs::OpenFile(const TFileDialogRequest& request) {
    return RunFileDialog(request, false);
}

std::optional<std::filesystem::path> TQtDialogs::SaveFile(const TFileDialogRequest& request) {
    return RunFileDialog(request, true);
}

// Builds the dialog from the request, lets the caller adjust it, runs it modally and remembers the
// folder of the chosen file.
std::optional<std::filesystem::path> TQtDialogs::RunPreparedFileDialog(
    const TFileDialogRequest& request, bool save,
    const std::function<void(QFileDialog&)>& prepare) {
    QFileDialog dialog(parent_, Q(request.Title));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(Q(QtFileFilter(request.Filter)));
    // Qt wants the suffix without its dot: ".jpg" is passed as "jpg", while an empty string or a
    // lone dot sets none.
    if (!save && request.DefaultExt.size() > 1)
        dialog.setDefaultSuffix(Q(request.DefaultExt.substr(1)));
    std::filesystem::path folder = Folders().Folder(request.FolderKey);
    std::error_code ec;
    // The remembered folder may have been deleted or unmounted since. The error_code overload then
    // yields false instead of throwing, and the dialog keeps its own starting directory.
    if (!folder.empty() && std::filesystem::is_directory(folder, ec))
        dialog.setDirectory(QString::fromStdString(folder.string()));
    // Runs last before exec, so that the caller's adjustments override the settings made above.
    prepare(dialog);
    // A cancel returns before RememberFileOf, so browsing without choosing does not move the
    // remembered folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    std::filesystem::path chosen = dialog.selectedFiles().front().toStdString();
    Folders().RememberFileOf(request.FolderKey, chosen);
    return chosen;
}

std::optional<std::filesystem::path> TQtDialogs::OpenPicture(const TFileDialogRequest& request) {
    return RunPreparedFileDialog(request, false,
                                 [](QFileDialog& dialog) { AddPicturePreview(dialog); });
}

std::optional<std::filesystem::path> TQtDialogs::SaveFileUnconfirmed(
    const TFileDialogRequest& request) {
    return RunPreparedFileDialog(request, true, [](QFileDialog& dialog) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    });
}

std::optional<QFont> TQtDialogs::ChooseFont(const QFont& initial) {
    bool ok = false;
    // On cancel getFont hands back the initial font, so only the flag can tell that apart from
    // choosing the same font again.
    QFont font = QFontDialog::getFont(&ok, initial, parent_);
    if (!ok) return std::nullopt;
    return font;
}

std::optional<QColor> TQtDialogs::ChooseColor(const QColor& initial) {
    QColor color = QColorDialog::getColor(initial, parent_);
    // There is no flag here: getColor reports a cancel as an invalid colour.
    if (!color.isValid()) return std::nullopt;
    return color;
}

// ---- scripted answers ----

std::vector<std::string> TScriptedDialogs::Messages() const {
    std::vector<std::string> texts;
    for (const TShown& shown : shown_)
        if (shown.Dialog == "message") texts.push_back(shown.Text);
    return texts;
}

TMessageAnswer TScriptedDialogs::ShowMessage(const std::string& text, TMessageKind kind,
                                             TMessageButtons buttons) {
    shown_.push_back({"message", text, kind, buttons});
    if (!MessageAnswers.empty()) {
        TMessageAnswer answer = MessageAnswers.front();
        MessageAnswers.pop_front();
        return answer;
    }
    // These defaults match the escape buttons set in TQtDialogs::ShowMessage; change the two
    // together, or tests will see another dismissal than users do.
    switch (buttons) {
        case TMessageButtons::Ok: return TMessageAnswer::Ok;
        case TMessageButtons::OkCancel: return TMessageAnswer::Cancel;
        case TMessageButtons::YesNo: return TMessageAnswer::No;
        case TMessageButtons::YesNoCancel: return TMessageAnswer::Cancel;
    }
    return TMessageAnswer::Ok;
}

namespace {

// An empty optional can come from an exhausted queue or from a scripted cancel. With nullopt and
// then "a" queued, the first call cancels and the second returns "a".
template <typename T>
std::optional<T> Next(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> answer = queue.front();
    queue.pop_front();
    return answer;
}

}  // namespace

std::optional<std::string> TScriptedDialogs::InputBox(const std::string& caption,
                                                      const std::string& prompt,
                                                      const std::string&) {
    shown_.push_back(
        {"input", prompt, TMessageKind::Information, TMessageButtons::Ok, caption, ""});
    return Next(InputAnswers);
}

std::optional<std::filesystem::path> TScriptedDialogs::OpenFile(const TFileDialogRequest& request) {
    shown_.push_back({"open", request.Title, TMessageKind::Information, TMessageButtons::Ok, "",
                      request.Filter});
    // Open and save dialogs share this one queue, so a script lists its files in the order in
    // which the dialogs appear. OpenPicture and SaveFileUnconfirmed are not overridden in this
    // class, so they draw on it too and are recorded as "open" and "save".
    auto answer = Next(FileAnswers);
    if (answer) Folders().RememberFileOf(request.FolderKey, *answer);
    return answer;
}

std::optional<std::filesystem::path> TScriptedDialogs::SaveFile(const TFileDialogRequest& request) {
    shown_.push_back({"save", request.Title, TMessageKind::Information, TMessageButtons::Ok, "",
                      request.Filter});
    auto answer = Next(FileAnswers);
    if (answer) Folders().RememberFileOf(request.FolderKey, *answer);
    return answer;
}

std::optional<QFont> TScriptedDialogs::ChooseFont(const QFont&) {
    // Kind and Buttons keep their defaults and mean nothing for this entry; the initial font is
    // not recorded.
    shown_.push_back({"font", ""});
    return Next(FontAnswers);
}

std::optional<QColor> TScriptedDialogs::ChooseColor(const QColor&) {
    shown_.push_back({"colour", ""});
    return Next(ColorAnswers);
}

}  // namespace pyrolux

#pragma once
// TDialogs: the one way in which commands talk to the user in a dialog of its own —
// message boxes, the input box, the open and save dialogs, the font and colour
// dialogs. The window uses TQtDialogs; window tests use TScriptedDialogs, which answers
// from a script and records what was asked, so that no test ever blocks on a dialog.
//
// The file dialogs remember the folder used last for each kind of file (TRecentFolders)
// and open there the next time; the window keeps those folders in the settings file.

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>

class QFileDialog;
class QWidget;

namespace pyrolux {

class TIniFile;

enum class TMessageKind { Information, Warning, Error, Confirmation };
enum class TMessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TMessageAnswer { Ok, Cancel, Yes, No };

// What a file dialog shows. Filter is written as "Description|*.ext|Description|*.a;*.b"
// (pairs of a description and its patterns); FolderKey names the last-used folder that
// the dialog starts in and updates.
struct TFileDialogRequest {
    std::string Title;
    std::string Filter;
    std::string DefaultExt;  // with its dot, e.g. ".jpg"; empty for none
    std::string FolderKey;
};

// The keys of the last-used folders, one per kind of file.
inline constexpr const char* kPictureFolder = "pictures";
inline constexpr const char* kGcodeFolder = "gcode";
inline constexpr const char* kElementFolder = "elements";

// The folder used last for each kind of file, kept in the settings file's section
// "Folders" (one key per kind).
class TRecentFolders {
public:
    // The folder remembered for the key, or an empty path.
    std::filesystem::path Folder(const std::string& key) const;
    // Remembers the folder of `file` for the key.
    void RememberFileOf(const std::string& key, const std::filesystem::path& file);

    void Load(const TIniFile& ini);
    void Save(TIniFile& ini) const;

private:
    std::map<std::string, std::filesystem::path> folders_;
};

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A message box captioned "Pyrolux".
    virtual TMessageAnswer ShowMessage(const std::string& text,
                                       TMessageKind kind = TMessageKind::Information,
                                       TMessageButtons buttons = TMessageButtons::Ok) = 0;
    // An input box; nothing when the user cancels.
    virtual std::optional<std::string> InputBox(const std::string& caption,
                                                const std::string& prompt,
                                                const std::string& initial) = 0;
    // Open and save dialogs: the chosen file, or nothing when the user cancels.
    virtual std::optional<std::filesystem::path> OpenFile(const TFileDialogRequest& request) = 0;
    virtual std::optional<std::filesystem::path> SaveFile(const TFileDialogRequest& request) = 0;
    // Font and colour dialogs: the chosen value, or nothing when the user cancels.
    virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // The open dialog for pictures: an open dialog that previews the picture under the
    // cursor. Without a preview of its own it is the plain open dialog.
    virtual std::optional<std::filesystem::path> OpenPicture(const TFileDialogRequest& request) {
        return OpenFile(request);
    }
    // A save dialog that does not itself ask before replacing an existing file: for
    // commands that write another name than the one chosen (the chosen name with an
    // extension appended) and ask about that file themselves.
    virtual std::optional<std::filesystem::path> SaveFileUnconfirmed(
        const TFileDialogRequest& request) {
        return SaveFile(request);
    }

    TRecentFolders& Folders() { return folders_; }

private:
    TRecentFolders folders_;
};

// The real dialogs, modal to the given parent window.
class TQtDialogs final : public TDialogs {
public:
    explicit TQtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    TMessageAnswer ShowMessage(const std::string& text, TMessageKind kind,
                               TMessageButtons buttons) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initial) override;
    std::optional<std::filesystem::path> OpenFile(const TFileDialogRequest& request) override;
    std::optional<std::filesystem::path> SaveFile(const TFileDialogRequest& request) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    std::optional<std::filesystem::path> OpenPicture(const TFileDialogRequest& request) override;
    std::optional<std::filesystem::path> SaveFileUnconfirmed(
        const TFileDialogRequest& request) override;

private:
    std::optional<std::filesystem::path> RunFileDialog(const TFileDialogRequest& request,
                                                       bool save);
    // The file dialog for the request, with `prepare` run on it before it is shown
    // (RunFileDialog prepares nothing).
    std::optional<std::filesystem::path> RunPreparedFileDialog(
        const TFileDialogRequest& request, bool save,
        const std::function<void(QFileDialog&)>& prepare);
    QWidget* parent_;
};

// Scripted answers for tests. Each kind of dialog takes the next answer of its own
// queue; an empty queue answers as a user who dismisses the dialog would (Ok for a box
// with one button, No or Cancel otherwise, cancel for the other dialogs). Every dialog
// shown is recorded.
class TScriptedDialogs final : public TDialogs {
public:
    struct TShown {
        std::string Dialog;  // "message", "input", "open", "save", "font", "colour"
        std::string Text;    // the message, the prompt or the title
        TMessageKind Kind = TMessageKind::Information;
        TMessageButtons Buttons = TMessageButtons::Ok;
        std::string Caption = {};  // the input box's caption
        std::string Filter = {};   // the file dialog's filter
    };

    std::deque<TMessageAnswer> MessageAnswers;
    std::deque<std::optional<std::string>> InputAnswers;
    std::deque<std::optional<std::filesystem::path>> FileAnswers;
    std::deque<std::optional<QFont>> FontAnswers;
    std::deque<std::optional<QColor>> ColorAnswers;

    const std::vector<TShown>& Shown() const { return shown_; }
    // The texts of the message boxes shown so far, in order.
    std::vector<std::string> Messages() const;
    void ClearShown() { shown_.clear(); }

    TMessageAnswer ShowMessage(const std::string& text, TMessageKind kind,
                               TMessageButtons buttons) override;
    std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& initial) override;
    std::optional<std::filesystem::path> OpenFile(const TFileDialogRequest& request) override;
    std::optional<std::filesystem::path> SaveFile(const TFileDialogRequest& request) override;
    std::optional<QFont> ChooseFont(const QFont& initial) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;

private:
    std::vector<TShown> shown_;
};

// A filter of the form "Description|*.a|Description|*.b;*.c" in the form that Qt's
// file dialogs take: "Description (*.a);;Description (*.b *.c)". A description that
// already ends with its patterns in brackets is not given them twice.
std::string QtFileFilter(const std::string& filter);

}  // namespace pyrolux

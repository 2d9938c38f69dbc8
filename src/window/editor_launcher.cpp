/*
 * Opens a file in the preferred editor if that setting resolves to an executable that starts, and
 * otherwise passes the file's URL to the desktop.
 */
#include "window/editor_launcher.h"

#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "window/web_links.h"

namespace pyrolux {
namespace {

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    // Directories usually carry the execute bit as well, so access alone would accept them.
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> InstalledEditor(const std::string& preferred) {
    if (preferred.empty()) return std::nullopt;
    // A slash marks a path, which is checked as it stands with no PATH search; a relative one
    // counts from the working directory.
    if (preferred.find('/') != std::string::npos) {
        if (IsExecutableFile(preferred)) return std::filesystem::path(preferred);
        return std::nullopt;
    }
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(preferred));
    if (found.isEmpty()) return std::nullopt;
    return std::filesystem::path(found.toStdString());
}

bool StartDetachedProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    return QProcess::startDetached(Q(program), list);
}

std::string LocalFileUrl(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(Q(path)).toString(QUrl::FullyEncoded).toStdString();
}

bool OpenInEditor(const std::filesystem::path& file, const std::string& preferred,
                  TUrlOpener& desktop, const TProgramStarter& start) {
    if (const std::optional<std::filesystem::path> editor = InstalledEditor(preferred)) {
        // A failed start falls through to the desktop, just as a missing editor does.
        if (start(*editor, {file.string()})) return true;
    }
    return desktop.Open(LocalFileUrl(file));
}

}  // namespace pyrolux

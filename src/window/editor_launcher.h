#pragma once
// Opening a post-processor script in a text editor.
//
// The preferred editor is a setting (Pyrolux.ini, section "Editor", key "preferred"):
// the name of a program found on the PATH ("kate", "gedit") or the path of one. When it
// is set and installed, it is started directly with the script's path as its one
// argument: no shell sees the path, so blanks, quotes or semicolons in a name are just
// characters of it. Otherwise, or when it fails to start, the desktop opens the file
// with its default application for text. The program does not wait for the editor.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pyrolux {

class TUrlOpener;

// The installed program that the setting names: a name is looked up on the PATH, a
// name with a "/" is taken as a path and must be an executable file. Nothing when the
// setting is empty or names nothing installed.
std::optional<std::filesystem::path> InstalledEditor(const std::string& preferred);

// Starts a program detached with exactly these arguments; false when it cannot start.
using TProgramStarter = std::function<bool(const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments)>;

// QProcess::startDetached: the program itself, never a shell.
bool StartDetachedProgram(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments);

// The address under which the desktop opens a local file or folder.
std::string LocalFileUrl(const std::filesystem::path& path);

// Opens the file in the preferred editor when it is installed and starts, else through
// the desktop (`desktop` gets the file's address). False when neither opened it.
bool OpenInEditor(const std::filesystem::path& file, const std::string& preferred,
                  TUrlOpener& desktop, const TProgramStarter& start = StartDetachedProgram);

}  // namespace pyrolux

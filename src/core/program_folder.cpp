#include "core/program_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace pyrolux {
namespace {

constexpr const char* kSettingsFileName = "Pyrolux.ini";

std::filesystem::path& OverrideFolder() {
    static std::filesystem::path folder;
    return folder;
}

// Whether a file can be created in `folder`: tried with a file of our own, removed at
// once. (Permission bits alone do not tell: read-only mounts, root, access lists.)
bool CanCreateFilesIn(const std::filesystem::path& folder) {
    const auto probe = folder / (".pyrolux-write-test-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return {};
}

// The user's configuration folder; a relative $XDG_CONFIG_HOME is ignored, as the
// XDG base-directory rules say.
std::filesystem::path ConfigFolder() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr) {
        std::filesystem::path folder(config);
        if (folder.is_absolute()) return folder;
    }
    const auto home = HomeFolder();
    return home.empty() ? std::filesystem::path() : home / ".config";
}

}  // namespace

std::filesystem::path ProgramFolder() {
    if (!OverrideFolder().empty()) return OverrideFolder();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

void SetProgramFolder(const std::filesystem::path& folder) { OverrideFolder() = folder; }

std::filesystem::path SettingsFilePath() {
    const auto programFolder = ProgramFolder();
    if (CanCreateFilesIn(programFolder)) return programFolder / kSettingsFileName;
    const auto config = ConfigFolder();
    // Without any configuration folder the program folder stays the place; saving
    // there then reports its failure.
    if (config.empty()) return programFolder / kSettingsFileName;
    const auto folder = config / "Pyrolux";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows when saving
    return folder / kSettingsFileName;
}

}  // namespace pyrolux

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

// A folder of the XDG base-directory rules: $variable, or `underHome` in the home
// folder; a relative value of the variable is ignored, as the rules say.
std::filesystem::path XdgFolder(const char* variable, const char* underHome) {
    if (const char* value = std::getenv(variable); value != nullptr) {
        std::filesystem::path folder(value);
        if (folder.is_absolute()) return folder;
    }
    const auto home = HomeFolder();
    return home.empty() ? std::filesystem::path() : home / underHome;
}

std::filesystem::path ConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace

std::filesystem::path ProgramFolder() {
    if (!OverrideFolder().empty()) return OverrideFolder();
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path();
    return exe.parent_path();
}

void SetProgramFolder(const std::filesystem::path& folder) { OverrideFolder() = folder; }

bool ProgramFolderIsShared() {
    const auto programFolder = ProgramFolder();
    std::error_code ec;
    if (std::filesystem::exists(programFolder / kInstalledMarkerFile, ec)) return true;
    return !CanCreateFilesIn(programFolder);
}

std::filesystem::path UserDataFolder() {
    const auto data = XdgFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : data / "Pyrolux";
}

std::filesystem::path SettingsFilePath() {
    const auto programFolder = ProgramFolder();
    if (!ProgramFolderIsShared()) return programFolder / kSettingsFileName;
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

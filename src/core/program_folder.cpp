#include "core/program_folder.h"

#include <system_error>

namespace pyrolux {
namespace {

std::filesystem::path& OverrideFolder() {
    static std::filesystem::path folder;
    return folder;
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

}  // namespace pyrolux

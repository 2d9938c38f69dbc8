#include "core/user_folders.h"

#include <cerrno>
#include <system_error>

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/file_reading.h"
#include "core/folder_names.h"
#include "core/program_folder.h"

namespace pyrolux {
namespace {

TResourceFolders FoldersNamed(const char* name) {
    TResourceFolders folders{ProgramFolder() / name, {}, ProgramFolderIsShared()};
    if (folders.Shared) {
        const std::filesystem::path data = UserDataFolder();
        if (!data.empty()) folders.User = data / name;
    }
    return folders;
}

}  // namespace

TResourceFolders PostprocessorFolders() { return FoldersNamed("postprocessor"); }

TResourceFolders ElementFolders() { return FoldersNamed("frames"); }

std::vector<std::string> ResourceListNames(const TResourceFolders& folders) {
    if (folders.User.empty()) return FolderListNames(folders.Shipped);
    return FolderListNames(std::vector<std::filesystem::path>{folders.User, folders.Shipped});
}

std::filesystem::path ResourceFile(const TResourceFolders& folders, const std::string& fileName) {
    if (!folders.User.empty()) {
        std::error_code ec;
        std::filesystem::path own = folders.User / fileName;
        if (std::filesystem::exists(std::filesystem::symlink_status(own, ec))) return own;
    }
    return folders.Shipped / fileName;
}

std::filesystem::path ElementFile(const std::string& name) {
    return ResourceFile(ElementFolders(), name + ".bmp");
}

bool IsShippedFile(const TResourceFolders& folders, const std::filesystem::path& file) {
    if (!folders.Shared) return false;
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::absolute(file, ec).parent_path();
    return !ec && std::filesystem::equivalent(parent, folders.Shipped, ec) && !ec;
}

std::filesystem::path UserFilesFolder(const TResourceFolders& folders) {
    if (folders.User.empty()) return folders.Shipped;
    std::error_code ec;
    std::filesystem::create_directories(folders.User, ec);  // opening it then says what failed
    return folders.User;
}

std::filesystem::path EditableFile(const TResourceFolders& folders,
                                   const std::filesystem::path& file) {
    if (folders.User.empty() || !IsShippedFile(folders, file)) return file;
    const std::string bytes = ReadWholeFile(file, FileKind::Script);
    std::filesystem::path copy = UserFilesFolder(folders) / file.filename();
    try {
        ReplaceFileContent(copy, bytes);
    } catch (const std::system_error& e) {
        const bool denied = e.code().category() == std::generic_category() &&
                            (e.code().value() == EACCES || e.code().value() == EPERM);
        if (denied) throw Error(FileErrorMessage(e.code().value(), "", copy));
        // A missing folder is no missing file: the reason is named as it is.
        throw Error("Cannot create file \"" + copy.string() + "\": " + e.code().message());
    }
    return copy;
}

}  // namespace pyrolux

#pragma once
// The folders of the post-processors (postprocessor/) and the elements (frames/).
//
// A portable program folder (see ProgramFolderIsShared) holds them itself, as the build
// tree does: the lists show its files and the commands use and change them in place.
// A shared program folder, installed for all users, keeps the files shipped in it as
// they are; each user's own files live in Pyrolux/<folder>/ of the user's data folder
// (~/.local/share/Pyrolux/postprocessor/, .../frames/). The lists then show both, the
// user's file wins where both hold the same name, and a shipped file is copied there
// before it is edited.

#include <filesystem>
#include <string>
#include <vector>

namespace pyrolux {

struct TResourceFolders {
    std::filesystem::path Shipped;  // <program folder>/<folder>
    // The user's folder; empty in a portable program folder (and without a home folder).
    std::filesystem::path User;
    bool Shared = false;  // the program folder is shared: its files are not changed
};

// The folders of postprocessor/ and frames/ for the program folder as it is now.
TResourceFolders PostprocessorFolders();
TResourceFolders ElementFolders();

// The list names (see FolderListNames) of the files of both folders, each name once.
std::vector<std::string> ResourceListNames(const TResourceFolders& folders);

// The file named `fileName` ("GRBL Laser.ppc"): the user's when it exists, otherwise the
// shipped one (which need not exist either).
std::filesystem::path ResourceFile(const TResourceFolders& folders, const std::string& fileName);

// The element file of a name of the element list: ResourceFile of <name>.bmp.
std::filesystem::path ElementFile(const std::string& name);

// Whether `file` lies in the shipped folder of a shared program folder: such a file is
// read, never rewritten or edited in place.
bool IsShippedFile(const TResourceFolders& folders, const std::filesystem::path& file);

// The folder in which the user adds and changes files: the user's folder (created when
// missing) in a shared program folder, else the shipped one.
std::filesystem::path UserFilesFolder(const TResourceFolders& folders);

// The file to hand to an editor for `file`: a shipped file of a shared program folder
// is first copied, byte for byte, into the user's folder (the copy is returned); any
// other file, or any file when there is no user's folder, is returned as it is. A
// failing copy raises the file error.
std::filesystem::path EditableFile(const TResourceFolders& folders,
                                   const std::filesystem::path& file);

}  // namespace pyrolux

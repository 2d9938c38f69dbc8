#pragma once
// The names that the post-processor and element lists show for the files of a folder:
// every file that is not hidden (a name beginning with ".") and not a directory, the
// name cut before its first ".", sorted without regard to case (the order in which a
// file system returns its entries is arbitrary).

#include <filesystem>
#include <string>
#include <vector>

namespace pyrolux {

// The list names of the files in `folder` (UTF-8). A missing or unreadable folder gives
// an empty list.
std::vector<std::string> FolderListNames(const std::filesystem::path& folder);

// The list names of the files of all `folders` together: a name that an earlier folder
// gives already is not listed again for a later one.
std::vector<std::string> FolderListNames(const std::vector<std::filesystem::path>& folders);

}  // namespace pyrolux

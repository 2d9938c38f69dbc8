#pragma once
// The program folder: the folder of the running executable, where Pyrolux.ini,
// postprocessor/, frames/, lang/ and fonts/ live. Tests point it elsewhere.

#include <filesystem>

namespace pyrolux {

// The folder of the running executable (from /proc/self/exe), or the folder set by
// SetProgramFolder.
std::filesystem::path ProgramFolder();

// Makes ProgramFolder() return `folder` from now on; an empty path restores the
// executable's folder.
void SetProgramFolder(const std::filesystem::path& folder);

// The file whose presence marks a program folder as installed for all users (the
// package puts it there).
inline constexpr const char* kInstalledMarkerFile = "installed.txt";

// Whether the program folder is shared by the users of the machine: it holds the
// installed marker, or this user cannot create files in it. A shared folder keeps what
// was shipped in it; each user's settings, post-processors and elements live in the
// home folder. Otherwise the folder is portable and holds them all itself.
bool ProgramFolderIsShared();

// The user's data folder of the program: Pyrolux in $XDG_DATA_HOME, or in
// ~/.local/share; empty when there is no home folder. Not created here.
std::filesystem::path UserDataFolder();

// The settings file: Pyrolux.ini in a portable program folder, otherwise
// Pyrolux/Pyrolux.ini in the user's configuration folder ($XDG_CONFIG_HOME, or
// ~/.config), whose Pyrolux folder is created when missing.
std::filesystem::path SettingsFilePath();

}  // namespace pyrolux

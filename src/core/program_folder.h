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

// The settings file: Pyrolux.ini in the program folder when a file can be created
// there, otherwise Pyrolux/Pyrolux.ini in the user's configuration folder
// ($XDG_CONFIG_HOME, or ~/.config), whose Pyrolux folder is created when missing.
std::filesystem::path SettingsFilePath();

}  // namespace pyrolux

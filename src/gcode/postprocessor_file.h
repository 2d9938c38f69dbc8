#pragma once
// Post-processor files: VBScript text in postprocessor/<name>.ppc beside the program.
//
// A script is read line by line as 8-bit text (lines end in CR LF or LF); a line that
// starts with the UTF-8 byte-order mark EF BB BF loses those three bytes. Each time a
// script is loaded its file is rewritten as the lines so read, each followed by CR LF,
// so the file never keeps a byte-order mark and always has CR LF line ends. The text
// handed to the script host is that same content.
//
// Only a script is rewritten: the file must be named *.ppc and its text must have
// loaded into the script host without an error first, so that a text file or a photo
// named by mistake is never changed. The rewrite replaces the file atomically (see
// atomic_file.h), keeping its permissions. A crash half-way leaves the old script, never
// a truncated one. A file whose content is already in that form is left untouched.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace pyrolux {

// What the commands say when the list still shows the prompt.
inline constexpr std::string_view kNoPostprocessorMessage = "Не выбран постпроцессор !";

// The folder of the post-processor scripts: postprocessor/ in the program folder.
std::filesystem::path PostprocessorFolder();

// The file of the post-processor named `choice` (the list's text): <choice>.ppc in the
// user's post-processor folder when it is there (see user_folders.h), otherwise in
// PostprocessorFolder(). The prompt raises kNoPostprocessorMessage.
std::filesystem::path PostprocessorPath(std::string_view choice);

// The text of a script file as it is stored after loading: its lines, byte-order marks
// removed, each followed by CR LF.
std::string NormalisePostprocessorText(std::string_view fileContent);

// Whether the file's name ends in ".ppc" (in any case): only such a file is rewritten.
bool IsPostprocessorFileName(const std::filesystem::path& path);

// Reads the script file (a regular file of at most MaxFileBytes(FileKind::Script)),
// hands its normalised text to `load` (which adds it to the script host), and once
// `load` has returned rewrites a *.ppc file in the normalised form (a file shipped in a
// shared program folder is never rewritten); returns the text.
// Errors of `load` propagate and leave the file as it was.
// A missing file raises "File not found: "<path>""; a file that cannot be read or
// rewritten (write-protected, or in a folder where no file can be made) "File access
// denied: "<path>"". A byte-order mark inside a line, which no script can hold outside
// a string, raises a message naming the line before `load` runs.
std::string LoadPostprocessorFile(const std::filesystem::path& path,
                                  const std::function<void(const std::string& text)>& load);

}  // namespace pyrolux

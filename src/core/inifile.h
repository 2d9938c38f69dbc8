#pragma once
// TIniFile: the settings file (INI text: "[section]" header lines followed by
// "key=value" lines).
//
// - Section and key names compare without regard to ASCII case.
// - Values are trimmed of surrounding blanks on reading.
// - Lines starting with ";" are comments. A key that appears twice reads as its first
//   entry; a section that appears twice is one section, new keys go to its first part.
// - Integers are written in decimal; on reading, a "0x" prefix means hexadecimal and a
//   value that is not an integer yields the default.
// - Booleans are written "1" and "0" and read as true when the integer is not 0.
// - A missing file, section or key yields the default.
// - Writing changes only the named key (appending the key after its section's last
//   key, or a new section at the end of the file); every other line stays as it was.
//   Line breaks in a written value become spaces, as a value is one line.
// - The file is read with LF or CR LF line ends and written with LF.
// - The text is read as UTF-8, or as Windows-1251 when it is not valid UTF-8 (files
//   from older Windows tools), and written as UTF-8.
//
// Changes are kept in memory until UpdateFile(), which replaces the file atomically
// (a temporary file beside it, then a rename), so a crash while saving never leaves a
// half-written file; the file keeps its permissions, and a symbolic link its target.
// A failure raises "Unable to write to %s" with the file's path.
//
// A file that exists but was not read (not a regular file, too large for its kind, not
// readable) reads as an empty one and is never replaced: UpdateFile leaves it, as it
// leaves a write-protected file, and says why.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_reading.h"

namespace pyrolux {

class TIniFile {
public:
    // Reads the file if it exists; a missing or unreadable file is an empty one. The
    // kind sets the size limit (FileKind::Settings or FileKind::LanguagePack).
    explicit TIniFile(std::filesystem::path path, FileKind kind = FileKind::Settings);

    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Writes the lines to the file (atomically); raises "Unable to write to %s". A
    // write-protected file, or one that existed but could not be read, is left as it
    // is: the result then says why ("<path> is write-protected; the settings were not
    // saved"), and is empty when the file was written.
    std::optional<std::string> UpdateFile() const;

    // Why the existing file could not be read (FileError's message); empty when it was
    // read or does not exist.
    const std::string& ReadProblem() const { return readProblem_; }

    // The file's lines as they would be written.
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::filesystem::path path_;
    std::vector<std::string> lines_;
    std::string readProblem_;
};

}  // namespace pyrolux

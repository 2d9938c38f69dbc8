#pragma once
// GcodeOutputFile: the G-code file of one generation, streamed to the disk.
//
// Lines are collected in a fixed buffer that goes to the file whenever it fills, so
// memory stays the same however long the program gets. The file is written under a
// temporary name beside the target and takes the target's name only in Commit(): a
// generation that fails or is cancelled leaves no file behind, and never a truncated
// program under the name the user asked for; a killed job leaves nothing (see
// atomic_file.h). An existing file of that name is replaced by the commit, unless it is
// write-protected or not a regular file (a folder, a device such as /dev/null, a FIFO):
// that is refused at once. A symbolic link is followed: the file it points to is
// replaced.
//
// Text is written as bytes, unchanged, each line followed by CR LF.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/atomic_file.h"

namespace pyrolux {

// Raises what creating the output file would raise for a target that cannot be
// replaced (a folder, a device, a FIFO, a write-protected file), so that a command can
// refuse it before its job starts.
void CheckOutputFile(const std::filesystem::path& target);

class GcodeOutputFile {
public:
    // Creates the temporary file; raises "Cannot create file "<path>". <reason>" (for a
    // write-protected file of that name: "Permission denied").
    explicit GcodeOutputFile(const std::filesystem::path& target);
    ~GcodeOutputFile();

    // Writes the text and CR LF. A text holding line breaks is written as it is.
    void WriteLine(std::string_view text);

    // Writes what is buffered and gives the file its name. Raises "Cannot write file
    // "<path>". <reason>" when the disk refuses.
    void Commit();

    const std::filesystem::path& Target() const { return file_.Target(); }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;

    void Flush();
    [[noreturn]] void WriteFailed(const std::system_error& e) const;

    TPendingFile file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace pyrolux

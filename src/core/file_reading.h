#pragma once
// Reading the files the program is given: pictures, post-processor scripts, the
// settings file and language packs. Every reader of a file goes through here, for the
// whole file (ReadWholeFile) or a part at a time (TInputFile).
//
// Only regular files are read. A FIFO, a device or a socket could block for ever or
// never end (a link to /dev/zero), so such a file is refused, and a folder too. The file
// is opened without waiting (a FIFO with no writer would block the open itself) and
// checked on the open descriptor, so a file swapped for another after a check is still
// caught. A symbolic link is read as the file it points to.
//
// Each kind of file has a size limit that no genuine file of the kind comes near; a
// larger file is refused before it is read, and reading stops at the limit also when
// the file grows meanwhile or reports no size (files under /proc).
//
// Failures raise FileError, whose message is what the user reads:
//   missing (or a folder on the way missing)  File not found: "<path>"
//   not allowed to read                       File access denied: "<path>"
//   not a regular file                        Cannot open file "<path>": not a regular file
//   over the kind's limit                     Cannot open file "<path>": the file is larger than
//   <n> MB anything else                             Cannot open file "<path>": <reason>
// (read errors say "Cannot read file".)

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"

namespace pyrolux {

enum class FileKind {
    Picture,       // JPEG and BMP files
    Script,        // post-processor scripts (.ppc) and the script tool's files
    Settings,      // Pyrolux.ini
    LanguagePack,  // lang/<code>.ini
};

// The largest file of the kind that is read, in bytes.
std::uint64_t MaxFileBytes(FileKind kind);

// A file that could not be read; Code() is the errno value, or 0 for a file that is not
// a regular one or is too large.
class FileError : public Error {
public:
    FileError(const std::string& message, int code) : Error(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// The message for an errno value that stopped using the file at `path` ("File not
// found: ...", "File access denied: ...", or `what` "<path>": <reason>).
std::string FileErrorMessage(int error, std::string_view what, const std::filesystem::path& path);

// The bytes of the file, unchanged.
std::string ReadWholeFile(const std::filesystem::path& path, FileKind kind);

// Like ReadWholeFile with a limit of its own.
std::string ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// A file opened for reading in parts, for a reader that needs only some of its bytes
// at a time (a picture decoded row by row). It is opened and checked as ReadWholeFile
// does (regular files only, the same size limit and messages), and its size is the one
// it has when it is opened: bytes it gains later are not read.
class TInputFile {
public:
    TInputFile(const std::filesystem::path& path, FileKind kind);
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile();

    std::uint64_t Size() const { return size_; }
    const std::filesystem::path& Path() const { return path_; }

    // Reads up to `length` bytes from `offset` into `to` and returns how many it read,
    // fewer only where the file ends first (it may have shrunk since it was opened).
    // A read error raises FileError "Cannot read file ...".
    std::size_t ReadAt(std::uint64_t offset, void* to, std::size_t length) const;

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace pyrolux

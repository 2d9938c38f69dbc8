#pragma once
// Writing a file so that it never exists half-written: the settings file and the
// post-processor scripts are replaced this way when they are saved, the G-code programs
// are created this way. (Reading is file_reading.h's.)
//
// TPendingFile is a file written in the target's folder (so that naming it is atomic and
// never copies) that takes the target's name only when it is complete. On Linux it is an
// unnamed file (O_TMPFILE) given its name by linkat in Commit(), so a job that is killed
// (even with SIGKILL, or by a power cut) leaves nothing at all. Where the file system
// cannot make unnamed files it is written under a hidden name,
// ".<target name>.<random>.part", and renamed over the target; such a file holds a lock
// while it lives, and one left by a killed job is removed by the next TPendingFile in
// that folder. A TPendingFile destroyed without Commit(), because of an error, a cancel
// or an exception, leaves nothing. Either the complete new file or the previous state is
// on disk, never a part of the new file under the target's name.
//
// Only regular files are replaced. A symbolic link is followed, as editors do: the link
// stays and the file it points to is replaced (a link to a missing file is refused). A
// folder, a device, a FIFO or a socket under the target's name is refused before
// anything is written, so that -o /dev/null never turns the device into a file.
//
// Failures raise std::system_error with the operating system's error code (errno), or
// with FileReplaceCategory()'s NotRegularFile; callers turn them into the messages their
// commands show (the code's message() is the reason).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace pyrolux {

// The reasons of FileReplaceCategory().
enum class FileReplaceError {
    NotRegularFile = 1,  // "not a regular file (a device, a pipe or a socket)"
    DanglingLink,        // "a symbolic link to a file that does not exist"
};
const std::error_category& FileReplaceCategory();

// The file that replacing `path` writes: `path` itself, or for a symbolic link the file
// it points to. Raises when that cannot be replaced: a folder (EISDIR), any other file
// that is not a regular one, a link to a missing file. A path that does not exist is
// fine (the new file is created). Callers check an output this way before a job starts.
std::filesystem::path ReplacementTarget(const std::filesystem::path& path);

// Whether an existing file is protected against writing: none of its write permission
// bits is set (which protects it even from the superuser, as a read-only file is
// protected on other systems), or the system does not let this user write it. Renaming
// a new file over a file needs no right to the file itself, so callers that replace
// files ask this first. A file that does not exist is not protected.
bool WriteProtected(const std::filesystem::path& path);

// Whether TPendingFile makes unnamed files where it can (the default). Tests switch it
// off to try the named temporary files of file systems without O_TMPFILE.
void UseUnnamedTemporaryFiles(bool use);

class TPendingFile {
public:
    // Checks the target (ReplacementTarget), removes stale temporary files of ours in its
    // folder and creates the new file with the given permission bits (the process's
    // umask applies, as for any new file).
    TPendingFile(std::filesystem::path target, mode_t mode);
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    // The target as given (a symbolic link stays one).
    const std::filesystem::path& Target() const { return target_; }
    // The hidden name of a named temporary file; empty for an unnamed one.
    const std::filesystem::path& TemporaryPath() const { return temporary_; }
    int Descriptor() const { return fd_; }

    // Writes all bytes (retrying short and interrupted writes).
    void Write(std::string_view bytes);

    // Flushes the data to the disk, closes the file and gives it the target's name.
    void Commit();

private:
    void Discard() noexcept;
    void CreateNamed(mode_t mode);
    void NameUnnamed();

    std::filesystem::path target_;
    std::filesystem::path resolved_;   // the file that is replaced
    std::filesystem::path temporary_;  // empty while the file is unnamed
    int fd_ = -1;
};

// Replaces the file's content in one step, through a TPendingFile beside it. An existing
// file keeps its permission bits and, where the system allows, its owner and group (on
// file systems that keep neither, such as FAT, the content is replaced all the same);
// a symbolic link keeps pointing at the same file, whose content is replaced. A file
// that does not exist yet is created with 0666 less the umask. What is not a regular
// file is refused, as TPendingFile refuses it.
void ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

}  // namespace pyrolux

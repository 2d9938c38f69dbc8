#pragma once
// Reading a whole file, and writing one so that it never exists half-written: the
// settings file and the post-processor scripts are replaced this way when they are
// saved, the G-code programs are created this way.
//
// PendingFile is a file written under a temporary name beside the file it is meant to
// become, which takes that name only when it is complete. The temporary file lives in
// the target's folder (so that the final rename is atomic and never copies) under a
// hidden name, ".<target name>.<random>.part". Commit() flushes it to the disk and
// renames it over the target in one step; a PendingFile destroyed without Commit(),
// because of an error, a cancel or an exception, removes its temporary file. Either the
// complete new file or the previous state is on disk, never a part of the new file
// under the target's name.
//
// Failures raise std::system_error with the operating system's error code (errno);
// callers turn them into the messages their commands show.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace pyrolux {

// The bytes of a file, unchanged. A folder fails with EISDIR.
std::string ReadWholeFile(const std::filesystem::path& path);

// Whether an existing file is protected against writing: none of its write permission
// bits is set (which protects it even from the superuser, as a read-only file is
// protected on other systems), or the system does not let this user write it. Renaming
// a new file over a file needs no right to the file itself, so callers that replace
// files ask this first. A file that does not exist is not protected.
bool WriteProtected(const std::filesystem::path& path);

class PendingFile {
public:
    // Creates the temporary file with the given permission bits (the process's umask
    // applies, as for any new file).
    PendingFile(std::filesystem::path target, mode_t mode);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& Target() const { return target_; }
    const std::filesystem::path& TemporaryPath() const { return temporary_; }
    int Descriptor() const { return fd_; }

    // Writes all bytes (retrying short and interrupted writes).
    void Write(std::string_view bytes);

    // Flushes the data to the disk, closes the file and renames it over the target.
    void Commit();

private:
    void Discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

// Replaces the file's content in one step, through a PendingFile beside it. An existing
// file keeps its permission bits and, where the system allows, its owner and group (on
// file systems that keep neither, such as FAT, the content is replaced all the same);
// a symbolic link keeps pointing at the same file, whose content is replaced. A file
// that does not exist yet is created with 0666 less the umask.
void ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

}  // namespace pyrolux

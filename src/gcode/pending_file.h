#pragma once
// PendingFile: a file written under a temporary name beside the file it is meant to
// become, which takes that name only when it is complete.
//
// The temporary file lives in the target's folder (so that the final rename is atomic
// and never copies) under a hidden name, ".<target name>.<random>.part". Commit()
// flushes it to the disk and renames it over the target in one step; a PendingFile that
// is destroyed without Commit(), because of an error, a cancel or an exception, removes
// its temporary file. Either the complete new file or the previous state is on disk,
// never a part of the new file under the target's name.
//
// Failures raise std::system_error with the operating system's error code; callers turn
// them into the messages their commands show.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace pyrolux {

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

}  // namespace pyrolux

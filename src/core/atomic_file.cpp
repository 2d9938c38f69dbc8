#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <system_error>
#include <utility>

namespace pyrolux {
namespace {

// Raises the error that `error` (an errno value, taken before anything else could
// change errno) names.
[[noreturn]] void Throw(int error, const char* what, const std::filesystem::path& path) {
    std::string message(what);
    message += ' ';
    message += path.string();
    throw std::system_error(error, std::generic_category(), message);
}

// A fresh random suffix for each attempt; a clash with an existing file only costs
// another attempt.
std::string RandomSuffix() {
    static std::mt19937_64 generator(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

// Makes the folder entry of a rename durable; a folder that cannot be synced (some file
// systems refuse) changes nothing about the outcome.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Gives the new file the old one's owner, group and permission bits, the owner first
// (giving a file away clears its set-id bits). Either step may be refused, which leaves
// the new file as the system made it.
void TakeOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only the superuser may give a file away; the user's own new file is fine.
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        // File systems without Unix permissions (FAT) refuse; their files all have the
        // bits the mount gives them.
    }
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Throw(errno, "open", path);
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            Throw(error, "read", path);
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool WriteProtected(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

PendingFile::PendingFile(std::filesystem::path target, mode_t mode) : target_(std::move(target)) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    std::string base(".");
    base += target_.filename().string();
    base += '.';
    const std::filesystem::path folder = target_.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = folder / (base + RandomSuffix() + ".part");
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    Throw(errno, "create", temporary_);
}

PendingFile::~PendingFile() { Discard(); }

void PendingFile::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temporary_.c_str());
    }
}

void PendingFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            Throw(errno, "write", temporary_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PendingFile::Commit() {
    if (::fsync(fd_) != 0) Throw(errno, "sync", temporary_);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        Throw(error, "close", temporary_);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        Throw(error, "rename", temporary_);
    }
    SyncFolder(target_.parent_path());
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
    // Renaming over a symbolic link would replace the link; its target is replaced.
    std::filesystem::path target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
        if (!ec) target = std::move(resolved);
    }
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // A replacement starts private and gets the old file's owner and bits before it
    // takes the old file's place.
    PendingFile file(target, replacing ? S_IRUSR | S_IWUSR : 0666);
    if (replacing) TakeOwnerAndMode(file.Descriptor(), old);
    file.Write(content);
    file.Commit();
}

}  // namespace pyrolux

#include "core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// Raises a FileReplaceCategory() reason.
[[noreturn]] void Throw(FileReplaceError reason, const std::filesystem::path& path) {
    throw std::system_error(static_cast<int>(reason), FileReplaceCategory(), path.string());
}

class FileReplaceCategoryImpl final : public std::error_category {
public:
    const char* name() const noexcept override { return "file replacement"; }
    std::string message(int reason) const override {
        switch (static_cast<FileReplaceError>(reason)) {
            case FileReplaceError::NotRegularFile:
                return "not a regular file (a device, a pipe or a socket)";
            case FileReplaceError::DanglingLink:
                return "a symbolic link to a file that does not exist";
        }
        return "unknown reason";
    }
};

std::atomic<bool> g_useUnnamed{true};

// The folder of a path ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Whether a name is one of our named temporary files: ".<name>.<16 hex digits>.part".
bool IsTemporaryName(std::string_view name) {
    constexpr std::string_view kEnd = ".part";
    constexpr std::size_t kDigits = 16;
    if (name.size() < 1 + 1 + kDigits + kEnd.size() + 1 || name[0] != '.' || !name.ends_with(kEnd))
        return false;
    const std::string_view digits = name.substr(name.size() - kEnd.size() - kDigits, kDigits);
    if (name[name.size() - kEnd.size() - kDigits - 1] != '.') return false;
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A temporary file younger than this may be one whose writer has not yet taken its lock.
constexpr time_t kStaleAfterSeconds = 10;

// Removes named temporary files of ours that a killed job left in the folder: our own
// (same owner), not touched for a while, and not locked by a living writer.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (now - info.st_mtime < kStaleAfterSeconds) continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat opened {};
        // The writer holds its lock for as long as it lives.
        if (::fstat(fd, &opened) == 0 && opened.st_ino == info.st_ino &&
            opened.st_dev == info.st_dev && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A fresh hidden name beside the target: ".<target name>.<random>.part".
std::filesystem::path HiddenTemporaryPath(const std::filesystem::path& target) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    std::string name(".");
    name += target.filename().string();
    name += '.';
    name += RandomSuffix();
    name += ".part";
    return FolderOf(target) / name;
}

// Whether /proc/self/fd names open files, which linkat needs to name an unnamed file.
bool ProcFdAvailable() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

}  // namespace

const std::error_category& FileReplaceCategory() {
    static const FileReplaceCategoryImpl category;
    return category;
}

void UseUnnamedTemporaryFiles(bool use) { g_useUnnamed = use; }

std::filesystem::path ReplacementTarget(const std::filesystem::path& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) return path;  // a new file
        Throw(errno, "check", path);
    }
    std::filesystem::path target = path;
    if (S_ISLNK(link.st_mode)) {
        std::error_code ec;
        target = std::filesystem::canonical(path, ec);
        if (ec) {
            if (ec.value() == ENOENT) Throw(FileReplaceError::DanglingLink, path);
            Throw(ec.value(), "resolve", path);
        }
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) Throw(errno, "check", path);
    if (S_ISDIR(info.st_mode)) Throw(EISDIR, "check", path);
    if (!S_ISREG(info.st_mode)) Throw(FileReplaceError::NotRegularFile, path);
    return target;
}

bool WriteProtected(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

TPendingFile::TPendingFile(std::filesystem::path target, mode_t mode)
    : target_(std::move(target)), resolved_(ReplacementTarget(target_)) {
    const std::filesystem::path folder = FolderOf(resolved_);
    RemoveStaleTemporaries(folder);
    if (g_useUnnamed && ProcFdAvailable()) {
        fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            // Commit() may give it a hidden name for a moment: the lock keeps
            // RemoveStaleTemporaries off it then.
            ::flock(fd_, LOCK_EX | LOCK_NB);
            return;
        }
        // EOPNOTSUPP: the file system has no unnamed files; EISDIR, EINVAL: the kernel
        // does not know O_TMPFILE. Anything else is a real failure.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            Throw(errno, "create", resolved_);
    }
    CreateNamed(mode);
}

void TPendingFile::CreateNamed(mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = HiddenTemporaryPath(resolved_);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            // Tells RemoveStaleTemporaries that the writer lives; released when the
            // descriptor closes, also when the process is killed.
            ::flock(fd_, LOCK_EX | LOCK_NB);
            return;
        }
        if (errno != EEXIST) break;
    }
    const int error = errno;
    const std::filesystem::path tried = std::exchange(temporary_, {});
    Throw(error, "create", tried);
}

TPendingFile::~TPendingFile() { Discard(); }

void TPendingFile::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        // An unnamed file vanishes with its descriptor.
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }
}

void TPendingFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            Throw(errno, "write", temporary_.empty() ? resolved_ : temporary_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Gives the unnamed file the target's name: directly when there is no file of that name
// yet, else under a hidden name first, which is then renamed over the old file.
void TPendingFile::NameUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, resolved_.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return;
    if (errno != EEXIST) Throw(errno, "link", resolved_);
    std::filesystem::path hidden;
    for (int attempt = 0;; ++attempt) {
        hidden = HiddenTemporaryPath(resolved_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0)
            break;
        if (errno != EEXIST || attempt == 99) Throw(errno, "link", hidden);
    }
    if (::rename(hidden.c_str(), resolved_.c_str()) != 0) {
        const int error = errno;
        ::unlink(hidden.c_str());
        Throw(error, "rename", hidden);
    }
}

void TPendingFile::Commit() {
    if (::fsync(fd_) != 0) Throw(errno, "sync", temporary_.empty() ? resolved_ : temporary_);
    if (temporary_.empty()) {
        // Named while the descriptor is open; a failure leaves it unnamed, so it
        // vanishes when Discard closes it.
        NameUnnamed();
        // The data is on the disk (fsync) and named: closing cannot lose it any more.
        ::close(std::exchange(fd_, -1));
    } else {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) {
            const int error = errno;
            ::unlink(temporary_.c_str());
            Throw(error, "close", temporary_);
        }
        if (::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary_.c_str());
            Throw(error, "rename", temporary_);
        }
    }
    SyncFolder(resolved_.parent_path());
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
    // Renaming over a symbolic link would replace the link; its target is replaced.
    const std::filesystem::path target = ReplacementTarget(path);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // A replacement starts private and gets the old file's owner and bits before it
    // takes the old file's place.
    TPendingFile file(target, replacing ? S_IRUSR | S_IWUSR : 0666);
    if (replacing) TakeOwnerAndMode(file.Descriptor(), old);
    file.Write(content);
    file.Commit();
}

}  // namespace pyrolux

#include "gcode/pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace pyrolux {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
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
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target, mode_t mode) : target_(std::move(target)) {
    const std::filesystem::path folder = target_.parent_path();
    const std::string base = "." + target_.filename().string() + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = folder / (base + RandomSuffix() + ".part");
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) return;
        if (errno != EEXIST) break;
    }
    ThrowErrno("create " + temporary_.string());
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
            ThrowErrno("write " + temporary_.string());
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PendingFile::Commit() {
    if (::fsync(fd_) != 0) ThrowErrno("sync " + temporary_.string());
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        errno = error;
        ThrowErrno("close " + temporary_.string());
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary_.c_str());
        errno = error;
        ThrowErrno("rename " + temporary_.string());
    }
    SyncFolder(target_.parent_path());
}

}  // namespace pyrolux

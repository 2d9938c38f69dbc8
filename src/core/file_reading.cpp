#include "core/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace pyrolux {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string LimitText(std::uint64_t bytes) {
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor however the reading ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

}  // namespace

std::uint64_t MaxFileBytes(FileKind kind) {
    switch (kind) {
        case FileKind::Picture:
            // A 32-bit BMP of the largest picture the program takes is 1 GiB.
            return std::uint64_t{2048} * kMiB;
        case FileKind::Script:
            // Post-processors are a few kilobytes.
            return 4 * kMiB;
        case FileKind::Settings:
        case FileKind::LanguagePack: return 1 * kMiB;
    }
    return 0;
}

std::string FileErrorMessage(int error, std::string_view what, const std::filesystem::path& path) {
    if (error == ENOENT || error == ENOTDIR) return "File not found: " + Quoted(path);
    if (error == EACCES || error == EPERM) return "File access denied: " + Quoted(path);
    return std::string(what) + " " + Quoted(path) + ": " +
           std::error_code(error, std::generic_category()).message();
}

std::string ReadWholeFile(const std::filesystem::path& path, FileKind kind) {
    return ReadWholeFile(path, MaxFileBytes(kind));
}

namespace {

FileError TooLarge(const std::filesystem::path& path, std::uint64_t maxBytes) {
    return FileError(
        "Cannot open file " + Quoted(path) + ": the file is larger than " + LimitText(maxBytes), 0);
}

// Opens the file for reading and checks it: a regular file, no larger than maxBytes.
// Returns the descriptor, which the caller closes, and the file's size.
int OpenChecked(const std::filesystem::path& path, std::uint64_t maxBytes, std::uint64_t& size) {
    // O_NONBLOCK: opening a FIFO that has no writer returns at once instead of waiting
    // for one; it is refused below like every file that is not a regular one. (On a
    // regular file the flag changes nothing.)
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        const int error = errno;
        throw FileError(FileErrorMessage(error, "Cannot open file", path), error);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        const int error = errno;
        throw FileError(FileErrorMessage(error, "Cannot open file", path), error);
    }
    if (!S_ISREG(info.st_mode))
        throw FileError("Cannot open file " + Quoted(path) + ": not a regular file", 0);
    size = static_cast<std::uint64_t>(info.st_size);
    if (size > maxBytes) throw TooLarge(path, maxBytes);
    return file.release();
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    std::uint64_t declared = 0;
    const Descriptor file(OpenChecked(path, maxBytes, declared));
    const auto tooLarge = [&] { return TooLarge(path, maxBytes); };

    std::string bytes;
    bytes.resize(static_cast<std::size_t>(declared));
    std::size_t done = 0;
    for (;;) {
        // One byte beyond the limit shows that the file has more.
        if (done == bytes.size()) {
            if (done > maxBytes) throw tooLarge();
            const std::uint64_t grown =
                std::min<std::uint64_t>(maxBytes + 1, std::max<std::uint64_t>(done * 2, 16384));
            bytes.resize(static_cast<std::size_t>(std::max<std::uint64_t>(grown, done + 1)));
        }
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            throw FileError(FileErrorMessage(error, "Cannot read file", path), error);
        }
        done += static_cast<std::size_t>(got);
    }
    if (done > maxBytes) throw tooLarge();
    bytes.resize(done);
    return bytes;
}

TInputFile::TInputFile(const std::filesystem::path& path, FileKind kind) : path_(path) {
    fd_ = OpenChecked(path_, MaxFileBytes(kind), size_);
}

TInputFile::~TInputFile() { ::close(fd_); }

std::size_t TInputFile::ReadAt(std::uint64_t offset, void* to, std::size_t length) const {
    if (offset >= size_) return 0;
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd_, static_cast<char*>(to) + done, length - done,
                                    static_cast<off_t>(offset + done));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            throw FileError(FileErrorMessage(error, "Cannot read file", path_), error);
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace pyrolux

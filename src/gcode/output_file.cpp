#include "gcode/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/error.h"

namespace pyrolux {
namespace {

// "not a regular file" reads as the sentence after the file's name.
std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

[[noreturn]] void CannotCreate(const std::filesystem::path& target, const std::error_code& reason) {
    throw Error("Cannot create file \"" + target.string() + "\". " + Capitalised(reason.message()));
}

TPendingFile CreateFile(const std::filesystem::path& target) {
    CheckOutputFile(target);
    try {
        return TPendingFile(target, 0666);
    } catch (const std::system_error& e) {
        CannotCreate(target, e.code());
    }
}

}  // namespace

void CheckOutputFile(const std::filesystem::path& target) {
    try {
        // The folder must be there to hold the file.
        const std::filesystem::path resolved = ReplacementTarget(target);
        const std::filesystem::path folder =
            resolved.has_parent_path() ? resolved.parent_path() : ".";
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0)
            CannotCreate(target, std::error_code(errno, std::generic_category()));
        if (!S_ISDIR(info.st_mode))
            CannotCreate(target, std::make_error_code(std::errc::not_a_directory));
    } catch (const std::system_error& e) {
        CannotCreate(target, e.code());
    }
    // A write-protected program is not replaced, although the rename would be allowed:
    // it was protected to be kept.
    if (WriteProtected(target))
        CannotCreate(target, std::make_error_code(std::errc::permission_denied));
}

LineBuffer::LineBuffer() : buffer_(new char[kSize]) {}

void LineBuffer::Put(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
}

GcodeOutputFile::GcodeOutputFile(const std::filesystem::path& target) : file_(CreateFile(target)) {}

GcodeOutputFile::~GcodeOutputFile() = default;

void GcodeOutputFile::Write(std::string_view bytes) {
    try {
        file_.Write(bytes);
    } catch (const std::system_error& e) {
        WriteFailed(e);
    }
}

void GcodeOutputFile::WriteLine(std::string_view text) {
    buffer_.WriteLine(text, [this](std::string_view bytes) { Write(bytes); });
}

void GcodeOutputFile::Flush() {
    buffer_.Flush([this](std::string_view bytes) { Write(bytes); });
}

void GcodeOutputFile::Commit() {
    Flush();
    try {
        file_.Commit();
    } catch (const std::system_error& e) {
        WriteFailed(e);
    }
}

void GcodeOutputFile::WriteFailed(const std::system_error& e) const {
    throw Error("Cannot write file \"" + Target().string() + "\". " +
                Capitalised(e.code().message()));
}

GcodeChunkFile::GcodeChunkFile(const std::filesystem::path& target) : target_(target) {
    const std::filesystem::path resolved = ReplacementTarget(target);
    const std::filesystem::path folder = resolved.has_parent_path() ? resolved.parent_path() : ".";
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Failed(errno);
    std::string name = (folder / ".pyrolux-chunk-XXXXXX").string();
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) Failed(errno);
    ::unlink(name.c_str());
}

GcodeChunkFile::~GcodeChunkFile() {
    if (fd_ >= 0) ::close(fd_);
}

void GcodeChunkFile::Failed(int error) const {
    throw Error("Cannot write file \"" + target_.string() + "\". " +
                Capitalised(std::error_code(error, std::generic_category()).message()));
}

void GcodeChunkFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
        if (n < 0) {
            if (errno == EINTR) continue;
            Failed(errno);
        }
        size_ += static_cast<std::size_t>(n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void GcodeChunkFile::WriteLine(std::string_view text) {
    buffer_.WriteLine(text, [this](std::string_view bytes) { Write(bytes); });
}

void GcodeChunkFile::Flush() {
    buffer_.Flush([this](std::string_view bytes) { Write(bytes); });
}

void GcodeChunkFile::Clear() {
    Flush();
    size_ = 0;
    if (::ftruncate(fd_, 0) != 0) Failed(errno);
}

template <typename Sink>
void GcodeChunkFile::ReadBack(std::uint64_t offset, Sink&& sink) {
    Flush();
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::unique_ptr<char[]> block(new char[kBlock]);
    while (offset < size_) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size_ - offset));
        const ssize_t n = ::pread(fd_, block.get(), want, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Failed(errno);
        if (n == 0) Failed(EIO);
        sink(std::string_view(block.get(), static_cast<std::size_t>(n)));
        offset += static_cast<std::size_t>(n);
    }
}

void GcodeOutputFile::Append(GcodeChunkFile& chunk, std::uint64_t offset) {
    Flush();
    chunk.ReadBack(offset, [this](std::string_view bytes) { Write(bytes); });
}

}  // namespace pyrolux

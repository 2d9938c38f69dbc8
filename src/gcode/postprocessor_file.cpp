#include "gcode/postprocessor_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/error.h"
#include "core/program_folder.h"
#include "gcode/pending_file.h"

namespace pyrolux {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void ThrowFileError(int error, const std::filesystem::path& path) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            throw Error("File not found");
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            throw Error("File access denied");
        default:
            throw Error("Cannot use file \"" + path.string() + "\". " + std::strerror(error));
    }
}

struct FileContent {
    std::string bytes;
    struct stat status {};
};

FileContent ReadWholeFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowFileError(errno, path);
    FileContent content;
    if (::fstat(fd, &content.status) != 0 || S_ISDIR(content.status.st_mode)) {
        const int error = S_ISDIR(content.status.st_mode) ? EISDIR : errno;
        ::close(fd);
        ThrowFileError(error, path);
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            ThrowFileError(error, path);
        }
        content.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

// A file nobody may write is write-protected even for a user whom the system would let
// write it anyway (the superuser), as a read-only file is on other systems.
bool WriteProtected(const std::filesystem::path& path, const struct stat& status) {
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

// Replaces the file with the new text through a temporary file beside it, keeping its
// permission bits and, where allowed, its owner. A symbolic link keeps pointing at the
// same file, whose content is replaced.
void ReplaceFile(const std::filesystem::path& path, const struct stat& status,
                 std::string_view text) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (ec) target = path;
    try {
        PendingFile file(target, S_IRUSR | S_IWUSR);
        ::fchmod(file.Descriptor(), status.st_mode & 07777);
        if (::fchown(file.Descriptor(), status.st_uid, status.st_gid) != 0) {
            // Only the superuser may give a file away; the user's own new file is fine.
        }
        file.Write(text);
        file.Commit();
    } catch (const std::system_error& e) {
        ThrowFileError(e.code().value(), path);
    }
}

}  // namespace

std::filesystem::path PostprocessorFolder() { return ProgramFolder() / "postprocessor"; }

std::filesystem::path PostprocessorPath(std::string_view choice) {
    if (choice == kNoPostprocessorChoice) throw Error(std::string(kNoPostprocessorMessage));
    return PostprocessorFolder() / (std::string(choice) + ".ppc");
}

std::string NormalisePostprocessorText(std::string_view content) {
    std::string text;
    text.reserve(content.size() + content.size() / 32 + 2);
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
        text.append(line);
        text.append("\r\n");
    }
    return text;
}

std::string LoadPostprocessorFile(const std::filesystem::path& path) {
    const FileContent content = ReadWholeFile(path);
    std::string text = NormalisePostprocessorText(content.bytes);
    if (WriteProtected(path, content.status)) throw Error("File access denied");
    if (text != content.bytes) ReplaceFile(path, content.status, text);
    return text;
}

}  // namespace pyrolux

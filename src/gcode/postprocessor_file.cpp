#include "gcode/postprocessor_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/program_folder.h"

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

}  // namespace

std::filesystem::path PostprocessorFolder() { return ProgramFolder() / "postprocessor"; }

std::filesystem::path PostprocessorPath(std::string_view choice) {
    if (choice == kNoPostProcessor) throw Error(std::string(kNoPostprocessorMessage));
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
    try {
        const std::string bytes = ReadWholeFile(path);
        std::string text = NormalisePostprocessorText(bytes);
        if (WriteProtected(path)) throw Error("File access denied");
        if (text != bytes) ReplaceFileContent(path, text);
        return text;
    } catch (const std::system_error& e) {
        ThrowFileError(e.code().value(), path);
    }
}

}  // namespace pyrolux

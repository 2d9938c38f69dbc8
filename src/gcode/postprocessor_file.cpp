#include "gcode/postprocessor_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/file_reading.h"
#include "core/program_folder.h"
#include "core/user_folders.h"

namespace pyrolux {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

[[noreturn]] void ThrowFileError(int error, const std::filesystem::path& path) {
    if (error == EISDIR || error == EROFS) error = EACCES;
    throw Error(FileErrorMessage(error, "Cannot use file", path));
}

// Where a byte-order mark stands in code (outside strings and comments), which the
// script host cannot read: 0 when there is none, else the line's number.
std::size_t LineWithStrayByteOrderMark(std::string_view text) {
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.find(kByteOrderMark) == std::string_view::npos) continue;
        bool inString = false;
        bool statementStart = true;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (inString) {
                if (c == '"') inString = false;  // "" is a quote inside: it reopens at once
                continue;
            }
            if (c == '"') {
                inString = true;
                statementStart = false;
            } else if (c == '\'') {
                break;
            } else if (line.substr(i).starts_with(kByteOrderMark)) {
                return number;
            } else if (c == ':') {
                statementStart = true;
            } else if (c != ' ' && c != '\t') {
                // "Rem" at the start of a statement is a comment to the line's end.
                if (statementStart && line.size() - i >= 3 && (line[i] | 0x20) == 'r' &&
                    (line[i + 1] | 0x20) == 'e' && (line[i + 2] | 0x20) == 'm' &&
                    (line.size() - i == 3 || line[i + 3] == ' ' || line[i + 3] == '\t' ||
                     line[i + 3] == '\r'))
                    break;
                statementStart = false;
            }
        }
    }
    return 0;
}

}  // namespace

std::filesystem::path PostprocessorFolder() { return ProgramFolder() / "postprocessor"; }

std::filesystem::path PostprocessorPath(std::string_view choice) {
    if (choice == kNoPostProcessor) throw Error(std::string(kNoPostprocessorMessage));
    return ResourceFile(PostprocessorFolders(), std::string(choice) + ".ppc");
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

bool IsPostprocessorFileName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return extension == ".ppc";
}

std::string LoadPostprocessorFile(const std::filesystem::path& path,
                                  const std::function<void(const std::string& text)>& load) {
    std::string bytes;
    try {
        bytes = ReadWholeFile(path, FileKind::Script);
    } catch (const FileError& e) {
        if (e.Code() == 0) throw;  // not a regular file, or too large: the reader says so
        ThrowFileError(e.Code(), path);
    }
    std::string text = NormalisePostprocessorText(bytes);
    if (const std::size_t line = LineWithStrayByteOrderMark(text))
        throw Error("Line " + std::to_string(line) + " of " + Quoted(path) +
                    " holds a byte-order mark (the bytes EF BB BF) inside the line, which is not "
                    "VBScript; remove it in a text editor");
    load(text);
    // A shipped file of an installed program folder is not the user's to rewrite.
    if (!IsPostprocessorFileName(path) || IsShippedFile(PostprocessorFolders(), path)) return text;
    if (WriteProtected(path)) ThrowFileError(EACCES, path);
    if (text != bytes) {
        try {
            ReplaceFileContent(path, text);
        } catch (const std::system_error& e) {
            if (e.code().category() != std::generic_category())
                throw Error("Cannot use file " + Quoted(path) + ": " + e.code().message());
            ThrowFileError(e.code().value(), path);
        }
    }
    return text;
}

}  // namespace pyrolux

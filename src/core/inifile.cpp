#include "core/inifile.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/numbers.h"
#include "core/text_encoding.h"

namespace pyrolux {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// The name of a section header line "[name]", trimmed; nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (!line.starts_with('[')) return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// A key line "key=value": the position of its "=", or kNone for headers, comments
// (";" first), blank lines and lines without a key.
std::size_t KeySeparator(std::string_view line) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.starts_with('[') || trimmed.starts_with(';')) return kNone;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)).empty()) return kNone;
    return equals;
}

// Where a key stands in the lines. A section that appears more than once is searched
// in all its parts, in file order; new keys go to its first part.
struct KeyLocation {
    std::size_t keyLine = kNone;      // the first line of the key
    std::size_t sectionLast = kNone;  // the last header or key line of the section's first part
};

KeyLocation Locate(const std::vector<std::string>& lines, std::string_view section,
                   std::string_view key) {
    KeyLocation where;
    bool inSection = false;
    bool inFirstPart = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (const auto name = SectionName(line)) {
            inSection = SameName(*name, section);
            inFirstPart = inSection && where.sectionLast == kNone;
            if (inFirstPart) where.sectionLast = i;
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = KeySeparator(line);
        if (equals == kNone) continue;
        if (inFirstPart) where.sectionLast = i;
        if (where.keyLine == kNone && SameName(Trim(line.substr(0, equals)), key)) {
            where.keyLine = i;
        }
    }
    return where;
}

// A value on one line: line breaks would split it into lines of their own.
std::string OneLine(std::string_view value) {
    std::string line(value);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text, start, stop - start);
        start = end + 1;
    }
    return lines;
}

}  // namespace

TIniFile::TIniFile(std::filesystem::path path, FileKind kind) : path_(std::move(path)) {
    // A missing or unreadable file is an empty one.
    try {
        lines_ = SplitLines(DecodeText(ReadWholeFile(path_, kind)));
    } catch (const FileError& e) {
        // A regular file that could not be read is kept; anything else in its place (a
        // folder, a pipe, a device) cannot be replaced, which UpdateFile reports.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path_, ec)) readProblem_ = e.what();
    }
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) const {
    const KeyLocation where = Locate(lines_, section, key);
    if (where.keyLine == kNone) return std::string(fallback);
    const std::string_view line = lines_[where.keyLine];
    return std::string(Trim(line.substr(KeySeparator(line) + 1)));
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t fallback) const {
    const KeyLocation where = Locate(lines_, section, key);
    if (where.keyLine == kNone) return fallback;
    const std::string_view line = lines_[where.keyLine];
    return StrToIntDef(Trim(line.substr(KeySeparator(line) + 1)), fallback);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return Locate(lines_, section, key).keyLine != kNone;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const KeyLocation where = Locate(lines_, section, key);
    if (where.keyLine != kNone) {
        // Only the value changes: the key as it is spelt, "=" and the blanks after it stay.
        std::string& line = lines_[where.keyLine];
        std::size_t valueStart = KeySeparator(line) + 1;
        while (valueStart < line.size() && IsBlank(line[valueStart])) ++valueStart;
        line.resize(valueStart);
        line += OneLine(value);
        return;
    }
    std::string keyLine = std::string(key) + "=" + OneLine(value);
    if (where.sectionLast != kNone) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(where.sectionLast + 1),
                      std::move(keyLine));
        return;
    }
    std::string header("[");  // appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + string
    header += section;
    header += ']';
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(keyLine));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::optional<std::string> TIniFile::UpdateFile() const {
    // What could not be read would be lost; a protected file was protected to be kept.
    if (!readProblem_.empty()) return readProblem_ + "; the settings were not saved";
    if (WriteProtected(path_))
        return path_.string() + " is write-protected; the settings were not saved";
    std::string content;
    for (const std::string& line : lines_) {
        content += line;
        content += '\n';
    }
    // Replaced in one step; a symbolic link stays one, its target is replaced.
    try {
        ReplaceFileContent(path_, content);
    } catch (const std::system_error&) {
        throw Error("Unable to write to " + path_.string());
    }
    return std::nullopt;
}

}  // namespace pyrolux

#pragma once
// Checks of G-code text: that a line is made of valid words, and the X and Y values
// it moves to.

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pyrolux::testing {

struct GcodeWord {
    char letter;
    double value;
};

// The words of one line, or nullopt when the line is not valid G-code: words are a
// letter of `letters` followed by a decimal number (optional sign, digits with an
// optional point; no exponent, no comma), separated by blanks or nothing; comments are
// "(...)" and ";" to the end of the line.
inline std::optional<std::vector<GcodeWord>> ParseGcodeLine(std::string_view line,
                                                            std::string_view letters = "GMXYZFSP") {
    std::vector<GcodeWord> words;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == '(') {
            const std::size_t end = line.find(')', i);
            if (end == std::string_view::npos) return std::nullopt;
            i = end + 1;
        } else if (letters.find(c) != std::string_view::npos) {
            std::size_t j = i + 1;
            if (j < line.size() && (line[j] == '-' || line[j] == '+')) ++j;
            const std::size_t digitsFrom = j;
            while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
            std::size_t digits = j - digitsFrom;
            if (j < line.size() && line[j] == '.') {
                ++j;
                const std::size_t fractionFrom = j;
                while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
                digits += j - fractionFrom;
            }
            if (digits == 0) return std::nullopt;
            words.push_back({c, std::stod(std::string(line.substr(i + 1, j - i - 1)))});
            i = j;
        } else {
            return std::nullopt;
        }
    }
    return words;
}

// The lines of a file's text, which must end every line with CR LF.
inline std::optional<std::vector<std::string>> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        if (end == std::string::npos) return std::nullopt;
        const std::string line = text.substr(from, end - from);
        if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
        lines.push_back(line);
        from = end + 2;
    }
    return lines;
}

}  // namespace pyrolux::testing

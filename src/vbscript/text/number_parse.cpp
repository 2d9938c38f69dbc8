#include "vbscript/text/number_text.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

namespace vbs::text {
namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What the characters around the number said.
struct Marks {
    bool plus = false;
    bool minus = false;
    bool currency = false;
    bool openParen = false;
    bool closeParen = false;
};

// Blanks, signs, "$" and "(" before the number, each sign and symbol once.
void ReadLeading(std::string_view s, std::size_t& i, Marks& marks) {
    while (i < s.size()) {
        char c = s[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '+' && !marks.plus) {
            marks.plus = true;
            ++i;
        } else if (c == '-' && !marks.minus) {
            marks.minus = true;
            ++i;
        } else if (c == '$' && !marks.currency) {
            marks.currency = true;
            ++i;
        } else if (c == '(' && !marks.openParen) {
            marks.openParen = true;
            ++i;
        } else {
            return;
        }
    }
}

// Blanks, a sign (when none led), "$" and ")" after the number; true when
// the rest of the text is made of them and a "(" found its ")".
bool ReadTrailing(std::string_view s, std::size_t i, Marks& marks, bool thousandsAllowed) {
    bool trailingSign = false;
    while (i < s.size()) {
        char c = s[i];
        // Thousands separators, blanks and a currency sign are passed over.
        if ((c == ',' && thousandsAllowed) || IsBlank(c) || c == '$') {
            ++i;
        } else if ((c == '+' || c == '-') && !trailingSign && !marks.plus && !marks.minus) {
            trailingSign = true;
            if (c == '-') marks.minus = true;
            ++i;
        } else if (c == ')' && marks.openParen && !marks.closeParen) {
            marks.closeParen = true;
            ++i;
        } else {
            return false;
        }
    }
    return marks.openParen == marks.closeParen;
}

// A minus sign and parentheses each make the number negative; both together too.
bool IsNegative(const Marks& marks) { return marks.minus || marks.closeParen; }

// "&H..." or "&O..." after the leading marks.
bool ParseHexOrOctal(std::string_view s, std::size_t i, Marks& marks, double& out) {
    const unsigned shift = (s[i + 1] == 'H' || s[i + 1] == 'h') ? 4 : 3;
    i += 2;
    std::uint64_t value = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        int digit = HexValue(s[i]);
        if (digit < 0 || digit >= (1 << shift)) break;
        value = (value << shift) | static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFu) return false;
        any = true;
    }
    if (!any || !ReadTrailing(s, i, marks, false)) return false;
    // A 32-bit Long, as the literal &H... would be.
    double result =
        static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    out = IsNegative(marks) ? -result : result;
    return true;
}

}  // namespace

bool ParseNumber(std::string_view s, double& out) {
    Marks marks;
    std::size_t i = 0;
    ReadLeading(s, i, marks);
    if (i + 1 < s.size() && s[i] == '&' && !marks.currency &&
        (s[i + 1] == 'H' || s[i + 1] == 'h' || s[i + 1] == 'O' || s[i + 1] == 'o'))
        return ParseHexOrOctal(s, i, marks, out);

    // The number is copied without its separators into a form from_chars
    // reads: digits, ".", digits, "e", exponent. Long texts go to a string.
    char small[128];
    std::string large;
    char* buffer = small;
    std::size_t capacity = sizeof small;
    if (s.size() + 8 > capacity) {
        large.resize(s.size() + 8);
        buffer = large.data();
        capacity = large.size();
    }
    std::size_t length = 0;
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (IsDigit(c)) {
            buffer[length++] = c;
            digits = true;
        } else if (c == ',' && digits) {
            // thousands separator: accepted anywhere after the first digit
        } else if (c == '.' && !point) {
            buffer[length++] = c;
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D') &&
        !marks.currency) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        while (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
        if (j >= s.size() || !IsDigit(s[j])) return false;
        buffer[length++] = 'e';
        if (negativeExponent) buffer[length++] = '-';
        std::size_t exponentDigits = 0;
        for (; j < s.size() && IsDigit(s[j]); ++j) {
            // Leading zeros add nothing; more than six digits overflow or
            // underflow whatever the mantissa.
            if (exponentDigits == 0 && s[j] == '0') continue;
            if (exponentDigits < 7) buffer[length++] = s[j];
            ++exponentDigits;
        }
        if (exponentDigits == 0) buffer[length++] = '0';
        i = j;
    }
    if (!ReadTrailing(s, i, marks, true)) return false;

    double value = 0;
    auto result = std::from_chars(buffer, buffer + length, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large is not a number; too small is zero. Tell them apart by
        // the value of the digits without the exponent.
        const char* e = buffer;
        while (e != buffer + length && *e != 'e') ++e;
        bool negativeExponent = e != buffer + length && e[1] == '-';
        bool allZero = true;
        for (const char* p = buffer; p != e; ++p)
            if (*p >= '1' && *p <= '9') allZero = false;
        if (!negativeExponent && !allZero) return false;
        value = 0;
    } else if (result.ec != std::errc() || result.ptr != buffer + length) {
        return false;
    }
    out = IsNegative(marks) ? -value : value;
    return true;
}

}  // namespace vbs::text

#include "core/numbers.h"

#include <locale.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/error.h"

namespace pyrolux {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

// The integer syntax of StrToInt. Hexadecimal digits give a 32-bit pattern, so
// "$FFFFFFFF" is -1 and a sign before them negates that pattern; decimal values must
// lie in the signed 32-bit range.
std::optional<std::int32_t> ParseInt(std::string_view text) {
    std::size_t i = SkipSpaces(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) return std::nullopt;

    const std::uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    const unsigned base = hex ? 16 : 10;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = hex ? HexDigitValue(text[i]) : IsDigit(text[i]) ? text[i] - '0' : -1;
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        if (magnitude > limit) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

// The length of the number at the start of `text` in the floating-point syntax of
// StrToFloat (sign, digits with an optional ".", optional exponent), or 0 when there
// is none. At least one digit is needed before or after the ".", and in the exponent.
std::size_t FloatSyntaxLength(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return 0;
    }
    return i;
}

// The "C" locale, so that conversions never depend on the machine's locale.
locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

std::optional<long double> ParseFloat(std::string_view text) {
    const std::size_t start = SkipSpaces(text, 0);
    const std::size_t length = FloatSyntaxLength(text.substr(start));
    if (length == 0 || SkipSpaces(text, start + length) != text.size()) return std::nullopt;
    // The syntax is checked above; the C library only converts (correctly rounded).
    const std::string number(text.substr(start, length));
    const long double value = strtold_l(number.c_str(), nullptr, ClassicLocale());
    if (std::isinf(value)) return std::nullopt;  // beyond the extended range
    return value;
}

[[noreturn]] void RaiseInvalidFloat(std::string_view text) {
    throw Error("'" + std::string(text) + "' is not a valid floating point value");
}

// The decimal digits of a nonzero finite value rounded to a number of significant
// digits: value = 0.d1d2d3... x 10^exponent, as the general format counts.
struct DecimalDigits {
    std::array<char, 16> digits{};  // '0'..'9'
    int exponent = 0;
    bool negative = false;
};

// Parses the output of "%.*Le": "[-]d.ddd...e[+-]xx", `count` digits.
DecimalDigits ParsePrinted(const char* printed, std::size_t count) {
    DecimalDigits d;
    d.negative = *printed == '-';
    if (d.negative) ++printed;
    d.digits[0] = printed[0];
    for (std::size_t i = 1; i < count; ++i) d.digits[i] = printed[i + 1];
    d.exponent = std::atoi(printed + count + 2) + 1;
    return d;
}

DecimalDigits Printed(long double value, int significant) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, value);
    return ParsePrinted(buffer, static_cast<std::size_t>(significant));
}

// Whether `magnitude` equals the 16-digit decimal `digits` x 10^(exponent - 16)
// exactly: a tie when rounding to 15 digits.
bool IsExactSixteenDigits(long double magnitude, const DecimalDigits& d) {
    if (magnitude < LDBL_MIN) return false;  // subnormal: leave it to the C library
    std::uint64_t mantissa = 0;
    for (char c : d.digits) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    int power = d.exponent - 16;
    // mantissa x 10^power = mantissa x 5^power x 2^power; with an odd mantissa (it ends
    // in 5) the value is a long double only when mantissa x 5^power fits 64 bits.
    if (power >= 0) {
        for (int i = 0; i < power; ++i) {
            if (mantissa > UINT64_MAX / 5) return false;
            mantissa *= 5;
        }
    } else {
        for (int i = 0; i < -power; ++i) {
            if (mantissa % 5 != 0) return false;
            mantissa /= 5;
        }
    }
    return std::ldexp(static_cast<long double>(mantissa), power) == magnitude;
}

// Rounds to 15 significant digits. Exact halves round away from zero, as decimal
// rounding of a printed number does; everything else to the nearest.
DecimalDigits RoundToFifteenDigits(long double value) {
    DecimalDigits d = Printed(value, 16);
    bool up;
    if (d.digits[15] != '5') {
        // Correctly rounded to 16 digits: a 16th digit other than 5 tells the side.
        up = d.digits[15] > '5';
    } else if (IsExactSixteenDigits(std::fabs(value), d)) {
        up = true;
    } else {
        return Printed(value, 15);  // not a tie: the C library rounds to the nearest
    }
    d.digits[15] = '0';
    for (int i = 14; up && i >= 0; --i) {
        up = d.digits[i] == '9';
        d.digits[i] = up ? '0' : static_cast<char>(d.digits[i] + 1);
    }
    if (up) {  // 999...9 carried over into a new leading digit
        d.digits[0] = '1';
        d.exponent += 1;
    }
    return d;
}

std::int64_t ToInt64(long double integral) {
    // Both bounds are exact in long double; NaN fails the test as well.
    if (!(integral >= -0x1p63L && integral < 0x1p63L)) {
        throw Error("Invalid floating point operation");
    }
    return static_cast<std::int64_t>(integral);
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
    if (auto value = ParseInt(text)) return *value;
    throw Error("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    return ParseInt(text).value_or(fallback);
}

long double StrToFloatExt(std::string_view text) {
    if (auto value = ParseFloat(text)) return *value;
    RaiseInvalidFloat(text);
}

double StrToFloat(std::string_view text) {
    const long double value = StrToFloatExt(text);
    // From this magnitude on the value rounds to an infinity as a double: DBL_MAX plus
    // half its unit in the last place.
    static const long double kDoubleOverflow = static_cast<long double>(DBL_MAX) + 0x1p970L;
    if (std::fabs(value) >= kDoubleOverflow) RaiseInvalidFloat(text);
    return static_cast<double>(value);
}

std::string FloatToStr(long double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    const DecimalDigits d = RoundToFifteenDigits(value);
    std::size_t count = 15;
    while (count > 1 && d.digits[count - 1] == '0') --count;
    const std::string_view digits(d.digits.data(), count);

    std::string out;
    if (d.negative) out += '-';
    if (d.exponent > 15 || d.exponent < -4) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.exponent), '0');
        out += digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(d.exponent);
        if (count <= integerDigits) {
            out += digits;
            out.append(integerDigits - count, '0');
        } else {
            out += digits.substr(0, integerDigits);
            out += '.';
            out += digits.substr(integerDigits);
        }
    }
    return out;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::int64_t RoundHalfEven(long double value) {
    long double integral = std::trunc(value);
    const long double fraction = std::fabs(value - integral);  // exact
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(integral, 2.0L) != 0)) {
        integral += value < 0 ? -1 : 1;
    }
    return ToInt64(integral);
}

std::int64_t Trunc(long double value) { return ToInt64(std::trunc(value)); }

long double Divide(long double dividend, long double divisor) {
    if (divisor == 0) {
        throw Error(dividend == 0 ? "Invalid floating point operation"
                                  : "Floating point division by zero");
    }
    const long double quotient = dividend / divisor;
    if (std::isinf(quotient) && std::isfinite(dividend)) throw Error("Floating point overflow");
    return quotient;
}

}  // namespace pyrolux

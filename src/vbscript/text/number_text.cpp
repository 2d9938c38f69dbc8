#include "vbscript/text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "vbscript/text/decimal_digits.h"

namespace vbs::text {
namespace {

using detail::DecimalDigits;

// Appends rounded digits in VBScript's layout for `precision` significant
// digits: the "%G" choice, plain from exponent -4 up to precision - 1, the
// exponent form outside (0.0001 is plain, 0.00001 is "1E-05").
void AppendDigits(std::string& out, const DecimalDigits& d, int precision) {
    const int x = d.exponent;
    const int n = d.count;
    const bool plain = x >= -4 && x < precision;

    if (d.negative) out.push_back('-');
    if (!plain) {
        out.push_back(d.digits[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(d.digits + 1, static_cast<std::size_t>(n - 1));
        }
        out.push_back('E');
        out.push_back(x < 0 ? '-' : '+');
        int magnitude = x < 0 ? -x : x;
        if (magnitude < 10) out.push_back('0');
        char buffer[8];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
        out.append(buffer, result.ptr);
        return;
    }
    if (x < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-x - 1), '0');
        out.append(d.digits, static_cast<std::size_t>(n));
        return;
    }
    const int integerDigits = x + 1;
    if (n <= integerDigits) {
        out.append(d.digits, static_cast<std::size_t>(n));
        out.append(static_cast<std::size_t>(integerDigits - n), '0');
        return;
    }
    out.append(d.digits, static_cast<std::size_t>(integerDigits));
    out.push_back('.');
    out.append(d.digits + integerDigits, static_cast<std::size_t>(n - integerDigits));
}

// Zero, infinities and NaN; true when `v` was one of them.
bool AppendSpecial(std::string& out, double v) {
    if (v == 0) {
        out.push_back('0');  // also -0
        return true;
    }
    if (std::isnan(v)) {
        out.append("-1.#IND");
        return true;
    }
    if (std::isinf(v)) {
        out.append(v < 0 ? "-1.#INF" : "1.#INF");
        return true;
    }
    return false;
}

std::string InBase(std::int64_t v, bool integerSubtype, unsigned bitsPerDigit) {
    std::uint64_t bits = static_cast<std::uint64_t>(v);
    if (v < 0) bits &= integerSubtype ? 0xFFFFu : 0xFFFFFFFFu;
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, bits, 1 << bitsPerDigit);
    for (char* p = buffer; p != result.ptr; ++p)
        if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    return std::string(buffer, result.ptr);
}

// The text of a value below 1e9 that is the nearest double to a decimal with at most
// six decimals and at least 0.0001 (every coordinate a post-processor writes): that
// decimal has at most 15 significant digits, so rounding the double to 15 digits gives
// it back exactly, and it is written straight from its count of millionths. False for
// any other value, which takes the general path.
bool AppendShortDecimal(std::string& out, double v) {
    const double a = v < 0 ? -v : v;
    if (!(a >= 1e-4 && a < 1e9)) return false;
    const double scaled = a * 1e6;
    // Rounded by adding a half: a count that is off in a last-bit case fails the exact
    // check below and takes the general path.
    const auto millionths =
        static_cast<std::uint64_t>(scaled + 0.5);  // NOLINT(bugprone-incorrect-roundings)
    // The division is correctly rounded: it gives the nearest double to the decimal.
    if (static_cast<double>(millionths) / 1e6 != a) return false;
    char buffer[24];
    char* p = buffer;
    if (v < 0) *p++ = '-';
    p = std::to_chars(p, buffer + sizeof buffer, millionths / 1000000).ptr;
    auto fraction = static_cast<unsigned>(millionths % 1000000);
    if (fraction != 0) {
        char digits[6];
        for (int i = 5; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        int length = 6;
        while (digits[length - 1] == '0') --length;
        *p++ = '.';
        std::memcpy(p, digits, static_cast<std::size_t>(length));
        p += length;
    }
    out.append(buffer, p);
    return true;
}

}  // namespace

void AppendDouble(std::string& out, double v) {
    if (AppendShortDecimal(out, v)) return;
    AppendGeneralDouble(out, v);
}

void AppendGeneralDouble(std::string& out, double v) {
    if (AppendSpecial(out, v)) return;
    AppendDigits(out, detail::ToDecimalDigits(v, 15), 15);
}

std::string FormatDouble(double v) {
    std::string out;
    AppendDouble(out, v);
    return out;
}

void AppendSingle(std::string& out, float v) {
    if (AppendSpecial(out, v)) return;
    AppendDigits(out, detail::ToDecimalDigits(v, 7), 7);
}

void AppendCurrency(std::string& out, std::int64_t scaled) {
    std::uint64_t magnitude =
        scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    if (scaled < 0) out.push_back('-');
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude / 10000);
    out.append(buffer, result.ptr);
    unsigned fraction = static_cast<unsigned>(magnitude % 10000);
    if (fraction == 0) return;
    char decimals[5] = {
        '.', static_cast<char>('0' + fraction / 1000), static_cast<char>('0' + fraction / 100 % 10),
        static_cast<char>('0' + fraction / 10 % 10), static_cast<char>('0' + fraction % 10)};
    int length = 5;
    while (decimals[length - 1] == '0') --length;
    out.append(decimals, static_cast<std::size_t>(length));
}

void AppendInteger(std::string& out, std::int64_t v) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

std::string Hex(std::int64_t v, bool integerSubtype) { return InBase(v, integerSubtype, 4); }

std::string Oct(std::int64_t v, bool integerSubtype) { return InBase(v, integerSubtype, 3); }

}  // namespace vbs::text

#include "vbscript/text/decimal_digits.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vbs::text::detail {
namespace {

__extension__ typedef unsigned __int128 U128;

// Only a value with a short exact decimal form can lie exactly halfway
// between two results: m x 2^e2 (m odd) with e2 from -25 (a half after 17
// digits needs 5^-e2 < 10^18) to 2 (an integer ending in 5 or 50 needs
// m = digits x 5^e2 < 2^53). Such values are computed exactly in 128 bits;
// every other value can use to_chars, whose tie rule then never matters.
constexpr int kMaxFractionBits = 25;
constexpr int kMaxIntegerShift = 2;

template <typename Int>
int DigitCount(Int n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

template <typename Int>
Int PowerOf(unsigned base, int exponent) {
    Int result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

void StripTrailingZeros(DecimalDigits& d) {
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
}

// Adds one unit of the last of the `count` digits.
void RoundUp(DecimalDigits& d) {
    int i = d.count;
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i > 0) {
        ++d.digits[i - 1];
        return;
    }
    d.digits[0] = '1';  // 9.99 became 10.0
    ++d.exponent;
}

// Rounds the integer n, the digits of a value n x 10^-k, to `precision`
// digits with halves away from zero.
template <typename Int>
DecimalDigits RoundInteger(Int n, int k, int precision, bool negative) {
    DecimalDigits d{};
    d.negative = negative;
    int length = DigitCount(n);
    int exponent = length - 1 - k;
    if (length > precision) {
        Int scale = PowerOf<Int>(10, length - precision);
        Int rest = n % scale;
        n /= scale;
        if (rest >= scale - rest) ++n;           // halves away from zero
        if (n == PowerOf<Int>(10, precision)) {  // 9.99 rounded up to 10.0
            n /= 10;
            ++exponent;
        }
        length = precision;
    }
    d.count = length;
    for (int i = length - 1; i >= 0; --i) {
        d.digits[i] = static_cast<char>('0' + static_cast<int>(n % 10));
        n /= 10;
    }
    d.exponent = exponent;
    StripTrailingZeros(d);
    return d;
}

// The exact decimal form of m x 2^e2 (m < 2^53, e2 in the range above): an
// integer, or m x 5^-e2 x 10^e2. Most such values are short and fit 64 bits.
DecimalDigits FromExact(std::uint64_t m, int e2, int precision, bool negative) {
    const int k = e2 < 0 ? -e2 : 0;
    U128 n = e2 < 0 ? static_cast<U128>(m) * PowerOf<U128>(5, k) : static_cast<U128>(m) << e2;
    if ((n >> 64) == 0) return RoundInteger(static_cast<std::uint64_t>(n), k, precision, negative);
    return RoundInteger(n, k, precision, negative);
}

// Reads the digits and exponent of to_chars' scientific form "d.ddde-XX".
DecimalDigits FromScientific(const char* first, const char* last, bool negative) {
    DecimalDigits d{};
    d.negative = negative;
    const char* p = first;
    d.digits[d.count++] = *p++;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && *p != 'e') d.digits[d.count++] = *p++;
    }
    ++p;  // 'e'
    bool negativeExponent = *p == '-';
    ++p;
    int exponent = 0;
    while (p != last) exponent = exponent * 10 + (*p++ - '0');
    d.exponent = negativeExponent ? -exponent : exponent;
    StripTrailingZeros(d);
    return d;
}

// A finite non-zero value as m x 2^e2 with m odd.
struct Binary {
    std::uint64_t m;
    int e2;
    bool negative;
    bool normal;
};

// Splits the IEEE fields of a double or a float: `MantissaBits` stored
// fraction bits, `Bias` the exponent of the lowest fraction bit at biased
// exponent 1, minus one.
template <typename Bits, int MantissaBits, int ExponentBits, int Bias, typename Float>
Binary Decompose(Float v) {
    const auto bits = std::bit_cast<Bits>(v);
    const Bits one = 1;
    Binary b{};
    b.negative = (bits >> (MantissaBits + ExponentBits)) != 0;
    const int biased = static_cast<int>((bits >> MantissaBits) & ((one << ExponentBits) - 1));
    b.m = bits & ((one << MantissaBits) - 1);
    b.e2 = 1 - Bias;
    b.normal = biased != 0;
    if (b.normal) {
        b.m |= std::uint64_t{one} << MantissaBits;
        b.e2 = biased - Bias;
    }
    const int zeros = std::countr_zero(b.m);
    b.m >>= zeros;
    b.e2 += zeros;
    return b;
}

bool HasShortExactForm(const Binary& b) {
    return b.e2 <= kMaxIntegerShift && b.e2 >= -kMaxFractionBits;
}

// to_chars' rounding, exact for values without a tie.
template <typename Float>
DecimalDigits FromToChars(Float magnitude, int precision, bool negative) {
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                std::chars_format::scientific, precision - 1);
    return FromScientific(buffer, result.ptr, negative);
}

}  // namespace

DecimalDigits ToDecimalDigits(double v, int precision) {
    const Binary b = Decompose<std::uint64_t, 52, 11, 1075>(v);
    if (HasShortExactForm(b)) return FromExact(b.m, b.e2, precision, b.negative);

    // The shortest form S that reads back as `v` costs much less than a
    // fixed precision, and it nearly always rounds to the same 15 digits.
    // `v` is the double nearest to S, so it differs from S by at most half a
    // unit of its last bit: less than 11.2 units of a 17th digit (for normal
    // numbers; subnormal ones have fewer bits). When the 16th and 17th digits
    // of S are that far from 50, `v` rounds like S; otherwise to_chars with
    // the precision decides.
    if (precision == 15 && b.normal) {
        char buffer[40];
        auto shortest = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v),
                                      std::chars_format::scientific);
        DecimalDigits d = FromScientific(buffer, shortest.ptr, b.negative);
        if (d.count <= precision) return d;
        const int dropped = (d.digits[15] - '0') * 10 + (d.count > 16 ? d.digits[16] - '0' : 0);
        if (dropped < 38 || dropped > 62) {
            d.count = precision;
            if (dropped > 62) RoundUp(d);
            StripTrailingZeros(d);
            return d;
        }
    }
    return FromToChars(std::fabs(v), precision, b.negative);
}

DecimalDigits ToDecimalDigits(float v, int precision) {
    const Binary b = Decompose<std::uint32_t, 23, 8, 150>(v);
    if (HasShortExactForm(b)) return FromExact(b.m, b.e2, precision, b.negative);
    return FromToChars(std::fabs(v), precision, b.negative);
}

}  // namespace vbs::text::detail

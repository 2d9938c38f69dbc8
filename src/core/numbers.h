#pragma once
// Number conventions shared by every command: text to number with the program's exact
// messages, the general number format, and the rounding rules.
//
// The decimal separator is always ".", whatever the machine's locale.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pyrolux {

// Text to a 32-bit integer: optional blanks (spaces) before the number, an optional
// sign, then decimal digits, or hexadecimal digits after "$" or "0x"/"0X". Anything
// else, blanks after the number included, or a value outside the 32-bit range, raises
// "'%s' is not a valid integer value" with the text in place of %s. Hexadecimal digits
// give the 32-bit pattern, up to "$FFFFFFFF", which is -1; a sign before them negates
// that pattern.
std::int32_t StrToInt(std::string_view text);

// Like StrToInt, but gives `fallback` instead of raising.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// Text to floating point: blanks (spaces) around the number allowed, an optional sign,
// digits with an optional "." and an optional exponent (E or e, optional sign, digits);
// at least one digit before or after the ".". Anything else, and a value too large for
// the result type, raises "'%s' is not a valid floating point value"; a value too small
// for it becomes 0. The conversion is correctly rounded and independent of the locale.
// StrToFloat converts in extended precision, then stores as a double.
double StrToFloat(std::string_view text);
long double StrToFloatExt(std::string_view text);

// The general number format: the value rounded to 15 significant digits, no trailing
// zeros, "." as decimal separator; fixed notation unless the magnitude is below
// 0.00001 or the value has more than 15 integer digits, then scientific notation with
// an exponent without "+" or leading zeros: 20 -> "20", 11.8 -> "11.8", -10 -> "-10",
// 0.00001 -> "0.00001", 0.000001 -> "1E-6", 1E15 -> "1E15", 1.5E20 -> "1.5E20".
// Zero, also negative zero, is "0"; infinities and NaN are "INF", "-INF" and "NAN".
// The digits are those of the exact value rounded to the nearest, an exact half away
// from zero (100000000000000.5 -> "100000000000001").
std::string FloatToStr(long double value);

// Integer to decimal text.
std::string IntToStr(std::int64_t value);

// Rounding to the nearest integer, halves to the even neighbour. A result outside the
// 64-bit range, and NaN, raise "Invalid floating point operation".
std::int64_t RoundHalfEven(long double value);
// Towards zero; fails like RoundHalfEven.
std::int64_t Trunc(long double value);

// dividend / divisor in extended precision, failing as the floating-point unit does:
// a divisor of 0 raises "Floating point division by zero" ("Invalid floating point
// operation" when the dividend is 0 too), and a quotient too large for the type raises
// "Floating point overflow".
long double Divide(long double dividend, long double divisor);

// The value limited to the range of an int.
constexpr int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// a / b rounded toward minus infinity (b not 0), where / truncates toward 0.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace pyrolux

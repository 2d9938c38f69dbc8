#pragma once
// VBScript's own text of numbers and its conversion of text to numbers.
//
// These are the conversions CStr, "&" and the script host use, and the
// Format functions of the built-in library. They are independent of the
// machine's locale: the decimal separator is always ".", the thousands
// separator ",", the currency sign "$".

#include <cstdint>
#include <string>
#include <string_view>

namespace vbs::text {

// Appends the text of a Double the way VBScript writes it (CStr, "&", the
// script host): the value rounded to 15 significant digits (halves away from
// zero), no trailing zeros, "." as decimal separator. The exponent form
// ("1E+15", "1.5E+20", "-1.23456789012346E-07") is used when the decimal
// exponent is 15 or more or below -4, as the C library's "%G" chooses with 15
// digits: 0.0001 is "0.0001", 0.00001 is "1E-05". The exponent has a sign and
// at least two digits. -0 is "0". Infinities and NaN
// (which scripts cannot produce, but a host might pass) are "1.#INF",
// "-1.#INF" and "-1.#IND". Only appends to `out`: no locale, no allocation
// beyond the string's own growth.
void AppendDouble(std::string& out, double v);

// AppendDouble without its shortcut for short decimals (a value below 1e9 that is the
// nearest double to a decimal of at most six decimals is written from that decimal):
// the reference the shortcut is tested against.
void AppendGeneralDouble(std::string& out, double v);

// The same as a new string.
std::string FormatDouble(double v);

// Appends the text of a Single: 7 significant digits, otherwise as
// AppendDouble (so 1E+07 and 0.000005, "5E-06", take the exponent form).
void AppendSingle(std::string& out, float v);

// Appends the text of a Currency, a 64-bit count of ten-thousandths:
// "1234.5" for 12345000, no trailing zeros, up to 4 decimals.
void AppendCurrency(std::string& out, std::int64_t scaled);

// Appends the decimal text of an integer.
void AppendInteger(std::string& out, std::int64_t v);

// VBScript's conversion of a string to a number (CDbl, coercion in
// arithmetic and comparisons, IsNumeric), in our fixed style. Accepted, in
// this order: blanks, a sign, "$" and "(" in any order; the digits with ","
// thousands separators (not before the first digit) and one "." (".5" and
// "5." are numbers); an exponent "E" or "D" with an optional sign and at
// least one digit (not after "$"); then blanks, a trailing sign (when there
// was no leading one), "$" and ")" (which needs the "(" and makes the number
// negative). Instead of decimal digits, "&H" with hexadecimal or "&O" with
// octal digits, read as a 32-bit Long ("&HFFFF" is 65535, "&HFFFFFFFF" is
// -1; more than 32 bits is not a number). The empty string, a lone sign or
// point, and numbers beyond the Double range are not numbers; numbers too
// small for a Double become 0. Returns false when not a number, leaving
// `out` unchanged.
bool ParseNumber(std::string_view s, double& out);

// Tristate arguments of the Format functions.
inline constexpr int kUseDefault = -2;
inline constexpr int kTrue = -1;
inline constexpr int kFalse = 0;

// FormatNumber(v, digits, leadingDigit, parensForNegative, groupDigits).
// The value is taken at the 15 significant digits of its text (as CStr) and
// rounded to `digits` decimals with halves away from zero, so
// FormatNumber(2.675, 2) is "2.68". `digits` -1 means the default of 2; other
// negative values count as 0 and values above 255 as 255 (the caller raises
// "Invalid procedure call or argument" for them first if it wants VBScript's
// error). The tristates take kUseDefault (leading zero yes, parentheses no,
// grouping yes), kTrue or kFalse. A negative value that rounds to zero keeps
// its sign ("-0.00", "($0.00)").
std::string FormatNumber(double v, int digits = -1, int leadingDigit = kUseDefault,
                         int parensForNegative = kUseDefault, int groupDigits = kUseDefault);

// FormatCurrency: "$1,234.50"; negatives "($1,234.50)" unless
// parensForNegative is kFalse ("-$1,234.50").
std::string FormatCurrency(double v, int digits = -1, int leadingDigit = kUseDefault,
                           int parensForNegative = kUseDefault, int groupDigits = kUseDefault);

// FormatPercent: the value times 100 followed by "%" ("12.50%"); negatives
// "-12.50%", or "(12.50%)" with parensForNegative kTrue.
std::string FormatPercent(double v, int digits = -1, int leadingDigit = kUseDefault,
                          int parensForNegative = kUseDefault, int groupDigits = kUseDefault);

// Hex and Oct of VBScript: upper-case digits without prefix. Negative values
// are written in two's complement of the argument's subtype: 16 bits for an
// Integer (Hex(-1) is "FFFF"), 32 bits for everything else, which VBScript
// first converts to a Long (Hex(-32768) is "FFFF8000", because -32768 is a
// Long in a script). The caller rounds the argument to a Long, checks its
// range and passes `integerSubtype` true only for an Integer (or Byte).
std::string Hex(std::int64_t v, bool integerSubtype = false);
std::string Oct(std::int64_t v, bool integerSubtype = false);

}  // namespace vbs::text

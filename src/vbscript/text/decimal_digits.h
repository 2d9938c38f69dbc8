#pragma once
// The significant decimal digits of a binary floating-point value, rounded to
// a given count with halves away from zero: the first step of every text of a
// number in the engine (CStr and the Format functions).

#include <cstdint>

namespace vbs::text::detail {

struct DecimalDigits {
    char digits[17];  // '0'..'9', no trailing zeros, at least one digit
    int count;        // number of digits used, 1..17
    int exponent;     // decimal exponent of the first digit: value = d.ddd x 10^exponent
    bool negative;
};

// The finite, non-zero value `v` rounded to `precision` (1..17) significant
// digits. Rounding is on the exact binary value; an exact half goes away from
// zero, as VBScript's conversions do (to_chars would round it to even).
DecimalDigits ToDecimalDigits(double v, int precision);

// The same for a Single, whose exact value is the double it converts to but
// whose shortest exact form is much shorter.
DecimalDigits ToDecimalDigits(float v, int precision);

}  // namespace vbs::text::detail

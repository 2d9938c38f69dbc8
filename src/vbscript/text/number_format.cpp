#include "vbscript/text/number_text.h"

#include <algorithm>
#include <cmath>

#include "vbscript/text/decimal_digits.h"

namespace vbs::text {
namespace {

// Our fixed style: two decimals, a leading zero, groups of three digits,
// "-" before negative numbers and parentheses around negative amounts.
constexpr int kDefaultDigits = 2;
constexpr int kMaxDigits = 255;

struct Formatted {
    std::string text;  // the magnitude, without sign
    bool negative = false;
};

// The magnitude of `v` with `digits` decimals, rounded on its 15-digit text
// with halves away from zero, and the sign of the value (kept when it rounds
// to zero: FormatNumber(-0.001) is "-0.00").
Formatted FormatMagnitude(double v, int digits, int leadingDigit, int groupDigits) {
    digits = digits == -1 ? kDefaultDigits : std::clamp(digits, 0, kMaxDigits);
    Formatted result;
    if (!std::isfinite(v)) {
        AppendDouble(result.text, v);
        return result;
    }

    // All digits from the highest integer position down to 10^-digits.
    std::string fixed;
    if (v != 0) {
        detail::DecimalDigits d = detail::ToDecimalDigits(v, 15);
        result.negative = d.negative;
        const int top = std::max(d.exponent, 0);
        const int width = top + 1 + digits;
        fixed.assign(static_cast<std::size_t>(width), '0');
        const int kept = d.exponent + digits + 1;  // digits of d at or above 10^-digits
        for (int i = 0; i < d.count && i < kept; ++i) {
            const int at = top - d.exponent + i;
            fixed[static_cast<std::size_t>(at)] = d.digits[i];
        }
        if (kept >= 0 && kept < d.count && d.digits[kept] >= '5') {
            std::size_t i = fixed.size();
            while (i > 0 && fixed[i - 1] == '9') fixed[--i] = '0';
            if (i == 0) fixed.insert(fixed.begin(), '1');
            else ++fixed[i - 1];
        }
    } else {
        const int width = 1 + digits;
        fixed.assign(static_cast<std::size_t>(width), '0');
    }

    std::string_view integer(fixed.data(), fixed.size() - static_cast<std::size_t>(digits));
    std::string_view fraction(fixed.data() + integer.size(), static_cast<std::size_t>(digits));
    while (integer.size() > 1 && integer.front() == '0') integer.remove_prefix(1);

    std::string& out = result.text;
    const bool dropZero = integer == "0" && digits > 0 && leadingDigit == kFalse;
    if (!dropZero) {
        const bool group = groupDigits != kFalse;
        for (std::size_t i = 0; i < integer.size(); ++i) {
            if (group && i > 0 && (integer.size() - i) % 3 == 0) out.push_back(',');
            out.push_back(integer[i]);
        }
    }
    if (digits > 0) {
        out.push_back('.');
        out.append(fraction);
    }
    return result;
}

}  // namespace

std::string FormatNumber(double v, int digits, int leadingDigit, int parensForNegative,
                         int groupDigits) {
    Formatted f = FormatMagnitude(v, digits, leadingDigit, groupDigits);
    if (!f.negative) return f.text;
    return parensForNegative == kTrue ? "(" + f.text + ")" : "-" + f.text;
}

std::string FormatCurrency(double v, int digits, int leadingDigit, int parensForNegative,
                           int groupDigits) {
    Formatted f = FormatMagnitude(v, digits, leadingDigit, groupDigits);
    if (!f.negative) return "$" + f.text;
    return parensForNegative == kFalse ? "-$" + f.text : "($" + f.text + ")";
}

std::string FormatPercent(double v, int digits, int leadingDigit, int parensForNegative,
                          int groupDigits) {
    Formatted f = FormatMagnitude(v * 100, digits, leadingDigit, groupDigits);
    if (!f.negative) return f.text + "%";
    return parensForNegative == kTrue ? "(" + f.text + "%)" : "-" + f.text + "%";
}

}  // namespace vbs::text

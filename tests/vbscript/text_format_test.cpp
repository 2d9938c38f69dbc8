// FormatNumber, FormatCurrency and FormatPercent in our fixed style.
#include <gtest/gtest.h>

#include <string>

#include "vbscript/text/number_text.h"

namespace {

using namespace vbs::text;

// Runs tables of values and options through the three formatters and compares each result with its
// exact text. A row holds the number, the count of decimals, three option flags and the expected
// string, so one loop per test can serve plain numbers, money and percentages. The tests share no
// state, and a failing row prints its expected text, which identifies it in the table.
struct FormatCase {
    double value;
    int digits, leading, parens, group;
    const char* text;
};

constexpr int D = kUseDefault;

TEST(TextFormat, FormatNumber) {
    // Binary storage makes 2.675 slightly smaller than its decimal form, so rounding the exact
    // value would give 2.67; the 15-digit text gives 2.68. A carry may also add a group, as when
    // 999.995 becomes 1,000.00.
    const FormatCase cases[] = {
        {1234.5, -1, D, D, D, "1,234.50"},
        {20000, -1, D, D, D, "20,000.00"},
        {20000, 5, D, D, D, "20,000.00000"},
        {0, -1, D, D, D, "0.00"},
        {0.2, -1, kFalse, D, D, ".20"},
        {0.2, -1, kTrue, D, D, "0.20"},
        {-0.5, -1, kFalse, D, D, "-.50"},
        {-50, -1, D, kFalse, D, "-50.00"},
        {-50, -1, D, kTrue, D, "(50.00)"},
        {1000000, -1, D, D, kFalse, "1000000.00"},
        {1000000, -1, D, D, kTrue, "1,000,000.00"},
        {123, -1, D, D, D, "123.00"},
        {1234.5, 0, D, D, D, "1,235"},
        {0.4, 0, kFalse, D, D, "0"},
        // Rounding is on the 15-digit text, halves away from zero.
        {2.675, 2, D, D, D, "2.68"},
        {0.125, 2, D, D, D, "0.13"},
        {-0.125, 2, D, D, D, "-0.13"},
        {999.995, 2, D, D, D, "1,000.00"},
        {0.006, 2, D, D, D, "0.01"},
        {0.001, 2, D, D, D, "0.00"},
        {-0.001, 2, D, D, D, "-0.00"},  // the sign stays when the value rounds to zero
        {-0.004, 0, D, D, D, "-0"},
        {123456789.123456789, 4, D, D, D, "123,456,789.1235"},
        {0.1, 20, D, D, D, "0.10000000000000000000"},
        {1e20, -1, D, D, D, "100,000,000,000,000,000,000.00"},
        {1e-20, -1, D, D, D, "0.00"},
        {-7, -5, D, D, D, "-7"},  // a negative count of decimals is none
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.digits, c.leading, c.parens, c.group), c.text) << c.text;
}

TEST(TextFormat, FormatCurrency) {
    // Negative money takes parentheses by default, unlike FormatNumber. With kFalse the minus goes
    // before the dollar sign.
    const FormatCase cases[] = {
        {1234.5, -1, D, D, D, "$1,234.50"},        {-1234.5, -1, D, D, D, "($1,234.50)"},
        {-1234.5, -1, D, kTrue, D, "($1,234.50)"}, {-1234.5, -1, D, kFalse, D, "-$1,234.50"},
        {0.5, -1, kFalse, D, D, "$.50"},           {1000, 0, D, D, D, "$1,000"},
        {1000, 0, D, D, kFalse, "$1000"},          {-0.001, -1, D, D, D, "($0.00)"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatCurrency(c.value, c.digits, c.leading, c.parens, c.group), c.text)
            << c.text;
}

TEST(TextFormat, FormatPercent) {
    // The value is scaled by 100 before it is rounded: 0.00005 becomes 0.005, then 0.01% at two
    // decimals.
    const FormatCase cases[] = {
        {0.125, -1, D, D, D, "12.50%"},   {1, -1, D, D, D, "100.00%"},
        {-0.125, -1, D, D, D, "-12.50%"}, {-0.125, -1, D, kTrue, D, "(12.50%)"},
        {12.345, 1, D, D, D, "1,234.5%"}, {0.00005, 2, D, D, D, "0.01%"},
        {0.001, 1, kFalse, D, D, ".1%"},  {-0.00001, -1, D, D, D, "-0.00%"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatPercent(c.value, c.digits, c.leading, c.parens, c.group), c.text) << c.text;
}

}  // namespace

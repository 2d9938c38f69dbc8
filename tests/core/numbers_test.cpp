/*
 * Checks the conversions between text and numbers, the two ways of making an integer from a
 * floating point value, and a division that raises errors. Most tests walk a table of inputs and
 * expected results; failures are compared by their exact message, which a helper catches and
 * returns as text. The expected digits and limits rely on a long double with a 64-bit mantissa, as
 * on x86 Linux. One test compares random values with the C library instead of a table.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "core/error.h"

namespace {

using pyrolux::Error;

// The message of a failed conversion: "'<text>' is not a valid <kind> value". (Built by
// appending: GCC 12 at -O3 warns falsely, -Wrestrict, on "literal" + string.)
std::string InvalidValue(const char* text, const char* kind) {
    std::string message("'");
    message += text;
    message += "' is not a valid ";
    message += kind;
    message += " value";
    return message;
}

// The message of the error that `convert` raises, or "" when it raises none.
template <typename Convert>
std::string MessageOf(Convert convert) {
    // Only Error is caught, so another exception fails the test by itself. The empty result cannot
    // be confused with an expected message, as none of those is empty.
    try {
        convert();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
    // Blanks are accepted before a number but not after it: "42 " is among the rejected texts
    // below. The sign stands before the hexadecimal prefix, so "-$10" is -16.
    const struct {
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"007", 7},
        {"   42", 42},
        {"+7", 7},
        {"-15", -15},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"$1F", 31},
        {"$1f", 31},
        {"0x1f", 31},
        {"0X7FFFFFFF", INT32_MAX},
        {"  $10", 16},
        {"-$10", -16},
        {"-0x10", -16},
        {"$FFFFFFFF", -1},  // hexadecimal digits are the 32-bit pattern
        {"$80000000", INT32_MIN},
        {"$00000000000A", 10},  // leading zeros do not count against the range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pyrolux::StrToInt(c.text), c.expected) << c.text;
        // 99 is no expected value in the table, so a wrong fall back to the default would show.
        EXPECT_EQ(pyrolux::StrToIntDef(c.text, 99), c.expected) << c.text;
    }
}

TEST(StrToInt, RejectsEverythingElseWithTheMessage) {
    // The range depends on the notation. Decimal 2147483648 is one above the maximum and is
    // refused, while "$80000000", the same number in hexadecimal, is accepted above as a bit
    // pattern; "$100000000" needs 33 bits and fails.
    const char* const cases[] = {
        "",           " ",     "42 ",        "4 2",         "\t5",
        "1.5",        "1e3",   "12a",        "--1",         "+-1",
        "+",          "-",     "$",          "0x",          "x1F",
        "$G",         "0x-1",  "2147483648", "-2147483649", "99999999999999999999",
        "$100000000", "1,000",
    };
    for (const char* text : cases) {
        EXPECT_EQ(MessageOf([&] { pyrolux::StrToInt(text); }), InvalidValue(text, "integer"))
            << text;
        EXPECT_EQ(pyrolux::StrToIntDef(text, 99), 99) << text;
    }
}

TEST(StrToFloat, AcceptsTheDecimalSyntax) {
    // Unlike the integers, these may have blanks on both sides, and digits may be missing on one
    // side of the point, though not on both: "." is rejected below.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"0", 0},     {"1.5", 1.5},   {"  1.5  ", 1.5}, {"-0.25", -0.25}, {"+3", 3},
        {".5", 0.5},  {"5.", 5},      {"1e3", 1000},    {"1E-3", 0.001},  {"2.5e+2", 250},
        {"0.2", 0.2}, {"25.4", 25.4}, {"1E-5000", 0},  // below the smallest extended value: zero,
                                                       // not an error
    };
    for (const auto& c : cases) EXPECT_EQ(pyrolux::StrToFloat(c.text), c.expected) << c.text;
}

TEST(StrToFloat, ConvertsInExtendedPrecision) {
    // 0.1 has no exact binary form, so the extended and the double value differ. This shows that
    // the text is not first converted to a double and then widened.
    EXPECT_EQ(pyrolux::StrToFloatExt("0.1"), 0.1L);
    EXPECT_NE(pyrolux::StrToFloatExt("0.1"), static_cast<long double>(0.1));
    EXPECT_EQ(pyrolux::StrToFloat("0.1"), 0.1);
    // Beyond the double range but inside the extended one.
    EXPECT_EQ(pyrolux::StrToFloatExt("1E400"), 1E400L);
}

TEST(StrToFloat, RejectsEverythingElseWithTheMessage) {
    // "inf", "nan" and "0x10" are here because the C library's strtod would take them. "1E5000" is
    // too large even for the extended range and is an error, while the equally extreme "1E-5000"
    // above quietly becomes zero.
    const char* const cases[] = {
        "",    " ",    ".",    "1,5", "e5",  "1e", "1e+",   "abc", "inf",
        "nan", "0x10", "1.5x", "1 5", "--1", "+",  "1.2.3", "$5",  "1E5000",
    };
    for (const char* text : cases) {
        const std::string expected = InvalidValue(text, "floating point");
        EXPECT_EQ(MessageOf([&] { pyrolux::StrToFloat(text); }), expected) << text;
        EXPECT_EQ(MessageOf([&] { pyrolux::StrToFloatExt(text); }), expected) << text;
    }
    // Too large for the double that StrToFloat gives.
    EXPECT_EQ(MessageOf([] { pyrolux::StrToFloat("-1E400"); }),
              "'-1E400' is not a valid floating point value");
}

TEST(FloatToStr, WritesTheGeneralFormat) {
    // At most 15 significant digits are written, without trailing zeros. The exponent form begins
    // at 1E15 upwards and below 0.00001 downwards: 0.00001 is still written out, 0.000001 becomes
    // "1E-6". A negative zero loses its sign.
    const struct {
        long double value;
        const char* expected;
    } cases[] = {
        {20, "20"},
        {11.8L, "11.8"},
        {-10, "-10"},
        {0.00001L, "0.00001"},
        {0.000001L, "1E-6"},
        {1E15L, "1E15"},
        {123456789012345.0L, "123456789012345"},
        {1.5E20L, "1.5E20"},
        {-1.5E-7L, "-1.5E-7"},
        {1E100L, "1E100"},
        {0.0L, "0"},
        {-0.0L, "0"},
        {0.5L, "0.5"},
        {25.4L / 0.2L, "127"},
        {590 * 0.2L, "118"},
        {7 * 0.15L, "1.05"},
        {7 * 0.15, "1.05"},  // the double 1.0499999999999998
        {0.1 + 0.2, "0.3"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {-2.0L / 3, "-0.666666666666667"},
        {12345678901234567890.0L, "1.23456789012346E19"},
        {LDBL_MAX, "1.18973149535723E4932"},
        {LDBL_TRUE_MIN, "3.64519953188247E-4951"},
        {std::numeric_limits<long double>::infinity(), "INF"},
        {-std::numeric_limits<long double>::infinity(), "-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(pyrolux::FloatToStr(c.value), c.expected) << c.expected;
}

// The notation depends on the value after rounding to 15 digits, and the rounding on
// the exact binary value: just above or below the half, or exactly on it.
TEST(FloatToStr, RoundsToFifteenDigits) {
    // The exact halves tell the rounding rules apart: 1234567890123445 has 16 digits, and cutting
    // the last 5 gives ...345 when halves go away from zero, but would give ...344 if they went to
    // the even digit.
    const struct {
        long double value;
        const char* expected;
    } cases[] = {
        {999999999999999.9L, "1E15"},            // rounds up to 16 integer digits
        {0.0000099999999999999999L, "0.00001"},  // rounds up out of the exponent form
        {-999999999999999.9L, "-1E15"},
        {1.000000000000005L, "1.00000000000001"},  // 1.0000000000000050000152 (above)
        {1.000000000000025L, "1.00000000000002"},  // 1.0000000000000249999990 (below)
        {2.000000000000005L, "2"},                 // 2.0000000000000049999067 (below)
        {1.00000000000001L, "1.00000000000001"},
        {1234567890123455.0L, "1.23456789012346E15"},  // exact halves go away from zero
        {1234567890123445.0L, "1.23456789012345E15"},
        {100000000000000.5L, "100000000000001"},
        {-100000000000000.5L, "-100000000000001"},
        {0.1000000000000005L, "0.100000000000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(pyrolux::FloatToStr(c.value), c.expected) << c.expected;
}

// Away from exact halves the digits are the C library's correctly rounded ones, over
// the whole range of magnitudes.
TEST(FloatToStr, AgreesWithCorrectRoundingAcrossMagnitudes) {
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 20000; ++i) {
        const long double value =
            (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0L, exponent(random));
        char reference[64];
        // One digit before the point and 14 after it make the same 15 significant digits that
        // FloatToStr keeps.
        std::snprintf(reference, sizeof reference, "%.14Le", value);
        const std::string text = pyrolux::FloatToStr(value);
        // The two texts differ in notation, with the C form always carrying an exponent and
        // trailing zeros, so they are parsed again and compared as numbers. The first mismatch
        // ends the test instead of reporting thousands.
        ASSERT_EQ(std::strtold(text.c_str(), nullptr), std::strtold(reference, nullptr))
            << reference << " written as " << text;
    }
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    // A half goes to the even side: 2.5 gives 2, 13.5 gives 14 and -1.5 gives -2. Truncation drops
    // the fraction towards zero, so -2.9 gives -2. For 2^62 + 1.5 the neighbours are 2^62 + 1 and
    // 2^62 + 2, and the second is the even one.
    const struct {
        long double value;
        std::int64_t rounded;
        std::int64_t truncated;
    } cases[] = {
        {0.5L, 0, 0},
        {1.5L, 2, 1},
        {2.5L, 2, 2},
        {-2.5L, -2, -2},
        {12.5L, 12, 12},
        {13.5L, 14, 13},
        {-0.5L, 0, 0},
        {-1.5L, -2, -1},
        {2.4L, 2, 2},
        {2.6L, 3, 2},
        {-2.6L, -3, -2},
        {-2.9L, -3, -2},
        {0.49999999999999999L, 0, 0},
        {0x1p62L + 0.5L, std::int64_t{1} << 62, std::int64_t{1} << 62},  // needs all 64 bits
        {0x1p62L + 1.5L, (std::int64_t{1} << 62) + 2, (std::int64_t{1} << 62) + 1},
        {-0x1p63L, INT64_MIN, INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pyrolux::RoundHalfEven(c.value), c.rounded) << static_cast<double>(c.value);
        EXPECT_EQ(pyrolux::Trunc(c.value), c.truncated) << static_cast<double>(c.value);
    }
}

TEST(Rounding, OutsideTheIntegerRangeRaises) {
    // The range is not symmetric: 2^63 is already one too many, while -2^63 is still valid in the
    // table above and only the integer below it fails.
    const long double cases[] = {
        0x1p63L,
        -0x1p63L - 1,
        std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(),
    };
    for (const long double value : cases) {
        EXPECT_EQ(MessageOf([&] { pyrolux::RoundHalfEven(value); }),
                  "Invalid floating point operation");
        EXPECT_EQ(MessageOf([&] { pyrolux::Trunc(value); }), "Invalid floating point operation");
    }
    // The value itself is below 2^63 and its integer part would fit. It lies half way between the
    // odd 2^63 - 1 and the even 2^63, so the range has to be judged by the rounded result.
    EXPECT_EQ(MessageOf([] { pyrolux::RoundHalfEven(0x1p63L - 0.5L); }),
              "Invalid floating point operation");  // rounds up to 2^63
}

}  // namespace

namespace {

TEST(Divide, RaisesTheFloatingPointErrors) {
    EXPECT_EQ(pyrolux::Divide(1, 4), 0.25L);
    // Compared with the same division in extended precision, so a result that went through a
    // double would differ.
    EXPECT_EQ(pyrolux::Divide(25.4L, 254), 25.4L / 254);
    // Zero divided by zero is an invalid operation and not a division by zero. In the last row
    // both operands are finite, but the quotient of 1e8000 is beyond the largest extended value,
    // about 1.19e4932.
    const struct {
        long double dividend;
        long double divisor;
        const char* message;
    } failures[] = {
        {1, 0, "Floating point division by zero"},
        {0, 0, "Invalid floating point operation"},
        {1e4000L, 1e-4000L, "Floating point overflow"},
    };
    for (const auto& f : failures)
        EXPECT_EQ(MessageOf([&] { pyrolux::Divide(f.dividend, f.divisor); }), f.message)
            << static_cast<double>(f.dividend) << " / " << static_cast<double>(f.divisor);
}

}  // namespace

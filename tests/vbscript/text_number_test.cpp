// VBScript's text of numbers (CStr) and its reading of numbers from text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "vbscript/text/number_text.h"

namespace {

using namespace vbs::text;

// Checks how numbers become script text and how text becomes numbers again. Tables of exact
// strings pin down the double, single, currency, integer, hexadecimal and octal forms. A second
// group compares FormatDouble with the slower general path, first near chosen edges and then over
// a random sweep, so a shortcut for short decimals cannot change the output. The parsing tests
// cover accepted and rejected texts, and they also require the output variable to stay untouched
// when a text is rejected.
struct DoubleCase {
    double value;
    const char* text;
};

TEST(TextNumber, DoubleAsVBScriptWritesIt) {
    // The choice between plain and exponent form depends on the rounded digits, not on the raw
    // value. 999999999999999.5 is below 1E+15 but rounds up to it and takes the exponent, while
    // 0.00009999999999999995 is below 1E-4 but rounds up to it and stays plain. Negative zero
    // loses its sign here, although FormatNumber keeps the sign of a value that rounds to zero.
    const DoubleCase cases[] = {
        {0.1 + 0.2, "0.3"},  // 15 digits, never the shortest round trip
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {9.2 * 100, "920"},
        {919.9999999999999, "920"},
        {12.345678901234567, "12.3456789012346"},
        {0.0, "0"},
        {-0.0, "0"},
        {-1, "-1"},
        {100, "100"},
        {-123.25, "-123.25"},
        // The exponent form from 1E+15 on, with a sign and two digits at least.
        {123456789012345, "123456789012345"},
        {999999999999999, "999999999999999"},
        {999999999999999.5, "1E+15"},  // rounds up into the next decade
        {1e15, "1E+15"},
        {1.2e15, "1.2E+15"},
        {1.234e16, "1.234E+16"},
        {1e20, "1E+20"},
        {1.5e20, "1.5E+20"},
        {1e100, "1E+100"},
        {1e308, "1E+308"},
        {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
        // Below 1E-4 the exponent form, as "%G" chooses.
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {-0.0001, "-0.0001"},
        {0.00001, "1E-05"},
        {0.00004, "4E-05"},
        {0.000099999, "9.9999E-05"},
        {0.000001, "1E-06"},
        {5.6789e-6, "5.6789E-06"},
        {5.6789e-11, "5.6789E-11"},
        {5.6789e-12, "5.6789E-12"},
        {1e-14, "1E-14"},
        {1e-15, "1E-15"},
        {0.00009999999999999995, "0.0001"},  // rounds up to 1E-4 itself
        {1.0 / 3 / 100000, "3.33333333333333E-06"},
        {-1.234567890123456e-7, "-1.23456789012346E-07"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072E-308"},
        // An exact half at the 16th digit goes away from zero, not to even.
        {1234567890123.125, "1234567890123.13"},
        {-1234567890123.125, "-1234567890123.13"},
        {1.049041748046875e-05, "1.04904174804688E-05"},
        {10872051685918450.0, "1.08720516859185E+16"},       // an even integer ending in 50
        {7.3713030335399493e-311, "7.37130303353995E-311"},  // subnormal: fewer exact bits
    };
    for (const DoubleCase& c : cases) EXPECT_EQ(FormatDouble(c.value), c.text) << c.text;
}

TEST(TextNumber, AppendDoubleAppendsAndWritesSpecialValues) {
    // The leading X must survive, which shows that the calls append to the string and do not
    // replace it. No separator is added either, so 12.5 and 1.#INF run together as 12.51.#INF.
    std::string out = "X";
    AppendDouble(out, 12.5);
    AppendDouble(out, std::numeric_limits<double>::infinity());
    out += '|';
    AppendDouble(out, -std::numeric_limits<double>::infinity());
    out += '|';
    AppendDouble(out, std::nan(""));
    EXPECT_EQ(out, "X12.51.#INF|-1.#INF|-1.#IND");
}

// AppendDouble writes short decimals straight from their digits; it must write exactly
// what the general path writes, for those and for every value next to them.
std::string General(double v) {
    std::string out;
    AppendGeneralDouble(out, v);
    return out;
}

// A value and its neighbours one and two steps away on either side.
void ExpectSameTextAround(double v) {
    double below = v, above = v;
    // The first pass tests the value itself, and the next two test the neighbours one and two
    // steps away. Both signs are tried. A failed ASSERT_EQ leaves only this helper, so the caller
    // still goes on to its next edge.
    for (int step = 0; step < 3; ++step) {
        for (double x : {below, above, -below, -above})
            ASSERT_EQ(FormatDouble(x), General(x)) << std::hexfloat << x;
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 1e300);
    }
}

TEST(TextNumber, ShortDecimalsAsTheGeneralPathWritesThem) {
    // The edges sit where the digits or the form can change, such as 1e-4 and the powers of ten.
    // 999999999.999999 fits in 15 digits as it stands, while 999999999.9999995 needs 16 and rounds
    // up to 1000000000.
    const double edges[] = {1e-4,
                            1e-4 * 0.5,
                            1.5e-4,
                            0.000999999,
                            1e-6,
                            5e-7,
                            0.1,
                            0.2,
                            0.3,
                            0.5,
                            1,
                            1e6,
                            1e8,
                            999999999,
                            1e9,
                            999999999.999999,
                            999999999.9999995,
                            123456789.123456,
                            0.123456,
                            0.1234565,
                            8.0e15};
    for (double v : edges) ExpectSameTextAround(v);
    // Counts of millionths and thousandths, the values next to them, and hundredths
    // as a coordinate is written.
    auto same = [](double v) {
        for (double x : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)})
            ASSERT_EQ(FormatDouble(x), General(x)) << std::hexfloat << x;
    };
    // The strides of 11 and 37 keep the run short and still reach both ends of the range, since
    // 999999 is divisible by each of them. The millionths therefore run from 0.000001 to 1, and
    // the thousandths from 0.001 to 1000.
    for (int k = 1; k <= 1000000; k += 11) same(k / 1e6);
    for (int k = 1; k <= 1000000; k += 37) same(k / 1e3);
    // Multiplying by 0.01 can give a double next to the one nearest the decimal, so these products
    // are not the same inputs as a division by 100 would give.
    for (int k = 1; k <= 100000; ++k) ASSERT_EQ(FormatDouble(k * 0.01), General(k * 0.01)) << k;
}

TEST(TextNumber, ShortDecimalsAgreeOnARandomSweep) {
    // PYROLUX_NUMBER_SWEEP sets the count for a longer run by hand.
    long count = 50000;
    // Each round compares five values, so the default count makes 250000 comparisons.
    if (const char* env = std::getenv("PYROLUX_NUMBER_SWEEP")) count = std::atol(env);
    // The fixed seed repeats the same values on the next run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(17);
    std::uniform_int_distribution<std::int64_t> millionths(1, 999999999999999);
    std::uniform_int_distribution<int> decimals(0, 6);
    std::uniform_real_distribution<double> anywhere(-2e9, 2e9);
    std::uniform_real_distribution<double> magnitude(-6, 10);
    const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    // Entries at the same index in powers and divisors multiply to 1000000. With places at 2,
    // 123456789012345 is first cut to 12345678901 by integer division and then divided by 100,
    // giving 123456789.01. Whatever the number of places, the result stays below 1E+9 and has no
    // more than 15 digits.
    const std::int64_t divisors[] = {1000000, 100000, 10000, 1000, 100, 10, 1};
    for (long i = 0; i < count; ++i) {
        // A decimal of up to six decimals and the value below it, a computed
        // coordinate (a count of steps plus an offset, as a post-processor makes
        // it), and values of any size.
        const int places = decimals(random);
        const double decimal =
            static_cast<double>(millionths(random) / divisors[places]) / powers[places];
        // This series runs from 12.5 to about 351.2 and repeats after 4000 rounds, so a longer
        // sweep gains new values only from the random sources.
        const double computed = static_cast<double>(i % 4000) * 0.0847 + 12.5;
        const double any = anywhere(random);
        // The exponent is drawn evenly between -6 and 10, so small values come up as often as
        // large ones. Those below 1E-4 exercise the exponent form.
        const double scaled = std::pow(10.0, magnitude(random));
        for (double v : {decimal, -std::nextafter(decimal, 0.0), computed, any, scaled})
            ASSERT_EQ(FormatDouble(v), General(v)) << std::hexfloat << v;
    }
}

TEST(TextNumber, SingleHasSevenDigits) {
    // Rounding to seven digits hides the error of the float: 0.1f is about 0.100000001 as a double
    // and still prints 0.1. The exponent form begins at 1E+07, so 1234567 stays plain while
    // 16777216, with eight digits, is rounded to 1.677722E+07.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},
        {3.14159265f, "3.141593"},
        {1234.56789f, "1234.568"},
        {654322.25f, "654322.3"},  // exact half, away from zero
        {1234567.0f, "1234567"},
        {16777216.0f, "1.677722E+07"},
        {1e7f, "1E+07"},
        {1e8f, "1E+08"},
        {0.000005f, "5E-06"},
        {0.0001f, "0.0001"},
        {-1.5f, "-1.5"},
        {-0.0f, "0"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendSingle(out, c.value);
        EXPECT_EQ(out, c.text) << c.text;
    }
}

TEST(TextNumber, CurrencyAndIntegers) {
    // The integer counts ten-thousandths, so 12345000 is 1234.5 with its trailing zeros dropped.
    // The smallest 64-bit value is included because its magnitude does not fit in the same signed
    // type, so simply negating it would overflow.
    const struct {
        std::int64_t scaled;
        const char* text;
    } cases[] = {
        {0, "0"},
        {10000, "1"},
        {12345000, "1234.5"},
        {-15000, "-1.5"},
        {9, "0.0009"},
        {4294967295, "429496.7295"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendCurrency(out, c.scaled);
        EXPECT_EQ(out, c.text);
    }
    std::string out;
    AppendInteger(out, -2147483648LL);
    out += ' ';
    AppendInteger(out, 0);
    EXPECT_EQ(out, "-2147483648 0");
}

TEST(TextNumber, ParseAcceptsVBScriptNumbers) {
    // Two marks of a negative do not cancel out: -(5) is -5. Hexadecimal text wraps at 32 bits, so
    // &HFFFFFFFF is -1, but &HFFFF stays 65535. A value too small for a double is accepted as 0,
    // whereas one too large is rejected in the next test.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12},
        {" 12 ", 12},
        {" \t12\r\n", 12},
        {"-12", -12},
        {"+12", 12},
        {"- 5", -5},
        {"5-", -5},
        {"(5)", -5},
        {"-(5)", -5},
        {".5", 0.5},
        {"5.", 5},
        {"+.5", 0.5},
        {"0.1", 0.1},
        {"1e3", 1000},
        {"1E+3", 1000},
        {"1.5e-3", 0.0015},
        {"1d2", 100},
        {"1,000", 1000},
        {"1,000,000.25", 1000000.25},
        {"$1,234.50", 1234.5},
        {"1234$", 1234},
        {"&HFF", 255},
        {"&hff", 255},
        {"&O17", 15},
        {"&HFFFF", 65535},
        {"&H7FFFFFFF", 2147483647},
        {"&HFFFFFFFF", -1},
        {"-&H10", -16},
        {"1e-400", 0},
        {"00012", 12},
    };
    for (const auto& c : cases) {
        // No row expects 99, so a parser that returned true without storing a result would fail.
        double value = 99;
        EXPECT_TRUE(ParseNumber(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(TextNumber, ParseRejectsWhatIsNotANumber) {
    // Many of these differ by one character from an accepted text: 5- is a number but -5- has two
    // signs, and $1,234.50 is one but $1e3 mixes a currency sign with an exponent. &H100000000
    // needs 33 bits.
    const char* cases[] = {"",      " ",     "abc", "12abc", "1.2.3", ".",   "-",
                           "-5-",   "+5+",   "(5",  "5)",    ",5",    "1e",  "1e+",
                           "$1e3",  "1 000", "12%", "0x1F",  "&H",    "&HG", "&H100000000",
                           "1e400", "--5",   "#5#", "5 5"};
    for (const char* text : cases) {
        double value = 99;
        EXPECT_FALSE(ParseNumber(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 99) << "unchanged after \"" << text << '"';
    }
    double value = 99;
    // The length is given explicitly so that the NUL belongs to the text. A view made from the
    // bare literal would end before it and read a valid 1.
    EXPECT_FALSE(ParseNumber(std::string_view("1\0", 2), value)) << "an embedded NUL";
}

TEST(TextNumber, ParseReadsLongTexts) {
    // Three hundred ones are about 1.11E+299, and the exponent of -290 brings that down to about
    // 1.11E+9. Digits and exponent must therefore be combined over a text of more than 300
    // characters without cutting it short.
    std::string digits(300, '1');
    double value = 0;
    ASSERT_TRUE(ParseNumber("  " + digits + ".5e-290  ", value));
    EXPECT_NEAR(value, 1.11111111111111e9, 1e-3);
}

TEST(TextNumber, HexAndOctFollowTheSubtype) {
    // The second argument selects 16 bits in place of 32. The value alone cannot decide this: -1
    // gives FFFF with the flag and FFFFFFFF without it.
    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Hex(16), "10");
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(-559038737), "DEADBEEF");
    EXPECT_EQ(Hex(-1, true), "FFFF");
    EXPECT_EQ(Hex(-16, true), "FFF0");
    EXPECT_EQ(Hex(-32767, true), "8001");
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
    EXPECT_EQ(Hex(-32768), "FFFF8000");  // -32768 is a Long in a script
    EXPECT_EQ(Hex(2147483647), "7FFFFFFF");
    EXPECT_EQ(Hex(-2147483648LL), "80000000");
    EXPECT_EQ(Oct(8), "10");
    EXPECT_EQ(Oct(-1, true), "177777");
    EXPECT_EQ(Oct(-32767, true), "100001");
    EXPECT_EQ(Oct(-32768), "37777700000");
    EXPECT_EQ(Oct(2147483647), "17777777777");
    EXPECT_EQ(Oct(-2147483648LL), "20000000000");
}

}  // namespace

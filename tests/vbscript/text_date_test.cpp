// VBScript's dates: serials, their text, reading dates from text and the
// date arithmetic of DateAdd, DateDiff and DatePart.
#include <gtest/gtest.h>

#include <string>

#include "vbscript/text/date_text.h"

namespace {

using namespace vbs::text;

struct Ymd {
    int year, month, day;
};

Ymd Decoded(double date) {
    Ymd d{};
    DecodeDate(date, d.year, d.month, d.day);
    return d;
}

std::string Hms(double date) {
    int h, m, s;
    DecodeTime(date, h, m, s);
    return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

std::string Text(double date) {
    std::string out;
    AppendDate(out, date);
    return out;
}

// 2026-12-20 22:13:38, a Sunday.
double Evening() { return DateSerial(2026, 12, 20) + TimeSerial(22, 13, 38); }

TEST(TextDate, DateSerialCarriesOver) {
    const struct {
        int y, m, d;
        Ymd expected;
    } cases[] = {
        {2026, 12, 20, {2026, 12, 20}}, {2026, 13, 1, {2027, 1, 1}},  {2000, 14, 2, {2001, 2, 2}},
        {2026, 3, 0, {2026, 2, 28}},    {2024, 3, 0, {2024, 2, 29}},  {2026, 1, -1, {2025, 12, 30}},
        {2026, -1, 1, {2025, 11, 1}},   {2026, 0, 1, {2025, 12, 1}},  {2026, 2, 31, {2026, 3, 3}},
        {0, 2, 1, {2000, 2, 1}},        {29, 2, 1, {2029, 2, 1}},     {30, 2, 1, {1930, 2, 1}},
        {99, 2, 1, {1999, 2, 1}},       {99, 13, 1, {2000, 1, 1}},    {100, 2, 1, {100, 2, 1}},
        {1900, 2, 29, {1900, 3, 1}},    {2000, 2, 29, {2000, 2, 29}},
    };
    for (const auto& c : cases) {
        Ymd got = Decoded(DateSerial(c.y, c.m, c.d));
        EXPECT_EQ(got.year, c.expected.year) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(got.month, c.expected.month) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(got.day, c.expected.day) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(DateSerial(2026, 13, 1), DateSerial(2027, 1, 1));
    EXPECT_EQ(DateSerial(1899, 12, 30), 0);
    EXPECT_EQ(DateSerial(1900, 1, 1), 2);
    EXPECT_EQ(DateSerial(2173, 10, 14), 100000);
    EXPECT_EQ(DateSerial(100, 1, 1), kMinDate);
    EXPECT_EQ(DateSerial(9999, 12, 31), 2958465);
}

TEST(TextDate, TimeSerialCarriesOver) {
    EXPECT_EQ(Hms(TimeSerial(10, 2, 1)), "10:2:1");
    EXPECT_EQ(Hms(TimeSerial(10, 60, 2)), "11:0:2");
    EXPECT_EQ(Hms(TimeSerial(10, 0, 60)), "10:1:0");
    EXPECT_EQ(Text(TimeSerial(24, 2, 1)), "12/31/1899 12:02:01 AM");
    EXPECT_EQ(Text(TimeSerial(50, 2, 1)), "1/1/1900 2:02:01 AM");
    // Back over midnight of day 0 into 12/29/1899, written the OLE way.
    EXPECT_EQ(Text(TimeSerial(-1, 0, 0)), "12/29/1899 11:00:00 PM");
    EXPECT_DOUBLE_EQ(TimeSerial(-1, 0, 0), -1 - 23.0 / 24);
}

TEST(TextDate, DecodeFollowsTheOleRuleForNegativeDates) {
    Ymd d = Decoded(-1.25);
    EXPECT_EQ(d.year, 1899);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 29);
    EXPECT_EQ(Hms(-1.25), "6:0:0");
    EXPECT_EQ(Hms(2.75), "18:0:0");
    EXPECT_EQ(Hms(2.02083), "0:30:0");
    // Rounding to the second may move the date.
    EXPECT_EQ(Text(0.999999999), "12/31/1899");
}

TEST(TextDate, DateAsText) {
    const struct {
        double date;
        const char* text;
    } cases[] = {
        {0.0, "12:00:00 AM"},
        {0.5, "12:00:00 PM"},
        {3.34, "1/2/1900 8:09:36 AM"},
        {3339.34, "2/20/1909 8:09:36 AM"},
        {365.0, "12/30/1900"},
        {365.25, "12/30/1900 6:00:00 AM"},
        {1461.5, "12/31/1903 12:00:00 PM"},
        {-49192.24, "4/24/1765 5:45:36 AM"},
        {-657434.0, "1/1/100"},
        {2958465.0, "12/31/9999"},
        {Evening(), "12/20/2026 10:13:38 PM"},
        {DateSerial(2026, 12, 20), "12/20/2026"},
        {TimeSerial(22, 13, 38), "10:13:38 PM"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.date), c.text) << c.text;
}

TEST(TextDate, FormatDateTime) {
    EXPECT_EQ(FormatDateTime(Evening(), kGeneralDate), "12/20/2026 10:13:38 PM");
    EXPECT_EQ(FormatDateTime(Evening(), kLongDate), "Sunday, December 20, 2026");
    EXPECT_EQ(FormatDateTime(Evening(), kShortDate), "12/20/2026");
    EXPECT_EQ(FormatDateTime(Evening(), kLongTime), "10:13:38 PM");
    EXPECT_EQ(FormatDateTime(Evening(), kShortTime), "22:13");
    EXPECT_EQ(FormatDateTime(TimeSerial(9, 5, 0), kShortTime), "09:05");
    EXPECT_EQ(FormatDateTime(0, kShortDate), "12/30/1899");
    EXPECT_EQ(FormatDateTime(Evening(), 5), "");
}

TEST(TextDate, WeekdaysAndNames) {
    const double saturday = DateSerial(2000, 1, 1);
    for (int first = 1; first <= 7; ++first)
        EXPECT_EQ(Weekday(saturday, first), 8 - first) << first;
    EXPECT_EQ(Weekday(saturday, 0), 7) << "the system's first day is Sunday";
    EXPECT_EQ(Weekday(saturday), 7);
    EXPECT_EQ(Weekday(-1.25), 6) << "12/29/1899 was a Friday";

    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(12, true), "Dec");
    EXPECT_EQ(MonthName(9, true), "Sep");
    EXPECT_EQ(MonthName(13), "");
    EXPECT_EQ(WeekdayName(1), "Sunday");
    EXPECT_EQ(WeekdayName(7), "Saturday");
    EXPECT_EQ(WeekdayName(1, true), "Sun");
    EXPECT_EQ(WeekdayName(1, true, 2), "Mon");
    EXPECT_EQ(WeekdayName(1, true, 7), "Sat");
    EXPECT_EQ(WeekdayName(7, false, 2), "Sunday");
    EXPECT_EQ(WeekdayName(1, true, 0), "Sun");
    EXPECT_EQ(WeekdayName(0), "");
}

TEST(TextDate, ParseAcceptsTheUsualForms) {
    const double evening = Evening();
    const double day = DateSerial(2026, 12, 20);
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12/20/2026", day},
        {" 12/20/2026 ", day},
        {"12-20-2026", day},
        {"12.20.2026", day},
        {"20/12/2026", day},
        {"2026-12-20", day},
        {"2026/12/20", day},
        {"December 20, 2026", day},
        {"december 20 2026", day},
        {"Dec 20 2026", day},
        {"20 December 2026", day},
        {"20-Dec-2026", day},
        {"Sunday, December 20, 2026", day},
        {"Sun 12/20/2026", day},
        {"12/20/26", day},
        {"Sept 1, 2026", DateSerial(2026, 9, 1)},
        {"December 2026", DateSerial(2026, 12, 1)},
        {"12/2026", DateSerial(2026, 12, 1)},
        {"1/1/100", kMinDate},
        {"12/31/99", DateSerial(1999, 12, 31)},
        {"12/20/2026 10:13:38 PM", evening},
        {"12/20/2026 22:13:38", evening},
        {"December 20, 2026, 10:13:38 pm", evening},
        {"22:13:38 12/20/2026", evening},
        {"12/20/2026 10:13:38.75 PM", evening},
        {"22:13", TimeSerial(22, 13, 0)},
        {"22:13:38", TimeSerial(22, 13, 38)},
        {"10:13 PM", TimeSerial(22, 13, 0)},
        {"10:13P", TimeSerial(22, 13, 0)},
        {"10 PM", TimeSerial(22, 0, 0)},
        {"10pm", TimeSerial(22, 0, 0)},
        {"12 AM", 0},
        {"12:30 PM", TimeSerial(12, 30, 0)},
        {"12/29/1899 6:00 AM", -1.25},
    };
    for (const auto& c : cases) {
        double value = -1e9;
        EXPECT_TRUE(ParseDate(c.text, value)) << c.text;
        EXPECT_NEAR(value, c.expected, 1e-9) << c.text;
    }
}

TEST(TextDate, ParseTakesTheDefaultYearOnlyWhenGiven) {
    double value = 0;
    EXPECT_FALSE(ParseDate("12/20", value));
    EXPECT_FALSE(ParseDate("Dec 20", value));
    ASSERT_TRUE(ParseDate("12/20", value, 2026));
    EXPECT_EQ(value, DateSerial(2026, 12, 20));
    ASSERT_TRUE(ParseDate("20 Dec", value, 2026));
    EXPECT_EQ(value, DateSerial(2026, 12, 20));
}

TEST(TextDate, ParseRejectsWhatIsNotADate) {
    const char* cases[] = {"",
                           "   ",
                           "4",
                           "x",
                           "2/30/2026",
                           "13/13/2026",
                           "12/20/10000",
                           "12/20/0099",
                           "0/1/2026",
                           "25:00",
                           "10:60",
                           "13 PM",
                           "10:13:38:12",
                           "12/20/2026/1",
                           "12//20/2026",
                           "/12/20/2026",
                           "12/20/2026/",
                           "Foo 20, 2026",
                           "December December 2026",
                           "10:13 PM 12/20/2026 10:13",
                           "12/20/2026 #",
                           "123:10"};
    for (const char* text : cases) {
        double value = 42;
        EXPECT_FALSE(ParseDate(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 42) << "unchanged after \"" << text << '"';
    }
}

TEST(TextDate, DateAdd) {
    const double jan1 = DateSerial(2000, 1, 1);
    const double dec31 = DateSerial(2000, 12, 31);
    const struct {
        const char* interval;
        double number;
        double date;
        double expected;
    } cases[] = {
        {"yyyy", 1, jan1, DateSerial(2001, 1, 1)},
        {"YyYy", 1, jan1, DateSerial(2001, 1, 1)},
        {"q", 1, jan1, DateSerial(2000, 4, 1)},
        {"m", -1, jan1, DateSerial(1999, 12, 1)},
        {"m", 1, DateSerial(2026, 1, 31), DateSerial(2026, 2, 28)},
        {"m", 1, DateSerial(2024, 1, 31), DateSerial(2024, 2, 29)},
        {"yyyy", 1, DateSerial(2024, 2, 29), DateSerial(2025, 2, 28)},
        {"y", 1, dec31, DateSerial(2001, 1, 1)},
        {"d", 1, dec31, DateSerial(2001, 1, 1)},
        {"w", 1, dec31, DateSerial(2001, 1, 1)},
        {"d", -1, jan1, DateSerial(1999, 12, 31)},
        {"ww", 1, jan1, DateSerial(2000, 1, 8)},
        {"ww", -1, jan1, DateSerial(1999, 12, 25)},
        {"d", 2.5, jan1, DateSerial(2000, 1, 3)},  // halves to even
        {"d", 3.5, jan1, DateSerial(2000, 1, 5)},
        {"h", 2, Evening(), DateSerial(2026, 12, 21) + TimeSerial(0, 13, 38)},
        {"n", -14, DateSerial(2026, 12, 20), DateSerial(2026, 12, 19) + TimeSerial(23, 46, 0)},
        {"s", 90, 0, TimeSerial(0, 1, 30)},
        {"m", 1, Evening(), DateSerial(2027, 1, 20) + TimeSerial(22, 13, 38)},
        // Across day 0, in the OLE encoding of earlier dates.
        {"h", 24, -1.25, 0.25},
        {"h", -12, 0.25, -1.75},
    };
    for (const auto& c : cases) {
        bool ok = false;
        const double got = DateAdd(c.interval, c.number, c.date, ok);
        EXPECT_TRUE(ok) << c.interval << " " << c.number;
        EXPECT_NEAR(got, c.expected, 1e-9) << c.interval << " " << c.number << " " << Text(got);
    }

    bool ok = true;
    DateAdd("k", 1, jan1, ok);
    EXPECT_FALSE(ok) << "unknown interval";
    ok = true;
    DateAdd("yyyy", 1, DateSerial(9999, 6, 1), ok);
    EXPECT_FALSE(ok) << "past 9999";
    ok = true;
    DateAdd("d", -1, kMinDate, ok);
    EXPECT_FALSE(ok) << "before the year 100";
}

TEST(TextDate, DateDiffCountsBoundaries) {
    const double saturday = DateSerial(2000, 1, 1);
    const double sunday = DateSerial(2000, 1, 2);
    const struct {
        const char* interval;
        double d1, d2;
        int firstDay;
        double expected;
    } cases[] = {
        {"yyyy", DateSerial(2025, 12, 31), DateSerial(2026, 1, 1), 1, 1},
        {"yyyy", DateSerial(2026, 1, 1), DateSerial(2026, 12, 31), 1, 0},
        {"q", DateSerial(2026, 3, 31), DateSerial(2026, 4, 1), 1, 1},
        {"m", DateSerial(2026, 1, 31), DateSerial(2026, 3, 1), 1, 2},
        {"m", DateSerial(2026, 3, 1), DateSerial(2026, 1, 31), 1, -2},
        {"d", DateSerial(2026, 1, 1) + TimeSerial(23, 0, 0),
         DateSerial(2026, 1, 2) + TimeSerial(1, 0, 0), 1, 1},
        {"y", DateSerial(2026, 1, 1), DateSerial(2027, 1, 1), 1, 365},
        {"w", saturday, saturday + 13, 1, 1},
        {"w", saturday, saturday + 14, 1, 2},
        {"w", saturday, saturday - 13, 1, -1},
        {"ww", saturday, sunday, 1, 1},
        {"ww", saturday, sunday, 2, 0},
        {"ww", saturday, sunday + 1, 2, 1},
        {"ww", sunday, saturday, 1, -1},
        {"h", TimeSerial(1, 59, 0), TimeSerial(2, 1, 0), 1, 1},
        {"h", -1.25, 0.25, 1, 24},  // 12/29/1899 06:00 to 12/30/1899 06:00
        {"n", TimeSerial(1, 0, 59), TimeSerial(1, 1, 0), 1, 1},
        {"s", 0, 1, 1, 86400},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(DateDiff(c.interval, c.d1, c.d2, c.firstDay, ok), c.expected)
            << c.interval << " " << Text(c.d1) << " .. " << Text(c.d2);
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    DateDiff("x", 0, 1, 1, ok);
    EXPECT_FALSE(ok);
}

TEST(TextDate, DatePart) {
    const double evening = Evening();
    const struct {
        const char* interval;
        double date;
        int firstDay, firstWeek, expected;
    } cases[] = {
        {"yyyy", evening, 1, 1, 2026},
        {"q", evening, 1, 1, 4},
        {"m", evening, 1, 1, 12},
        {"y", DateSerial(2024, 12, 31), 1, 1, 366},
        {"d", evening, 1, 1, 20},
        {"w", evening, 1, 1, 1},
        {"w", evening, 2, 1, 7},
        {"h", evening, 1, 1, 22},
        {"n", evening, 1, 1, 13},
        {"s", evening, 1, 1, 38},
        {"ww", DateSerial(2021, 1, 1), 1, 1, 1},
        {"ww", DateSerial(2021, 1, 3), 1, 1, 2},
        {"ww", DateSerial(2021, 1, 1), 1, 2, 53},  // a Friday: still in the last week of 2020
        {"ww", DateSerial(2021, 1, 3), 1, 2, 1},
        {"ww", DateSerial(2021, 1, 1), 1, 3, 52},
        {"ww", DateSerial(2020, 1, 1), 1, 2, 1},
        {"ww", DateSerial(2026, 12, 31), 1, 1, 53},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(DatePart(c.interval, c.date, c.firstDay, ok, c.firstWeek), c.expected)
            << c.interval << " " << Text(c.date) << " week rule " << c.firstWeek;
        EXPECT_TRUE(ok);
    }
    bool ok = true;
    DatePart("", evening, 1, ok);
    EXPECT_FALSE(ok);
}

}  // namespace

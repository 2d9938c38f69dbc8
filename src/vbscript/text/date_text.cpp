/*
 * Builds Date serials from calendar or clock parts, takes them apart again, and writes them as
 * text in one fixed English style. Reading goes through SplitSerial, which turns the double into a
 * whole day and a second of the day; the Append helpers and decoders then work on those integers
 * only. Building runs the other way, normalising out-of-range parts with integer arithmetic before
 * making a double. The only shared state is the two constant name tables.
 */
#include "vbscript/text/date_text.h"

#include <charconv>

#include "vbscript/text/calendar.h"

namespace vbs::text {
namespace {

using namespace detail;

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char* kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// Zeros go straight into `out` ahead of the digits, so 5 with minDigits 2 gives "05"; a longer
// number is never cut. The 24-byte buffer holds any 64-bit value, sign included.
void AppendNumber(std::string& out, std::int64_t v, int minDigits = 1) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    for (auto length = result.ptr - buffer; length < minDigits; ++length) out.push_back('0');
    out.append(buffer, result.ptr);
}

// "12/20/2026"
void AppendShortDate(std::string& out, std::int64_t day) {
    std::int64_t year;
    int month, dayOfMonth;
    CivilFromDays(day, year, month, dayOfMonth);
    AppendNumber(out, month);
    out.push_back('/');
    AppendNumber(out, dayOfMonth);
    out.push_back('/');
    AppendNumber(out, year);
}

// "Sunday, December 20, 2026"
void AppendLongDate(std::string& out, std::int64_t day) {
    std::int64_t year;
    int month, dayOfMonth;
    CivilFromDays(day, year, month, dayOfMonth);
    out.append(kWeekdayNames[WeekdayOfDay(day, 1) - 1]);
    out.append(", ");
    out.append(kMonthNames[month - 1]);
    out.push_back(' ');
    AppendNumber(out, dayOfMonth);
    out.append(", ");
    AppendNumber(out, year);
}

// "10:13:38 PM"
void AppendLongTime(std::string& out, int second) {
    const int hour = second / 3600;
    // Hours 0 and 12 both leave remainder 0 and must show as 12. Second 80018 is hour 22, written
    // as 10 with PM.
    AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12);
    out.push_back(':');
    AppendNumber(out, second / 60 % 60, 2);
    out.push_back(':');
    AppendNumber(out, second % 60, 2);
    out.append(hour < 12 ? " AM" : " PM");
}

// "22:13"
void AppendShortTime(std::string& out, int second) {
    AppendNumber(out, second / 3600, 2);
    out.push_back(':');
    AppendNumber(out, second / 60 % 60, 2);
}

}  // namespace

double DateSerial(int year, int month, int day) {
    // The two-digit window applies to the year as passed, before months carry: (99, 13, 1) becomes
    // 1999 and then January 2000.
    std::int64_t y = year;
    if (y >= 0 && y <= 29) y += 2000;
    else if (y >= 30 && y <= 99) y += 1900;
    // Months are counted from zero across years, so one floor division settles any carry. For
    // (2026, 0, 1) the count is 24311, giving year 2025 and remainder 11, December. Truncating
    // division would give a negative remainder for negative counts.
    const std::int64_t months = y * 12 + (static_cast<std::int64_t>(month) - 1);
    const std::int64_t firstOfMonth =
        DaysFromCivil(FloorDiv(months, 12), static_cast<int>(FloorMod(months, 12)) + 1, 1);
    // The day is added as an offset from the 1st, so March with day 0 lands on the last day of
    // February.
    return static_cast<double>(firstOfMonth + (static_cast<std::int64_t>(day) - 1));
}

double TimeSerial(int hour, int minute, int second) {
    // Widened before multiplying, since an int overflows beyond 596523 hours. Parts may offset
    // each other: (1, -30, 0) is 1800 seconds.
    return SerialFromLinearSeconds(static_cast<std::int64_t>(hour) * 3600 +
                                   static_cast<std::int64_t>(minute) * 60 + second);
}

void DecodeDate(double date, int& year, int& month, int& day) {
    std::int64_t y;
    CivilFromDays(SplitSerial(date).day, y, month, day);
    year = static_cast<int>(y);
}

void DecodeTime(double date, int& hour, int& minute, int& second) {
    const int s = SplitSerial(date).second;
    hour = s / 3600;
    minute = s / 60 % 60;
    second = s % 60;
}

int Weekday(double date, int firstDayOfWeek) {
    return WeekdayOfDay(SplitSerial(date).day, firstDayOfWeek);
}

std::string MonthName(int month, bool abbreviate) {
    if (month < 1 || month > 12) return {};
    std::string name = kMonthNames[month - 1];
    if (abbreviate) name.resize(3);
    return name;
}

std::string WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek) {
    if (weekday < 1 || weekday > 7) return {};
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) firstDayOfWeek = 1;
    // Both numbers are 1-based, hence the two subtractions. Day 7 with Monday first gives (6 + 1)
    // % 7 = 0, Sunday.
    std::string name = kWeekdayNames[(weekday - 1 + firstDayOfWeek - 1) % 7];
    if (abbreviate) name.resize(3);
    return name;
}

void AppendDate(std::string& out, double date) {
    const DayAndSecond t = SplitSerial(date);
    if (t.day != 0) AppendShortDate(out, t.day);
    // Midnight is left out only when a date was written; serial 0 still gets its time, so the text
    // is never empty.
    if (t.day != 0 && t.second == 0) return;
    if (t.day != 0) out.push_back(' ');
    AppendLongTime(out, t.second);
}

std::string FormatDateTime(double date, int namedFormat) {
    const DayAndSecond t = SplitSerial(date);
    std::string out;
    switch (namedFormat) {
        case kGeneralDate: AppendDate(out, date); break;
        case kLongDate: AppendLongDate(out, t.day); break;
        // Unlike the general format, day 0 is written out here, as "12/30/1899".
        case kShortDate: AppendShortDate(out, t.day); break;
        case kLongTime: AppendLongTime(out, t.second); break;
        case kShortTime: AppendShortTime(out, t.second); break;
        default: break;
    }
    return out;
}

}  // namespace vbs::text

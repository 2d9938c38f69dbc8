/*
 * Converts between script date serials, day numbers, calendar dates and weekdays. SplitSerial
 * takes a serial apart and CivilFromDays turns its day into year, month and day; DaysFromCivil and
 * JoinSerial go the other way. The functions share no state and do not check a month or day they
 * are given, so callers must pass valid ones.
 */
#include "vbscript/text/calendar.h"

#include <cmath>

namespace vbs::text::detail {
namespace {

// Day number of 1899-12-30 in the count of days from 1970-01-01 below.
constexpr std::int64_t kEpochOffset = -25569;

}  // namespace

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(std::int64_t year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from civil and back after H. Hinnant's public-domain algorithms, in
// eras of 400 years counted from March 1.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the very end, so no later month shifts with it.
    year -= month <= 2;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 - kEpochOffset;
}

void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
    days += kEpochOffset + 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // The quotients take out the leap days before the division by 365; the last one keeps day
    // 146096, the era's final day, in year 399 rather than 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

DayAndSecond SplitSerial(double serial) {
    // Scripts only hold dates of the years 100..9999; anything far outside
    // is clamped so that no conversion below can overflow.
    constexpr double kLimit = 1e11;
    // NaN fails both comparisons below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(serial)) serial = 0;
    if (serial > kLimit) serial = kLimit;
    if (serial < -kLimit) serial = -kLimit;
    const double whole = std::trunc(serial);
    const double fraction = std::fabs(serial - whole);
    DayAndSecond t{static_cast<std::int64_t>(whole),
                   static_cast<int>(std::llround(fraction * kSecondsPerDay))};
    if (t.second >= kSecondsPerDay) {
        t.second -= kSecondsPerDay;
        ++t.day;
    }
    return t;
}

double JoinSerial(std::int64_t day, double second) {
    const double fraction = second / kSecondsPerDay;
    // Before day 0 the fraction is subtracted: day -1 at second 21600 gives -1.25, which
    // SplitSerial reads back as the same pair.
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

double SerialFromLinearSeconds(std::int64_t seconds) {
    return JoinSerial(FloorDiv(seconds, kSecondsPerDay),
                      static_cast<double>(FloorMod(seconds, kSecondsPerDay)));
}

int WeekdayOfDay(std::int64_t day, int firstDayOfWeek) {
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7) firstDayOfWeek = 1;
    // Day 0, 1899-12-30, was a Saturday.
    return static_cast<int>(FloorMod(day + 7 - firstDayOfWeek, 7)) + 1;
}

}  // namespace vbs::text::detail

#pragma once
// The calendar under VBScript's dates: the proleptic Gregorian calendar,
// days counted from 1899-12-30 (day 0), and the OLE rule for the time of day
// of dates before day 0 (the fraction counts forward from midnight even when
// the value is negative, so -1.25 is day -1 at 06:00).
//
// Two scales meet here. The serial is the script's Date value. The linear
// time is day + fraction of day, continuous across day 0, on which
// arithmetic in days and seconds works.

#include <cstdint>

namespace vbs::text::detail {

inline constexpr int kSecondsPerDay = 86400;

bool IsLeapYear(std::int64_t year);
int DaysInMonth(std::int64_t year, int month);

// Day number of a calendar date (month 1..12, day 1..31) and back.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);

// A serial split into its calendar day and the second of that day, rounded
// to the nearest second (23:59:59.6 becomes midnight of the next day).
// Serials beyond +-1e11 days (and NaN, as 0) are clamped first.
struct DayAndSecond {
    std::int64_t day;
    int second;  // 0 .. 86399
};
DayAndSecond SplitSerial(double serial);

// The serial of a day and a second of it (0 .. 86399, or fractions).
double JoinSerial(std::int64_t day, double second);

// The same instant in whole seconds on the linear scale.
inline std::int64_t LinearSeconds(const DayAndSecond& t) {
    return t.day * kSecondsPerDay + t.second;
}
double SerialFromLinearSeconds(std::int64_t seconds);

// Floor division and the matching non-negative remainder.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
inline std::int64_t FloorMod(std::int64_t a, std::int64_t b) { return a - FloorDiv(a, b) * b; }

// The weekday 1..7 of a day counted from firstDayOfWeek (1 = Sunday .. 7;
// 0 means Sunday).
int WeekdayOfDay(std::int64_t day, int firstDayOfWeek);

}  // namespace vbs::text::detail

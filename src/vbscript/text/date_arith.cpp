/*
 * Adds intervals to script dates, counts the interval steps between two dates and extracts single
 * parts of one. Each of the three entry points maps the interval text through IntervalOf and
 * splits its serials with SplitSerial, so all of them work on dates rounded to the whole second.
 * Month-based intervals go through the calendar date, hours and smaller ones through seconds.
 * Success is reported in ok; on failure the return value is 0.
 */
#include "vbscript/text/date_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vbscript/text/calendar.h"

namespace vbs::text {
namespace {

using namespace detail;

enum class Interval {
    kYear,
    kQuarter,
    kMonth,
    kDayOfYear,
    kDay,
    kWeekday,
    kWeek,
    kHour,
    kMinute,
    kSecond,
    kUnknown
};

Interval IntervalOf(std::string_view text) {
    char lower[4] = {};
    // The length test must come before the copy, because the buffer holds just the longest code,
    // "yyyy", with no terminator.
    if (text.empty() || text.size() > 4) return Interval::kUnknown;
    for (std::size_t i = 0; i < text.size(); ++i)
        lower[i] =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    const std::string_view t(lower, text.size());
    if (t == "yyyy") return Interval::kYear;
    if (t == "q") return Interval::kQuarter;
    if (t == "m") return Interval::kMonth;
    if (t == "y") return Interval::kDayOfYear;
    if (t == "d") return Interval::kDay;
    if (t == "w") return Interval::kWeekday;
    if (t == "ww") return Interval::kWeek;
    if (t == "h") return Interval::kHour;
    if (t == "n") return Interval::kMinute;
    if (t == "s") return Interval::kSecond;
    return Interval::kUnknown;
}

// A calendar view of a date for the month-based intervals.
struct Civil {
    std::int64_t year;
    int month;
    int day;
};

Civil CivilOf(std::int64_t day) {
    Civil c{};
    CivilFromDays(day, c.year, c.month, c.day);
    return c;
}

bool InDateRange(double serial) { return serial >= kMinDate && serial <= kMaxDate; }

// The first day of week 1 of `year` under VBScript's firstWeekOfYear rule.
std::int64_t FirstDayOfWeekOne(std::int64_t year, int firstDayOfWeek, int firstWeekOfYear) {
    const std::int64_t january1 = DaysFromCivil(year, 1, 1);
    const int weekday = WeekdayOfDay(january1, firstDayOfWeek);
    const std::int64_t weekStart = january1 - (weekday - 1);
    switch (firstWeekOfYear) {
        case 2:  // vbFirstFourDays: the week holding January 1 needs four days of the year
            // The week has 8 - weekday days in the new year, so 4 is the last value that leaves
            // four. With Monday first, Friday 1 January 2021 is weekday 5, so week 1 starts on 4
            // January.
            return weekday <= 4 ? weekStart : weekStart + 7;
        case 3:  // vbFirstFullWeek
            return weekday == 1 ? january1 : weekStart + 7;
        default:  // vbFirstJan1
            return weekStart;
    }
}

int WeekOfYear(std::int64_t day, int firstDayOfWeek, int firstWeekOfYear) {
    std::int64_t year = CivilOf(day).year;
    std::int64_t start = FirstDayOfWeekOne(year, firstDayOfWeek, firstWeekOfYear);
    // Days before week 1 carry on the numbering of the year before: under the same rule 1 January
    // 2021 is 368 days after 30 December 2019, which gives 368 / 7 + 1 = week 53.
    if (day < start) start = FirstDayOfWeekOne(year - 1, firstDayOfWeek, firstWeekOfYear);
    return static_cast<int>(FloorDiv(day - start, 7)) + 1;
}

}  // namespace

double DateAdd(std::string_view interval, double number, double date, bool& ok) {
    ok = false;
    const Interval kind = IntervalOf(interval);
    // The bound keeps the products below inside 64 bits: 1e10 weeks are about 6e15 seconds.
    // Infinity and NaN must be stopped before the integer cast.
    if (kind == Interval::kUnknown || !std::isfinite(number) || std::fabs(number) > 1e10) return 0;
    const auto count =
        static_cast<std::int64_t>(std::nearbyint(number));  // as CLng: halves to even
    const DayAndSecond t = SplitSerial(date);

    std::int64_t months = 0;
    std::int64_t seconds = 0;
    switch (kind) {
        case Interval::kYear: months = count * 12; break;
        case Interval::kQuarter: months = count * 3; break;
        case Interval::kMonth: months = count; break;
        case Interval::kDayOfYear:
        case Interval::kDay:
        case Interval::kWeekday: seconds = count * kSecondsPerDay; break;
        case Interval::kWeek: seconds = count * 7 * kSecondsPerDay; break;
        case Interval::kHour: seconds = count * 3600; break;
        case Interval::kMinute: seconds = count * 60; break;
        case Interval::kSecond: seconds = count; break;
        case Interval::kUnknown: break;
    }

    double result;
    if (months != 0) {
        const Civil c = CivilOf(t.day);
        // Months are counted from year 0, so a step carries over years in either direction: 31
        // January 2024 plus one month gives 24289, which is year 2024, month 2, and the day is cut
        // to 29.
        const std::int64_t total = c.year * 12 + (c.month - 1) + months;
        const std::int64_t year = FloorDiv(total, 12);
        if (year < 100 || year > 9999) return 0;
        const int month = static_cast<int>(FloorMod(total, 12)) + 1;
        const int day = std::min(c.day, DaysInMonth(year, month));
        result = JoinSerial(DaysFromCivil(year, month, day), t.second);
    } else {
        // Serials cannot simply be added below day 0: -1.75 (29 December 1899, 18:00) plus 12
        // hours is linear second 21600, serial 0.25, while -1.75 + 0.5 would name 06:00 on the
        // 29th.
        result = SerialFromLinearSeconds(LinearSeconds(t) + seconds);
    }
    ok = InDateRange(result);
    return ok ? result : 0;
}

// Apart from "w", the result counts boundaries crossed, not time elapsed: 31 December to 1 January
// is one year, one quarter and one month. It is zero or negative when d2 is the earlier date.
double DateDiff(std::string_view interval, double d1, double d2, int firstDayOfWeek, bool& ok) {
    ok = true;
    const DayAndSecond a = SplitSerial(d1);
    const DayAndSecond b = SplitSerial(d2);
    switch (IntervalOf(interval)) {
        case Interval::kYear: return static_cast<double>(CivilOf(b.day).year - CivilOf(a.day).year);
        case Interval::kQuarter: {
            const Civil ca = CivilOf(a.day), cb = CivilOf(b.day);
            // Whole quarters: the month's quarter is an integer division on purpose.
            const auto qa = ca.year * 4 + (ca.month - 1) / 3, qb = cb.year * 4 + (cb.month - 1) / 3;
            return static_cast<double>(qb - qa);
        }
        case Interval::kMonth: {
            const Civil ca = CivilOf(a.day), cb = CivilOf(b.day);
            return static_cast<double>((cb.year * 12 + cb.month) - (ca.year * 12 + ca.month));
        }
        case Interval::kDayOfYear:
        case Interval::kDay: return static_cast<double>(b.day - a.day);
        case Interval::kWeekday: {
            const auto weeks = (b.day - a.day) / 7;  // whole weeks, truncated towards zero
            return static_cast<double>(weeks);
        }
        case Interval::kWeek: {
            // Week numbers that step up on each firstDayOfWeek.
            const int first = firstDayOfWeek < 1 || firstDayOfWeek > 7 ? 1 : firstDayOfWeek;
            // With Sunday first, Saturday (day 0) and Sunday (day 1) give 0 and 1, so "ww" counts
            // one week where "w" counts none.
            return static_cast<double>(FloorDiv(b.day + 7 - first, 7) -
                                       FloorDiv(a.day + 7 - first, 7));
        }
        case Interval::kHour:
            // Plain division would put 23:30 on 29 December 1899 (second -1800) and 00:30 the next
            // day (second 1800) both in hour 0 and lose the boundary; the floor gives -1 and 0.
            return static_cast<double>(FloorDiv(LinearSeconds(b), 3600) -
                                       FloorDiv(LinearSeconds(a), 3600));
        case Interval::kMinute:
            return static_cast<double>(FloorDiv(LinearSeconds(b), 60) -
                                       FloorDiv(LinearSeconds(a), 60));
        case Interval::kSecond: return static_cast<double>(LinearSeconds(b) - LinearSeconds(a));
        case Interval::kUnknown: break;
    }
    ok = false;
    return 0;
}

int DatePart(std::string_view interval, double date, int firstDayOfWeek, bool& ok,
             int firstWeekOfYear) {
    ok = true;
    const DayAndSecond t = SplitSerial(date);
    const Civil c = CivilOf(t.day);
    switch (IntervalOf(interval)) {
        case Interval::kYear: return static_cast<int>(c.year);
        case Interval::kQuarter: return (c.month - 1) / 3 + 1;
        case Interval::kMonth: return c.month;
        case Interval::kDayOfYear: return static_cast<int>(t.day - DaysFromCivil(c.year, 1, 1)) + 1;
        case Interval::kDay: return c.day;
        case Interval::kWeekday: return WeekdayOfDay(t.day, firstDayOfWeek);
        case Interval::kWeek: return WeekOfYear(t.day, firstDayOfWeek, firstWeekOfYear);
        // The second counts forward from midnight for serials below 0 too, so the time parts need
        // no sign handling: 49530 gives 13, 45 and 30.
        case Interval::kHour: return t.second / 3600;
        case Interval::kMinute: return t.second / 60 % 60;
        case Interval::kSecond: return t.second % 60;
        case Interval::kUnknown: break;
    }
    ok = false;
    return 0;
}

}  // namespace vbs::text

#pragma once
// VBScript's dates: a Date is a double counting days since 1899-12-30, its
// fraction the time of day. Before that day the value is negative, but the
// fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00
// (the OLE Automation rule).
//
// Texts use one fixed style whatever the machine's locale: month/day/year,
// 12-hour clock with AM/PM, English month and weekday names.

#include <string>
#include <string_view>

namespace vbs::text {

// The range VBScript allows: 1 January 100 to 31 December 9999.
inline constexpr double kMinDate = -657434.0;
inline constexpr double kMaxDate = 2958465.99998843;

// The serial of a date. Months and days outside their ranges carry over
// (month 13 is January of the next year, day 0 the last day of the previous
// month, negative values count back); years 0..29 mean 2000..2029 and 30..99
// mean 1930..1999. The result may lie outside kMinDate..kMaxDate; the caller
// checks it.
double DateSerial(int year, int month, int day);

// The fraction of a day for a time; values outside their ranges carry over
// (TimeSerial(25, 0, 0) is 1 day and 1 hour, negative values count back).
double TimeSerial(int hour, int minute, int second);

// The calendar date and the clock time of a Date (the time rounded to the
// nearest second).
void DecodeDate(double date, int& year, int& month, int& day);
void DecodeTime(double date, int& hour, int& minute, int& second);

// The day of the week, 1..7, counted from `firstDayOfWeek` (1 = Sunday ...
// 7 = Saturday; 0, the system setting, is Sunday in our fixed style). The
// caller rejects values outside 0..7.
int Weekday(double date, int firstDayOfWeek = 1);

// "January" / "Jan" for 1; "" for a month outside 1..12.
std::string MonthName(int month, bool abbreviate = false);

// The name of weekday 1..7 counted from `firstDayOfWeek` ("Sunday" / "Sun"
// for 1 with Sunday first, "Monday" with Monday first; 0 is Sunday); "" for
// a day outside 1..7.
std::string WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = 1);

// Appends CStr of a Date: "12/20/2026 10:13:38 PM" (no leading zeros, the
// year as it is: "1/1/100"); only the date when the time is midnight
// ("12/20/2026"), only the time when the date part is 0 ("10:13:38 PM",
// "12:00:00 AM" for 0).
void AppendDate(std::string& out, double date);

// FormatDateTime's named formats.
inline constexpr int kGeneralDate = 0;  // as AppendDate
inline constexpr int kLongDate = 1;     // "Sunday, December 20, 2026"
inline constexpr int kShortDate = 2;    // "12/20/2026"
inline constexpr int kLongTime = 3;     // "10:13:38 PM"
inline constexpr int kShortTime = 4;    // "22:13"

// FormatDateTime(date, namedFormat); a format outside 0..4 gives "" (the
// caller raises "Invalid procedure call or argument").
std::string FormatDateTime(double date, int namedFormat = kGeneralDate);

// CDate / IsDate / DateValue / TimeValue of a text. Accepted, case-insensitive,
// with blanks around and between the parts:
//   dates  "12/20/2026", "12-20-2026", "12.20.2026" (month first; when the
//          month would be above 12 and the day is not, the two are swapped:
//          "20/12/2026"), "2026-12-20", "2026/12/20" (a four-digit year
//          first), "December 20, 2026", "Dec 20 2026", "20 December 2026",
//          "20-Dec-2026", "December 2026" (the 1st), optionally led by a
//          weekday name ("Sunday, December 20, 2026"); month names in full or
//          by their first three letters ("Sept" too). Two-digit years as
//          DateSerial. A date without year ("12/20", "Dec 20") takes
//          `defaultYear`, and is not a date when that is 0.
//   times  "22:13", "22:13:38", "10:13 PM", "10:13:38 pm", "10 PM", "10PM",
//          "10:13:38.25" (fractions of a second are ignored); AM/PM also as
//          "A"/"P".
//   a date followed by a time, or a time followed by a date; a time alone
//   gives a value without date part.
// A plain number is not a date (CDate converts numbers itself). Returns false
// (and leaves `out` unchanged) for anything else, an impossible date such as
// "2/30/2026", or a year outside 100..9999.
bool ParseDate(std::string_view s, double& out, int defaultYear = 0);

// DateAdd(interval, number, date) with the intervals "yyyy" (year), "q"
// (quarter), "m" (month), "y" (day of year), "d" (day), "w" (weekday, which
// VBScript adds as days), "ww" (week), "h" (hour), "n" (minute), "s"
// (second), case-insensitive. `number` is rounded to a whole count as CLng
// does (halves to even). Adding years, quarters or months keeps the day,
// capped to the length of the target month (DateAdd("m", 1, #1/31/2026#) is
// 2/28/2026), and the time of day. `ok` is false for an unknown interval or
// a result outside the Date range.
double DateAdd(std::string_view interval, double number, double date, bool& ok);

// DateDiff(interval, d1, d2, firstDayOfWeek): the number of interval
// boundaries crossed from d1 to d2, negative when d2 is earlier (DateDiff("d")
// counts midnights, DateDiff("h") full hours of the clock, "yyyy" new years).
// "w" counts whole weeks of seven days, "ww" the firstDayOfWeek days crossed
// (0 means Sunday). `ok` is false for an unknown interval.
double DateDiff(std::string_view interval, double d1, double d2, int firstDayOfWeek, bool& ok);

// DatePart(interval, date, firstDayOfWeek, firstWeekOfYear): year, quarter
// 1..4, month, day of year, day, weekday 1..7, week of year, hour, minute or
// second. Week 1 is the week holding January 1 (firstWeekOfYear 0 or 1), the
// first week with at least four days of the year (2), or the first full week
// (3); days before week 1 belong to the last week of the previous year. `ok`
// is false for an unknown interval.
int DatePart(std::string_view interval, double date, int firstDayOfWeek, bool& ok,
             int firstWeekOfYear = 1);

}  // namespace vbs::text

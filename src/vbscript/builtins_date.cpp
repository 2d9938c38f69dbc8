// The date and time functions. The clock is the machine's local time; texts use the
// one fixed style of the conversions (month/day/year, English names).

#include <chrono>
#include <cmath>
#include <ctime>

#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/text/date_text.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

// The local time now as a serial, to the second, and the seconds since midnight.
double LocalNow(double* secondsToday = nullptr) {
    // The clock is read once, and both the serial and the milliseconds come from that reading, so
    // they cannot fall on different sides of a second or of midnight.
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    double serial = text::DateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
                    text::TimeSerial(tm.tm_hour, tm.tm_min, tm.tm_sec);
    // Only Timer asks for this. At 13:30:15.250 the result is 46800 + 1800 + 15 + 0.25 = 48615.25.
    if (secondsToday) {
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000;
        *secondsToday =
            tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + static_cast<double>(ms) / 1000.0;
    }
    return serial;
}

Value Now(Vm& vm, Value*, int) {
    // The result depends on the clock, so another run may differ. Each of the four clock functions
    // here sets this flag before reading the time.
    vm.unrepeatable = true;
    return Value::Date(LocalNow());
}
Value Today(Vm& vm, Value*, int) {
    vm.unrepeatable = true;
    // The whole part of a serial is the day and the fraction is the time, so floor leaves today at
    // midnight. TimeNow keeps the other part.
    return Value::Date(std::floor(LocalNow()));
}
Value TimeNow(Vm& vm, Value*, int) {
    vm.unrepeatable = true;
    double serial = LocalNow();
    return Value::Date(serial - std::floor(serial));
}
Value Timer(Vm& vm, Value*, int) {
    vm.unrepeatable = true;
    double seconds = 0;
    LocalNow(&seconds);
    // A Single has 24 significant bits, so from 65536 seconds on, in the evening, the value moves
    // in steps of 1/128 second.
    return Value::Single(static_cast<float>(seconds));
}

enum class Part { Year, Month, Day, Hour, Minute, Second };

// One instance per Part. Each decodes the whole date and time and returns the one field that P
// selects. Null is answered before ScriptDate, which would throw on it.
template <Part P>
Value DatePiece(Vm&, Value* a, int) {
    if (a[0].IsNull()) return Value::Null();
    double d = ScriptDate(a[0]);
    int y, m, day, h, min, s;
    text::DecodeDate(d, y, m, day);
    text::DecodeTime(d, h, min, s);
    switch (P) {
        case Part::Year: return Value::Integer(y);
        case Part::Month: return Value::Integer(m);
        case Part::Day: return Value::Integer(day);
        case Part::Hour: return Value::Integer(h);
        case Part::Minute: return Value::Integer(min);
        case Part::Second: return Value::Integer(s);
    }
    // None of the six parts gets here; it gives the function a return after the switch.
    return Value();
}

// The optional first day of the week, 1 when omitted. 0 is accepted too and passed on unchanged,
// so the text functions receive a number from 0 to 7.
int FirstDay(const Value* a, int n, int i) {
    if (!Given(a, n, i)) return 1;
    int d = ToLong(a[i]);
    if (d < 0 || d > 7) Throw(kInvalidCall);
    return d;
}

// The first day is checked before the date: a Null first day is an error, a Null
// date gives Null.
Value Weekday(Vm&, Value* a, int n) {
    int first = FirstDay(a, n, 1);
    if (a[0].IsNull()) return Value::Null();
    return Value::Integer(text::Weekday(ScriptDate(a[0]), first));
}

Value MonthName(Vm&, Value* a, int n) {
    int m = ToLong(a[0]);
    if (m < 1 || m > 12) Throw(kInvalidCall);
    bool abbreviate = Given(a, n, 1) && ToBool(a[1]);
    return Value::String(text::MonthName(m, abbreviate));
}

Value WeekdayName(Vm&, Value* a, int n) {
    int d = ToLong(a[0]);
    if (d < 1 || d > 7) Throw(kInvalidCall);
    bool abbreviate = Given(a, n, 1) && ToBool(a[1]);
    return Value::String(text::WeekdayName(d, abbreviate, FirstDay(a, n, 2)));
}

// Holds a computed serial to the same range as DateOf, but reports a value outside it as an
// invalid call, not as Overflow. A NaN fails the comparisons and is refused too.
Value CheckedDate(double serial) {
    if (!(serial >= text::kMinDate && serial <= text::kMaxDate)) Throw(kInvalidCall);
    return Value::Date(serial);
}

// DateSerial and TimeSerial raise "Invalid use of Null" for a Null part.
Value DateSerial(Vm&, Value* a, int) {
    // The three parts pass through ToInteger, so they are held to the Integer range before the
    // date is put together; the finished serial is then checked on its own.
    return CheckedDate(text::DateSerial(ToInteger(a[0]), ToInteger(a[1]), ToInteger(a[2])));
}

Value TimeSerial(Vm&, Value* a, int) {
    return CheckedDate(text::TimeSerial(ToInteger(a[0]), ToInteger(a[1]), ToInteger(a[2])));
}

Value TimeValue(Vm&, Value* a, int) {
    if (a[0].IsNull()) return Value::Null();
    double d = ScriptDate(a[0]);
    return Value::Date(d - std::floor(d));
}

// A Null interval or number is an error, a Null date gives Null.
Value DateAdd(Vm&, Value* a, int) {
    // Tested before the date, so DateAdd(Null, 1, Null) is an error and not Null.
    if (a[0].IsNull() || a[1].IsNull()) Throw(kInvalidUseOfNull);
    if (a[2].IsNull()) return Value::Null();
    // text::DateAdd reports failure through `ok`, and its number is used only once that has been
    // tested. DateDiff and DatePart follow the same pattern.
    bool ok = false;
    double r = text::DateAdd(ToText(a[0]), ToDouble(a[1]), ScriptDate(a[2]), ok);
    if (!ok) Throw(kInvalidCall);
    return Value::Date(r);
}

Value DateDiff(Vm&, Value* a, int n) {
    // A Null date is answered before the interval or the first day is read, so errors in those do
    // not show.
    if (a[1].IsNull() || a[2].IsNull()) return Value::Null();
    bool ok = false;
    double r =
        text::DateDiff(ToText(a[0]), ScriptDate(a[1]), ScriptDate(a[2]), FirstDay(a, n, 3), ok);
    if (!ok) Throw(kInvalidCall);
    // The test must precede the cast. A difference in seconds leaves the Long range after about 68
    // years and is then returned as a Double.
    if (r >= -2147483648.0 && r <= 2147483647.0) return Value::Long(static_cast<std::int64_t>(r));
    return Value::Double(r);
}

Value DatePart(Vm&, Value* a, int n) {
    if (a[1].IsNull()) return Value::Null();
    int firstWeek = Given(a, n, 3) ? ToLong(a[3]) : 1;
    if (firstWeek < 0 || firstWeek > 3) Throw(kInvalidCall);
    bool ok = false;
    // The script gives the first day and then the first week, but text::DatePart takes the first
    // week last, after `ok`.
    int r = text::DatePart(ToText(a[0]), ScriptDate(a[1]), FirstDay(a, n, 2), ok, firstWeek);
    if (!ok) Throw(kInvalidCall);
    return Value::Integer(r);
}

Value FormatDateTime(Vm&, Value* a, int n) {
    // Unlike Year or Weekday, this does not pass Null through: it raises Type mismatch.
    if (a[0].IsNull()) Throw(kTypeMismatch);
    int format = Given(a, n, 1) ? ToLong(a[1]) : text::kGeneralDate;
    if (format < 0 || format > 4) Throw(kInvalidCall);
    return Value::String(text::FormatDateTime(ScriptDate(a[0]), format));
}

}  // namespace

// Used when the conversions parse a date text, in DateOf and IsDate. It takes no Vm and so leaves
// `unrepeatable` as it is.
int CurrentYear() {
    int year, month, day;
    text::DecodeDate(LocalNow(), year, month, day);
    return year;
}

// The six field functions from "year" to "second" share DatePiece. The required counts matter:
// DateSerial, TimeSerial and DateAdd read a[2] without asking Given.
void AddDateBuiltins(std::vector<Builtin>& out) {
    out.insert(out.end(), {
                              {"now", 0, 0, Now},
                              {"date", 0, 0, Today},
                              {"time", 0, 0, TimeNow},
                              {"timer", 0, 0, Timer},
                              {"year", 1, 1, DatePiece<Part::Year>},
                              {"month", 1, 1, DatePiece<Part::Month>},
                              {"day", 1, 1, DatePiece<Part::Day>},
                              {"hour", 1, 1, DatePiece<Part::Hour>},
                              {"minute", 1, 1, DatePiece<Part::Minute>},
                              {"second", 1, 1, DatePiece<Part::Second>},
                              {"weekday", 1, 2, Weekday},
                              {"monthname", 1, 2, MonthName},
                              {"weekdayname", 1, 3, WeekdayName},
                              {"dateserial", 3, 3, DateSerial},
                              {"timeserial", 3, 3, TimeSerial},
                              {"timevalue", 1, 1, TimeValue},
                              {"dateadd", 3, 3, DateAdd},
                              {"datediff", 3, 5, DateDiff},
                              {"datepart", 2, 4, DatePart},
                              {"formatdatetime", 1, 2, FormatDateTime},
                          });
}

}  // namespace vbs

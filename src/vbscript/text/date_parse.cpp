/*
 * Reads a date, a time or both from free text and returns the serial. Tokenize cuts the text into
 * numbers, words and marks; ParseDate then offers each position to ReadTime until one is accepted,
 * and hands the tokens before or after that time to ReadDate. JoinSerial puts the two results
 * together. A text that does not fit is refused with false, and the caller's output value is then
 * left untouched.
 */
#include "vbscript/text/date_text.h"

#include <array>
#include <cstdint>

#include "vbscript/text/calendar.h"

namespace vbs::text {
namespace {

using namespace detail;

// A text is read as a short list of tokens: numbers, words and the
// punctuation between them; blanks only separate.
struct Token {
    enum Kind { kNumber, kWord, kMark } kind;
    // A view into the text given to ParseDate, so tokens must not outlive that text.
    std::string_view text;
    int value = 0;  // a number's value (capped; longer numbers are never valid)
};

constexpr std::size_t kMaxTokens = 24;

struct Tokens {
    std::array<Token, kMaxTokens> items;
    std::size_t size = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Blanks leave no trace, and "10PM" and "10 PM" both become a number and a word. The result is
// false for a token beyond kMaxTokens and for any character outside ASCII letters, digits, blanks
// and the five marks.
bool Tokenize(std::string_view s, Tokens& tokens) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (tokens.size == kMaxTokens) return false;
        Token& t = tokens.items[tokens.size++];
        const std::size_t start = i;
        if (IsDigit(c)) {
            int value = 0;
            while (i < s.size() && IsDigit(s[i])) {
                // Growth stops at six digits, at most 999999, so a long run of digits cannot
                // overflow; later length checks use the text, not the value.
                if (value < 100000) value = value * 10 + (s[i] - '0');
                ++i;
            }
            t = {Token::kNumber, s.substr(start, i - start), value};
        } else if (IsLetter(c)) {
            while (i < s.size() && IsLetter(s[i])) ++i;
            t = {Token::kWord, s.substr(start, i - start)};
        } else if (c == '/' || c == '-' || c == '.' || c == ',' || c == ':') {
            t = {Token::kMark, s.substr(i++, 1)};
        } else {
            return false;
        }
    }
    return true;
}

// lowerName must already be in lower case, since only the word is folded.
bool WordIs(std::string_view word, std::string_view lowerName) {
    if (word.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Lower(word[i]) != lowerName[i]) return false;
    return true;
}

// 1..12 for a month name in full or by its first three letters ("Sept"
// too), otherwise 0.
int MonthOfWord(std::string_view word) {
    static constexpr std::string_view kNames[12] = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    for (int m = 0; m < 12; ++m)
        if (WordIs(word, kNames[m]) || WordIs(word, kNames[m].substr(0, 3))) return m + 1;
    return WordIs(word, "sept") ? 9 : 0;
}

bool IsWeekdayWord(std::string_view word) {
    static constexpr std::string_view kNames[7] = {"sunday",   "monday", "tuesday", "wednesday",
                                                   "thursday", "friday", "saturday"};
    for (std::string_view name : kNames)
        if (WordIs(word, name) || WordIs(word, name.substr(0, 3))) return true;
    return false;
}

// 0 for AM, 12 for PM, -1 for any other word.
int MeridiemOfWord(std::string_view word) {
    if (WordIs(word, "am") || WordIs(word, "a")) return 0;
    if (WordIs(word, "pm") || WordIs(word, "p")) return 12;
    return -1;
}

bool IsMark(const Token& t, char c) { return t.kind == Token::kMark && t.text[0] == c; }

// The time at tokens[first...]: "h:mm[:ss[.fff]] [AM|PM]" or "h AM|PM". On
// success `end` is the token after it and `second` the second of the day.
bool ReadTime(const Tokens& tokens, std::size_t first, std::size_t& end, int& second) {
    const auto& items = tokens.items;
    const std::size_t n = tokens.size;
    auto isNumber = [&](std::size_t i) { return i < n && items[i].kind == Token::kNumber; };
    auto isMark = [&](std::size_t i, char c) { return i < n && IsMark(items[i], c); };
    if (!isNumber(first)) return false;
    std::size_t i = first;
    int parts[3] = {items[i].value, 0, 0};
    int count = 1;
    ++i;
    // A colon is taken only with a number after it, so the last colon of "10:13:" is left over and
    // makes ReadDate refuse the text.
    while (count < 3 && isMark(i, ':') && isNumber(i + 1)) {
        parts[count++] = items[i + 1].value;
        i += 2;
    }
    // The digits are dropped, not rounded, but must be consumed here or they would be read as part
    // of the date.
    if (count == 3 && isMark(i, '.') && isNumber(i + 1)) i += 2;  // fractions of a second
    int meridiem = -1;
    if (i < n && items[i].kind == Token::kWord) {
        // A word other than AM or PM is left in place, since it may begin the date, as in "10:13
        // December 20".
        meridiem = MeridiemOfWord(items[i].text);
        if (meridiem >= 0) ++i;
    }
    if (count == 1 && meridiem < 0) return false;  // a lone number is no time
    int hour = parts[0];
    if (meridiem >= 0) {
        if (hour > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12 and 10 PM becomes 22.
        hour = hour % 12 + meridiem;
    }
    if (hour > 23 || parts[1] > 59 || parts[2] > 59) return false;
    // The numbers sit two tokens apart with the colons between them; one of more than two digits,
    // such as "010", is refused.
    for (int k = 0; k < count; ++k)
        if (items[first + 2 * static_cast<std::size_t>(k)].text.size() > 2) return false;
    end = i;
    second = hour * 3600 + parts[1] * 60 + parts[2];
    return true;
}

// A number written as a year: more than two digits, or more than 31.
bool LooksLikeYear(const Token& t) { return t.text.size() > 2 || t.value > 31; }

int FullYear(const Token& t) {
    // Three or more digits stand as written, so "0026" is year 26, which ReadDate refuses. Two
    // digits split at 30: 29 is 2029 and 30 is 1930.
    if (t.text.size() > 2) return t.value;
    return t.value < 30 ? 2000 + t.value : 1900 + t.value;
}

// The date of tokens[first, last): numbers and month names with "/", "-",
// ".", "," between them, optionally led by a weekday.
bool ReadDate(const Tokens& tokens, std::size_t first, std::size_t last, int defaultYear,
              std::int64_t& day) {
    const Token* numbers[3];
    int numberCount = 0;
    int month = 0;
    int monthPosition = -1;  // how many numbers came before the month name
    bool expectItem = true;
    for (std::size_t i = first; i < last; ++i) {
        const Token& t = tokens.items[i];
        if (t.kind == Token::kMark) {
            // A mark needs an item before it, so leading and doubled marks fail. Items may also
            // follow each other with no mark, as in "20 December 2026".
            if (expectItem || IsMark(t, ':')) return false;
            expectItem = true;
            continue;
        }
        if (t.kind == Token::kNumber) {
            if (numberCount == 3 || t.text.size() > 4) return false;
            numbers[numberCount++] = &t;
        } else if (i == first && IsWeekdayWord(t.text)) {
            // a leading weekday name is allowed and ignored
        } else {
            const int m = MonthOfWord(t.text);
            // Refuses an unknown word, a second month name and a weekday name that is not in first
            // place.
            if (m == 0 || month != 0) return false;
            month = m;
            monthPosition = numberCount;
        }
        expectItem = false;
    }
    if (expectItem && first != last) return false;  // ends with a mark

    // These stand when the text leaves out the year or the day: "December 20" takes the default
    // year, "December 2026" the first of the month.
    int year = defaultYear;
    int dayOfMonth = 1;
    if (month != 0) {
        if (numberCount == 2 && monthPosition == 0) {  // December 20, 2026
            dayOfMonth = numbers[0]->value;
            year = FullYear(*numbers[1]);
        } else if (numberCount == 2 && monthPosition == 1) {
            if (LooksLikeYear(*numbers[0])) {  // 2026 December 20
                year = FullYear(*numbers[0]);
                dayOfMonth = numbers[1]->value;
            } else {  // 20 December 2026
                dayOfMonth = numbers[0]->value;
                year = FullYear(*numbers[1]);
            }
        } else if (numberCount == 1 && LooksLikeYear(*numbers[0])) {  // December 2026
            // "December 31" is a day of the default year, but "December 32" lands here as 1
            // December 1932.
            year = FullYear(*numbers[0]);
        } else if (numberCount == 1) {  // December 20, 20 December
            dayOfMonth = numbers[0]->value;
        } else {
            return false;
        }
    } else if (numberCount == 3) {
        if (LooksLikeYear(*numbers[0])) {  // 2026-12-20
            year = FullYear(*numbers[0]);
            month = numbers[1]->value;
            dayOfMonth = numbers[2]->value;
        } else {  // 12/20/2026
            month = numbers[0]->value;
            dayOfMonth = numbers[1]->value;
            year = FullYear(*numbers[2]);
        }
    } else if (numberCount == 2) {
        if (LooksLikeYear(*numbers[0])) {  // 2026-12
            year = FullYear(*numbers[0]);
            month = numbers[1]->value;
        } else if (LooksLikeYear(*numbers[1]) && numbers[0]->value <= 12) {  // 12/2026
            // "12/45" is December 1945, while "12/20" goes on to the next branch as month and day.
            month = numbers[0]->value;
            year = FullYear(*numbers[1]);
        } else {  // 12/20
            month = numbers[0]->value;
            dayOfMonth = numbers[1]->value;
        }
    } else {
        return false;
    }
    // The swap happens only when the month cannot be one, so 05/06/2026 stays 6 May; 13/13/2026 is
    // not swapped and fails below.
    if (month > 12 && dayOfMonth <= 12) std::swap(month, dayOfMonth);  // 20/12/2026
    // The month tests must come before DaysInMonth, which uses the month as a table index
    // unchecked.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || dayOfMonth < 1 ||
        dayOfMonth > DaysInMonth(year, month))
        return false;
    day = DaysFromCivil(year, month, dayOfMonth);
    return true;
}

}  // namespace

bool ParseDate(std::string_view s, double& out, int defaultYear) {
    Tokens tokens;
    if (!Tokenize(s, tokens) || tokens.size == 0) return false;

    // The time is the first run that reads as one; the date is what lies
    // entirely before or entirely after it.
    std::size_t timeFirst = tokens.size, timeEnd = tokens.size;
    int second = 0;
    bool hasTime = false;
    // In "12/20/2026 10:13 PM" the numbers 12, 20 and 2026 are each refused as lone numbers; the
    // run starting at token 5 is taken as 22:13, second 79980.
    for (std::size_t i = 0; i < tokens.size && !hasTime; ++i) {
        if (ReadTime(tokens, i, timeEnd, second)) {
            timeFirst = i;
            hasTime = true;
        }
    }
    std::size_t dateFirst = 0, dateLast = tokens.size;
    if (hasTime) {
        // A time with tokens on both sides is refused, as in "December 20 10:13 2026".
        if (timeFirst > 0 && timeEnd < tokens.size) return false;
        if (timeFirst > 0) {
            dateLast = timeFirst;
            // "December 20, 2026, 10:13 PM"
            if (IsMark(tokens.items[dateLast - 1], ',')) --dateLast;
        } else dateFirst = timeEnd;
    }
    if (dateFirst == dateLast) {
        if (!hasTime) return false;
        // A time alone is a fraction of day 0: "6:00" gives 21600 / 86400 = 0.25.
        out = static_cast<double>(second) / kSecondsPerDay;
        return true;
    }
    std::int64_t day = 0;
    if (!ReadDate(tokens, dateFirst, dateLast, defaultYear, day)) return false;
    // Without a time the second is still 0. JoinSerial, not a plain sum, keeps times right on
    // dates before day 0.
    out = JoinSerial(day, second);
    return true;
}

}  // namespace vbs::text

// The string functions. Strings are bytes: lengths, positions and cuts count bytes;
// case and text comparison follow Windows-1251.

#include <algorithm>
#include <cstring>

#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/search.h"
#include "vbscript/text/cp1251.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

std::string Text(const Value& v) { return ToText(v); }

// A count or position argument: a Long, "Invalid procedure call" below `min`.
std::int64_t Count(const Value& v, std::int64_t min) {
    if (v.IsNull()) Throw(kInvalidUseOfNull);
    std::int64_t n = ToLong(v);
    if (n < min) Throw(kInvalidCall);
    return n;
}

bool TextMode(const Value* a, int n, int i) {
    if (!Given(a, n, i)) return false;
    std::int32_t mode = ToLong(a[i]);
    if (mode < 0) Throw(kInvalidCall);
    return mode != 0;
}

// The compare argument of InStr, InStrRev and Replace: vbBinaryCompare or
// vbTextCompare, anything else is an invalid argument.
bool CompareMode(const Value* a, int n, int i) {
    if (!Given(a, n, i)) return false;
    std::int32_t mode = ToLong(a[i]);
    if (mode != 0 && mode != 1) Throw(kInvalidCall);
    return mode == 1;
}

void NotNull(const Value& v) {
    if (v.IsNull()) Throw(kInvalidUseOfNull);
}

Value Len(Vm&, Value* a, int) {
    if (a[0].IsNull()) return Value::Null();
    if (a[0].IsString()) return Value::Long(static_cast<std::int64_t>(a[0].StrView().size()));
    return Value::Long(static_cast<std::int64_t>(TextArg(a[0]).size()));
}

// A piece of an argument's text: the argument itself, shared, when the piece is all of
// a string.
Value Piece(const Value& arg, const TextArg& text, std::string_view piece) {
    if (piece.size() == text.size() && arg.Deref().IsString()) return arg.Deref();
    return Value::String(piece);
}

// Left, Right and Mid check their counts before the text: a Null count is an error, a
// Null text gives Null.
Value Left(Vm&, Value* a, int) {
    std::int64_t n = Count(a[1], 0);
    if (a[0].IsNull()) return Value::Null();
    TextArg s(a[0]);
    return Piece(a[0], s, s.View().substr(0, static_cast<std::size_t>(n)));
}

Value Right(Vm&, Value* a, int) {
    std::size_t n = static_cast<std::size_t>(Count(a[1], 0));
    if (a[0].IsNull()) return Value::Null();
    TextArg s(a[0]);
    if (n >= s.size()) return Piece(a[0], s, s.View());
    return Value::String(s.View().substr(s.size() - n));
}

Value Mid(Vm&, Value* a, int n) {
    if (Given(a, n, 2)) NotNull(a[2]);
    std::size_t start = static_cast<std::size_t>(Count(a[1], 1)) - 1;
    std::size_t length =
        Given(a, n, 2) ? static_cast<std::size_t>(Count(a[2], 0)) : std::string::npos;
    if (a[0].IsNull()) return Value::Null();
    TextArg s(a[0]);
    if (start >= s.size()) return Value::String("");
    return Piece(a[0], s, s.View().substr(start, length));
}

Value CaseOf(Value* a, bool upper) {
    if (a[0].IsNull()) return Value::Null();
    std::string s = Text(a[0]);
    if (upper) text::UpperCase(s);
    else text::LowerCase(s);
    return Value::String(s);
}
Value UCase(Vm&, Value* a, int) { return CaseOf(a, true); }
Value LCase(Vm&, Value* a, int) { return CaseOf(a, false); }

Value TrimSides(Value* a, bool left, bool right) {
    if (a[0].IsNull()) return Value::Null();
    TextArg text(a[0]);
    std::string_view s = text.View();
    std::size_t b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == ' ') ++b;
    if (right)
        while (e > b && s[e - 1] == ' ') --e;
    return Piece(a[0], text, s.substr(b, e - b));
}
Value Trim(Vm&, Value* a, int) { return TrimSides(a, true, true); }
Value LTrim(Vm&, Value* a, int) { return TrimSides(a, true, false); }
Value RTrim(Vm&, Value* a, int) { return TrimSides(a, false, true); }

// A length for Space and String, checked before any memory is taken.
std::int64_t Length(const Value& v) {
    std::int64_t n = Count(v, 0);
    if (static_cast<std::size_t>(n) > StrObj::kMaxSize) Throw(kOutOfStringSpace);
    return n;
}

// A text of `n` times `c`, made in its block at once and filled a megabyte at a time.
Value Repeated(std::int64_t n, char c) {
    if (n == 0) return Value::String("");
    std::size_t size = static_cast<std::size_t>(n);
    Value v = Value::AdoptString(StrObj::Allocate(size));
    char* out = v.Str()->Data();
    for (std::size_t at = 0; at < size; at += PollCounter::kPollBytes) {
        std::memset(out + at, c, std::min(PollCounter::kPollBytes, size - at));
        Poll();
    }
    return v;
}

Value Space(Vm&, Value* a, int) { return Repeated(Length(a[0]), ' '); }

// String(number, character): the character as a code or the first byte of a text.
Value StringOf(Vm&, Value* a, int) {
    if (a[0].IsNull() || a[1].IsNull()) return Value::Null();
    std::int64_t n = Length(a[0]);
    char c;
    if (a[1].IsString()) {
        std::string_view s = a[1].StrView();
        if (s.empty()) Throw(kInvalidCall);
        c = s[0];
    } else {
        std::int64_t code = ToLong(a[1]);
        c = static_cast<char>(code & 0xff);
    }
    return Repeated(n, c);
}

Value StrReverse(Vm&, Value* a, int) {
    if (a[0].IsNull()) Throw(kInvalidUseOfNull);
    std::string s = Text(a[0]);
    std::reverse(s.begin(), s.end());
    return Value::String(s);
}

// InStr([start, ]string1, string2[, compare])
Value InStr(Vm&, Value* a, int n) {
    int i = 0;
    std::int64_t start = 1;
    if (n >= 3) {
        start = Count(a[0], 1);
        i = 1;
    }
    bool text = CompareMode(a, n, i + 2);
    if (a[i].IsNull() || a[i + 1].IsNull()) return Value::Null();
    TextArg s(a[i]);
    TextArg what(a[i + 1]);
    if (static_cast<std::size_t>(start) > s.size()) return Value::Long(0);
    if (what.size() == 0) return Value::Long(start);
    std::size_t at = Search(s.View(), what.View(), text).Find(static_cast<std::size_t>(start - 1));
    return Value::Long(at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1);
}

// InStrRev(string1, string2[, start[, compare]])
// Unlike InStr, a Null text is an error here.
Value InStrRev(Vm&, Value* a, int n) {
    NotNull(a[0]);
    NotNull(a[1]);
    TextArg s(a[0]);
    TextArg what(a[1]);
    std::int64_t start = Given(a, n, 2) ? ToLong(a[2]) : -1;
    if (start == 0 || start < -1) Throw(kInvalidCall);
    bool text = CompareMode(a, n, 3);
    if (start == -1) start = static_cast<std::int64_t>(s.size());
    if (static_cast<std::size_t>(start) > s.size()) return Value::Long(0);
    if (what.size() == 0) return Value::Long(start);
    std::size_t at = Search(s.View(), what.View(), text).FindLast(static_cast<std::size_t>(start));
    return Value::Long(at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1);
}

// Replace(expression, find, replacewith[, start[, count[, compare]]]): the result
// starts at `start`.
Value Replace(Vm&, Value* a, int n) {
    if (n == 3 && a[0].IsString() && a[1].IsString() && a[2].IsString()) {
        // One character that a short text does not hold (a decimal comma in a number
        // written with a point): the text itself, shared. A long text goes the general
        // way, which answers an interrupt as it searches.
        const std::string_view s = a[0].StrView(), what = a[1].StrView();
        if (what.size() == 1 && s.size() < PollCounter::kPollBytes &&
            (s.empty() || !std::memchr(s.data(), what[0], s.size())))
            return a[0];
    }
    for (int i = 0; i < n; ++i) NotNull(a[i]);
    TextArg s(a[0]);
    TextArg what(a[1]);
    TextArg with(a[2]);
    std::int64_t start = Given(a, n, 3) ? Count(a[3], 1) : 1;
    std::int64_t count = Given(a, n, 4) ? ToLong(a[4]) : -1;
    if (count < -1) Throw(kInvalidCall);
    bool text = CompareMode(a, n, 5);
    if (static_cast<std::size_t>(start) > s.size()) return Value::String("");
    std::string_view rest = s.View().substr(static_cast<std::size_t>(start - 1));
    if (what.size() == 0 || count == 0) return Piece(a[0], s, rest);
    Search search(rest, what.View(), text);
    // Nothing to replace: the text as it is, shared when it is a string.
    const std::size_t first = search.Find(0);
    if (first == std::string_view::npos) return Piece(a[0], s, rest);
    // The result grows in a buffer charged to the module as it grows.
    Reservation held;
    std::string out;
    std::size_t pos = 0;
    bool searched = true;  // the first occurrence is known
    while (count != 0) {
        std::size_t at = searched ? first : search.Find(pos);
        searched = false;
        if (at == std::string_view::npos) break;
        std::size_t grown = out.size() + (at - pos) + with.size();
        if (grown > StrObj::kMaxSize) Throw(kOutOfStringSpace);
        if (grown > out.capacity()) {
            std::size_t room = std::max(grown, std::min(out.capacity() * 2, StrObj::kMaxSize));
            held.Hold(room);
            out.reserve(room);
        }
        out.append(rest.substr(pos, at - pos));
        out.append(with.View());
        pos = at + what.size();
        if (count > 0) --count;
    }
    if (out.size() + (rest.size() - pos) > StrObj::kMaxSize) Throw(kOutOfStringSpace);
    held.Hold(out.size() + (rest.size() - pos));
    out.append(rest.substr(pos));
    return Value::String(out);
}

Value StrComp(Vm&, Value* a, int n) {
    if (a[0].IsNull() || a[1].IsNull()) return Value::Null();
    TextArg x(a[0]), y(a[1]);
    bool text = TextMode(a, n, 2);
    // A megabyte at a time, polling in between: the first piece that differs decides,
    // then the lengths do.
    std::string_view xv = x.View(), yv = y.View();
    std::size_t common = std::min(xv.size(), yv.size());
    int c = 0;
    for (std::size_t at = 0; at < common && c == 0; at += PollCounter::kPollBytes) {
        std::size_t len = std::min(PollCounter::kPollBytes, common - at);
        std::string_view px = xv.substr(at, len), py = yv.substr(at, len);
        c = text ? text::CompareText(px, py) : px.compare(py);
        Poll();
    }
    if (c == 0) c = xv.size() < yv.size() ? -1 : xv.size() > yv.size() ? 1 : 0;
    return Value::Integer(c < 0 ? -1 : c > 0 ? 1 : 0);
}

Value Asc(Vm&, Value* a, int) {
    if (a[0].IsNull()) Throw(kInvalidUseOfNull);
    std::string s = Text(a[0]);
    if (s.empty()) Throw(kInvalidCall);
    return Value::Integer(static_cast<unsigned char>(s[0]));
}

Value AscW(Vm&, Value* a, int) {
    if (a[0].IsNull()) Throw(kInvalidUseOfNull);
    std::string s = Text(a[0]);
    if (s.empty()) Throw(kInvalidCall);
    char32_t u = text::ToUnicode(static_cast<unsigned char>(s[0]));
    return Value::Integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(u)));
}

Value Chr(Vm&, Value* a, int) {
    std::int32_t code = ToLong(a[0]);
    if (code < 0 || code > 255) Throw(kInvalidCall);
    char c = static_cast<char>(code);
    return Value::String(std::string_view(&c, 1));
}

Value ChrW(Vm&, Value* a, int) {
    std::int32_t code = ToLong(a[0]);
    if (code < -32768 || code > 65535) Throw(kInvalidCall);
    if (code < 0) code += 65536;
    int byte = text::FromUnicode(static_cast<char32_t>(code));
    char c = byte < 0 ? '?' : static_cast<char>(byte);
    return Value::String(std::string_view(&c, 1));
}

}  // namespace

void AddStringBuiltins(std::vector<Builtin>& out) {
    out.insert(out.end(), {
                              {"len", 1, 1, Len},           {"lenb", 1, 1, Len},
                              {"left", 2, 2, Left},         {"leftb", 2, 2, Left},
                              {"right", 2, 2, Right},       {"rightb", 2, 2, Right},
                              {"mid", 2, 3, Mid},           {"midb", 2, 3, Mid},
                              {"ucase", 1, 1, UCase},       {"lcase", 1, 1, LCase},
                              {"trim", 1, 1, Trim},         {"ltrim", 1, 1, LTrim},
                              {"rtrim", 1, 1, RTrim},       {"space", 1, 1, Space},
                              {"string", 2, 2, StringOf},   {"strreverse", 1, 1, StrReverse},
                              {"instr", 2, 4, InStr},       {"instrb", 2, 4, InStr},
                              {"instrrev", 2, 4, InStrRev}, {"replace", 3, 6, Replace},
                              {"strcomp", 2, 3, StrComp},   {"asc", 1, 1, Asc},
                              {"ascb", 1, 1, Asc},          {"ascw", 1, 1, AscW},
                              {"chr", 1, 1, Chr},           {"chrb", 1, 1, Chr},
                              {"chrw", 1, 1, ChrW},
                          });
}

}  // namespace vbs

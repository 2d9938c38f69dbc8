#include "vbscript/regexp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <vector>

#include "vbscript/arrays.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/text/cp1251.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

// ---- limits ----
// Steps of one search (PCRE2 counts them across all start positions of a call),
// backtracking depth, and the memory of its backtracking frames. A pattern that
// needs more raises "Out of stack space", as runaway recursion does.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 200'000;
constexpr std::uint32_t kHeapLimitKiB = 32 * 1024;
// The longest pattern compiled; longer ones are a syntax error.
constexpr std::size_t kMaxPattern = 1 << 16;
// What one search costs against the host hook's budget; one that reached a limit
// costs a whole interval, so the hook runs after it.
constexpr int kSearchCost = 256;

// ---- character tables ----
// PCRE2's C-locale tables with the case of Windows-1251 letters, so that IgnoreCase
// folds Cyrillic as UCase and LCase do. Classes (\w, \d, \s) stay ASCII, as in
// JScript. Made once and kept for the life of the program.
const std::uint8_t* Cp1251Tables() {
    static const std::uint8_t* tables = [] {
        const std::uint8_t* made = pcre2_maketables(nullptr);
        if (!made) throw std::bad_alloc();
        // The first 256 bytes map to lower case, the next 256 flip the case.
        auto* t = const_cast<std::uint8_t*>(made);
        for (int c = 0; c < 256; ++c) {
            char ch = static_cast<char>(c);
            char lower = text::LowerCase(ch);
            char upper = text::UpperCase(ch);
            t[c] = static_cast<std::uint8_t>(lower);
            t[256 + c] = static_cast<std::uint8_t>(upper != ch ? upper : lower);
        }
        return made;
    }();
    return tables;
}

// ---- the JScript dialect ----
bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void AppendByte(std::string& out, unsigned value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[(value >> 4) & 15];
    out += kHex[value & 15];
}

}  // namespace

std::string TranslatePattern(std::string_view p) {
    if (p.size() > kMaxPattern) Throw(kRegExpSyntax);
    std::string out;
    out.reserve(p.size() + 8);
    bool inClass = false;
    // True after something a quantifier may follow, to refuse possessive "a*+".
    bool afterQuantifier = false;
    for (std::size_t i = 0; i < p.size();) {
        char c = p[i];
        bool quantifier = false;
        if (c == '\\') {
            if (i + 1 >= p.size()) Throw(kRegExpSyntax);  // a pattern ending in "\"
            char n = p[i + 1];
            std::size_t used = 2;
            switch (n) {
                case 'd':
                case 'D':
                case 'w':
                case 'W':
                case 's':
                case 'S':
                case 'f':
                case 'n':
                case 'r':
                case 't':
                case 'b':
                    out += '\\';
                    out += n;
                    break;
                case 'B':
                    if (inClass) out += 'B';  // JScript: a plain B inside a class
                    else out += "\\B";
                    break;
                case 'v': AppendByte(out, 0x0B); break;  // the vertical tab, not a class
                case 'c':
                    if (i + 2 < p.size() && IsLetter(p[i + 2])) {
                        AppendByte(out, static_cast<unsigned>(p[i + 2]) & 31);
                        used = 3;
                    } else {
                        out += "\\\\c";  // "\c" itself
                    }
                    break;
                case 'x':
                    if (i + 3 < p.size() && IsHex(p[i + 2]) && IsHex(p[i + 3])) {
                        AppendByte(out, static_cast<unsigned>(HexValue(p[i + 2]) * 16 +
                                                              HexValue(p[i + 3])));
                        used = 4;
                    } else {
                        out += 'x';
                    }
                    break;
                case 'u':
                    if (i + 5 < p.size() && IsHex(p[i + 2]) && IsHex(p[i + 3]) && IsHex(p[i + 4]) &&
                        IsHex(p[i + 5])) {
                        char32_t code = 0;
                        for (int k = 2; k < 6; ++k) code = code * 16 + HexValue(p[i + k]);
                        // The character in the code page of the strings; one it lacks
                        // is "?" there, as the strings write it.
                        int byte = text::FromUnicode(code);
                        AppendByte(out, static_cast<unsigned>(byte < 0 ? '?' : byte));
                        used = 6;
                    } else {
                        out += 'u';
                    }
                    break;
                default:
                    // An unknown letter escape stands for the letter itself, as JScript
                    // takes it; digits (back references and octal escapes, as in PCRE2)
                    // and other characters keep their backslash.
                    if (!IsLetter(n)) out += '\\';
                    out += n;
            }
            i += used;
        } else if (inClass) {
            if (c == ']') inClass = false;
            if (c == '[') out += "\\[";  // "[:" would start a POSIX class in PCRE2
            else out += c;
            ++i;
        } else {
            switch (c) {
                case '[':
                    if (p.substr(i, 2) == "[]") {
                        out += "(?!)";  // the empty class matches nothing
                        i += 2;
                        afterQuantifier = false;
                        continue;
                    }
                    if (p.substr(i, 3) == "[^]") {
                        out += "[\\s\\S]";  // any character
                        i += 3;
                        afterQuantifier = false;
                        continue;
                    }
                    inClass = true;
                    out += '[';
                    if (i + 1 < p.size() && p[i + 1] == '^') {
                        out += '^';
                        ++i;
                    }
                    break;
                case '(':
                    if (i + 1 < p.size() && p[i + 1] == '*') Throw(kRegExpQuantifier);
                    if (i + 1 < p.size() && p[i + 1] == '?') {
                        // JScript groups: (?:…), (?=…) and (?!…) only.
                        char kind = i + 2 < p.size() ? p[i + 2] : '\0';
                        if (kind != ':' && kind != '=' && kind != '!') Throw(kRegExpSyntax);
                    }
                    out += c;
                    break;
                case '*':
                case '+':
                case '?':
                    // "a*?" is lazy in both dialects; "a*+" is possessive only in PCRE2.
                    if (c == '+' && afterQuantifier) Throw(kRegExpQuantifier);
                    quantifier = !afterQuantifier;
                    out += c;
                    break;
                case '{': {
                    // {n}, {n,} and {n,m} are quantifiers; any other "{" is itself.
                    std::size_t j = i + 1;
                    while (j < p.size() && p[j] >= '0' && p[j] <= '9') ++j;
                    bool valid = j > i + 1;
                    if (valid && j < p.size() && p[j] == ',') {
                        ++j;
                        while (j < p.size() && p[j] >= '0' && p[j] <= '9') ++j;
                    }
                    valid = valid && j < p.size() && p[j] == '}';
                    if (!valid) {
                        out += "\\{";
                        break;
                    }
                    if (afterQuantifier) Throw(kRegExpQuantifier);
                    out.append(p.substr(i, j + 1 - i));
                    i = j + 1;
                    afterQuantifier = true;
                    continue;
                }
                case '}': out += "\\}"; break;
                default: out += c;
            }
            ++i;
        }
        afterQuantifier = quantifier;
    }
    if (inClass) Throw(kRegExpBracket);
    return out;
}

namespace {

int CompileErrorNumber(int code) {
    switch (code) {
        case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return kRegExpBracket;
        case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return kRegExpParen;
        case PCRE2_ERROR_QUANTIFIER_INVALID:
        case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER: return kRegExpQuantifier;
        case PCRE2_ERROR_CLASS_RANGE_ORDER: return kRegExpRange;
        default: return kRegExpSyntax;
    }
}

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};

// One match: its span and its groups' (start, end), npos for a group that took no
// part.
struct Found {
    std::size_t start = 0;
    std::size_t end = 0;
    std::vector<std::pair<std::size_t, std::size_t>> groups;
};

constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

std::string_view Member(Vm& vm, int name) {
    return name < 0 ? std::string_view() : std::string_view(vm.NameOf(name));
}

// ---- SubMatches ----
class SubMatches final : public Object {
public:
    explicit SubMatches(std::vector<Value> items) : items_(std::move(items)) {}
    std::string_view TypeName() const override { return "ISubMatches"; }
    Value Invoke(Vm& vm, int name, Access access, Value* args, int count) override {
        std::string_view m = Member(vm, name);
        if (access == Access::Let || access == Access::Set) Throw(kNoSuchMember);
        if (m == "count") {
            if (count != 0) Throw(kWrongArguments);
            return Value::Long(static_cast<std::int64_t>(items_.size()));
        }
        if (name < 0 || m == "item") return Item(items_, args, count);
        Throw(kNoSuchMember);
    }
    Value Elements() override { return ArrayOf(items_); }

    // Item(i) of a collection: 0-based, "Invalid procedure call" outside it.
    static Value Item(const std::vector<Value>& items, Value* args, int count) {
        if (count != 1) Throw(kWrongArguments);
        std::int32_t i = ToLong(args[0]);
        if (i < 0 || static_cast<std::size_t>(i) >= items.size()) Throw(kInvalidCall);
        return items[static_cast<std::size_t>(i)];
    }

private:
    std::vector<Value> items_;
};

// ---- Match ----
class MatchObject final : public Object {
public:
    MatchObject(std::string value, std::int32_t firstIndex, std::vector<Value> groups)
        : value_(std::move(value)), firstIndex_(firstIndex) {
        subMatches_ = Value::AdoptObject(
            NewObject<SubMatches>(groups.capacity() * sizeof(Value), std::move(groups)));
    }
    std::string_view TypeName() const override { return "IMatch2"; }
    Value Invoke(Vm& vm, int name, Access access, Value* args, int count) override {
        std::string_view m = Member(vm, name);
        if (access == Access::Let || access == Access::Set) Throw(kNoSuchMember);
        if (m == "submatches") {
            // match.SubMatches(0) indexes the collection at once.
            if (count == 0) return subMatches_;
            return subMatches_.Obj()->Invoke(vm, -1, Access::Get, args, count);
        }
        if (count != 0) Throw(kWrongArguments);
        if (name < 0 || m == "value") return DefaultValue();
        if (m == "firstindex") return Value::Long(firstIndex_);
        if (m == "length") return Value::Long(static_cast<std::int64_t>(value_.size()));
        Throw(kNoSuchMember);
    }
    Value DefaultValue() override { return Value::String(value_); }

private:
    std::string value_;
    std::int32_t firstIndex_;
    Value subMatches_;
};

// ---- Matches ----
class MatchCollection final : public Object {
public:
    explicit MatchCollection(std::vector<Value> matches) : matches_(std::move(matches)) {}
    std::string_view TypeName() const override { return "IMatchCollection2"; }
    Value Invoke(Vm& vm, int name, Access access, Value* args, int count) override {
        std::string_view m = Member(vm, name);
        if (access == Access::Let || access == Access::Set) Throw(kNoSuchMember);
        if (m == "count") {
            if (count != 0) Throw(kWrongArguments);
            return Value::Long(static_cast<std::int64_t>(matches_.size()));
        }
        if (name < 0 || m == "item") return SubMatches::Item(matches_, args, count);
        Throw(kNoSuchMember);
    }
    Value Elements() override { return ArrayOf(matches_); }

private:
    std::vector<Value> matches_;
};

// ---- RegExp ----
class RegExpObject final : public Object {
public:
    explicit RegExpObject(Vm& vm) : vm_(vm) {}
    std::string_view TypeName() const override { return "IRegExp2"; }

    Value Invoke(Vm& vm, int name, Access access, Value* args, int count) override {
        std::string_view m = Member(vm, name);
        if (access == Access::Set) Throw(kNoSuchMember);
        if (access == Access::Let) {
            if (count != 1) Throw(kWrongArguments);
            const Value& v = args[0].Deref();
            if (m == "pattern") pattern_ = ToText(v);
            else if (m == "ignorecase") ignoreCase_ = ToBool(v);
            else if (m == "global") global_ = ToBool(v);
            else if (m == "multiline") multiline_ = ToBool(v);
            else Throw(kNoSuchMember);
            code_.reset();
            return Value();
        }
        if (m == "pattern") return Property(count, Value::String(pattern_));
        if (m == "ignorecase") return Property(count, Value::Bool(ignoreCase_));
        if (m == "global") return Property(count, Value::Bool(global_));
        if (m == "multiline") return Property(count, Value::Bool(multiline_));
        if (m == "test") {
            if (count != 1) Throw(kWrongArguments);
            std::string subject = ToText(args[0]);
            Found found;
            return Value::Bool(Search(subject, 0, found));
        }
        if (m == "execute") {
            if (count != 1) Throw(kWrongArguments);
            return Execute(ToText(args[0]));
        }
        if (m == "replace") {
            if (count != 2) Throw(kWrongArguments);
            std::string subject = ToText(args[0]);
            // A Boolean replacement is written as a number (True is "-1").
            const Value& with = args[1].Deref();
            std::string replacement =
                with.Is(Type::Boolean) ? (with.BoolValue() ? "-1" : "0") : ToText(with);
            return Replace(subject, replacement);
        }
        Throw(kNoSuchMember);
    }

private:
    static Value Property(int count, Value v) {
        if (count != 0) Throw(kWrongArguments);
        return v;
    }

    void Compile() {
        if (code_) return;
        std::string translated = TranslatePattern(pattern_);
        std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(
            pcre2_compile_context_create(nullptr));
        if (!context) Throw(kOutOfMemory);
        pcre2_set_character_tables(context.get(), Cp1251Tables());
        pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
        std::uint32_t options =
            PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C;
        if (ignoreCase_) options |= PCRE2_CASELESS;
        if (multiline_) options |= PCRE2_MULTILINE;
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                          options, &error, &offset, context.get());
        if (!code) Throw(error == PCRE2_ERROR_NOMEMORY ? kOutOfMemory : CompileErrorNumber(error));
        code_.reset(code);
        data_.reset(pcre2_match_data_create_from_pattern(code, nullptr));
        if (!data_) {
            code_.reset();
            Throw(kOutOfMemory);
        }
        if (!limits_) {
            limits_.reset(pcre2_match_context_create(nullptr));
            if (!limits_) Throw(kOutOfMemory);
            pcre2_set_match_limit(limits_.get(), kMatchLimit);
            pcre2_set_depth_limit(limits_.get(), kDepthLimit);
            pcre2_set_heap_limit(limits_.get(), kHeapLimitKiB);
        }
    }

    // The first match at or after `from`; false when there is none.
    bool Search(const std::string& subject, std::size_t from, Found& found) {
        Compile();
        vm_.Charge(kSearchCost);
        int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), from, 0, data_.get(), limits_.get());
        if (rc == PCRE2_ERROR_NOMATCH) return false;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
            rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY) {
            vm_.Charge(Vm::kHookInterval);
            Throw(kOutOfStack);
        }
        if (rc < 0) Throw(kRegExpSyntax);
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data_.get());
        std::uint32_t pairs = pcre2_get_ovector_count(data_.get());
        found.start = v[0];
        found.end = v[1];
        // A match ends after it starts ((?=...) cannot move the end back in
        // JScript's dialect); keep the span sane whatever PCRE2 reports.
        if (found.end < found.start) found.end = found.start;
        std::uint32_t groups = 0;
        pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
        found.groups.clear();
        for (std::uint32_t g = 1; g <= groups; ++g) {
            if (g < pairs && v[2 * g] != PCRE2_UNSET)
                found.groups.emplace_back(v[2 * g], v[2 * g + 1]);
            else found.groups.emplace_back(kUnset, kUnset);
        }
        return true;
    }

    // Every match (Global) or the first: after an empty match the search goes on one
    // character further, as JScript does.
    template <typename F>
    void EachMatch(const std::string& subject, F f) {
        std::size_t from = 0;
        Found found;
        while (from <= subject.size() && Search(subject, from, found)) {
            f(found);
            if (!global_) break;
            from = found.end > found.start ? found.end : found.end + 1;
        }
    }

    Value Execute(const std::string& subject) {
        std::vector<Value> matches;
        EachMatch(subject, [&](const Found& found) {
            std::vector<Value> groups;
            for (const auto& [b, e] : found.groups) {
                if (b == kUnset) groups.emplace_back();  // a group that took no part: Empty
                else groups.push_back(Value::String(std::string_view(subject).substr(b, e - b)));
            }
            matches.push_back(Value::AdoptObject(
                NewObject<MatchObject>(0, subject.substr(found.start, found.end - found.start),
                                       static_cast<std::int32_t>(found.start), std::move(groups))));
        });
        return Value::AdoptObject(
            NewObject<MatchCollection>(matches.capacity() * sizeof(Value), std::move(matches)));
    }

    // Replace: $1 … $99 are groups, $& the match, $` and $' the text before and
    // after it, $$ a "$"; a "$" that names nothing stays.
    Value Replace(const std::string& subject, const std::string& with) {
        std::string out;
        std::size_t copied = 0;
        std::string_view s(subject);
        EachMatch(subject, [&](const Found& found) {
            out.append(s.substr(copied, found.start - copied));
            Expand(out, s, found, with);
            copied = found.end;
            if (out.size() > StrObj::kMaxSize) Throw(kOutOfStringSpace);
        });
        out.append(s.substr(copied));
        return Value::String(out);
    }

    static void Expand(std::string& out, std::string_view s, const Found& found,
                       std::string_view with) {
        std::size_t groups = found.groups.size();
        for (std::size_t i = 0; i < with.size(); ++i) {
            char c = with[i];
            if (c != '$' || i + 1 >= with.size()) {
                out += c;
                continue;
            }
            char n = with[i + 1];
            if (n == '$') {
                out += '$';
                ++i;
            } else if (n == '&') {
                out.append(s.substr(found.start, found.end - found.start));
                ++i;
            } else if (n == '`') {
                out.append(s.substr(0, found.start));
                ++i;
            } else if (n == '\'') {
                out.append(s.substr(found.end));
                ++i;
            } else if (n >= '0' && n <= '9') {
                std::size_t number = static_cast<std::size_t>(n - '0');
                std::size_t length = 1;
                if (i + 2 < with.size() && with[i + 2] >= '0' && with[i + 2] <= '9') {
                    std::size_t two = number * 10 + static_cast<std::size_t>(with[i + 2] - '0');
                    if (two >= 1 && two <= groups) {
                        number = two;
                        length = 2;
                    }
                }
                if (number < 1 || number > groups) {
                    out += c;  // names no group: the text stays
                    continue;
                }
                const auto& [b, e] = found.groups[number - 1];
                if (b != kUnset) out.append(s.substr(b, e - b));
                i += length;
            } else {
                out += c;
            }
        }
    }

    Vm& vm_;
    std::string pattern_;
    bool ignoreCase_ = false;
    bool global_ = false;
    bool multiline_ = false;
    std::unique_ptr<pcre2_code, CodeDeleter> code_;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data_;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> limits_;
};

}  // namespace

Value NewRegExp(Vm& vm) { return Value::AdoptObject(NewObject<RegExpObject>(0, vm)); }

}  // namespace vbs

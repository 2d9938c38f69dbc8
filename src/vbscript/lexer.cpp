#include "vbscript/lexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "vbscript/builtins.h"
#include "vbscript/errors.h"
#include "vbscript/text/cp1251.h"
#include "vbscript/text/date_text.h"

namespace vbs {

std::string Lower(std::string_view name) {
    std::string s(name);
    text::LowerCase(s);
    return s;
}

namespace {

const std::unordered_map<std::string_view, Tok>& Keywords() {
    static const std::unordered_map<std::string_view, Tok> table = {
#define VBS_KEYWORD_ENTRY(name, text) {text, Tok::Kw##name},
        VBS_KEYWORDS(VBS_KEYWORD_ENTRY)
#undef VBS_KEYWORD_ENTRY
    };
    return table;
}

bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

class Lexer {
public:
    Lexer(std::string_view src, Reservation& held) : s_(src), held_(held) {}

    std::vector<Token> Run() {
        while (pos_ < s_.size()) Next();
        // The end of the text belongs to its last line, not to the one after it.
        if (!s_.empty() && (s_.back() == '\n' || s_.back() == '\r') && line_ > 1) --line_;
        Emit(Tok::Newline);
        Emit(Tok::End);
        return std::move(tokens_);
    }

private:
    [[noreturn]] void Fail(int number) {
        VbError e(number);
        e.line = line_;
        throw e;
    }

    Token& Emit(Tok kind) {
        Token t;
        t.kind = kind;
        t.line = line_;
        t.spaceBefore = space_;
        space_ = false;
        if (tokens_.size() == tokens_.capacity()) {
            // Charged before the vector grows.
            std::size_t room = std::max<std::size_t>(64, tokens_.capacity() * 2);
            held_.Add((room - tokens_.capacity()) * sizeof(Token));
            tokens_.reserve(room);
        }
        if ((tokens_.size() & 4095) == 4095) Poll();  // every few thousand tokens
        tokens_.push_back(std::move(t));
        return tokens_.back();
    }

    void NewLine() {
        if (tokens_.empty() || tokens_.back().kind != Tok::Newline || tokens_.back().colon)
            Emit(Tok::Newline);
        ++line_;
    }

    void SkipToLineEnd() {
        while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
    }

    char Peek(std::size_t ahead = 0) const {
        return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0';
    }

    void Next() {
        char c = s_[pos_];
        if (IsBlank(c)) {
            ++pos_;
            space_ = true;
            return;
        }
        if (c == '\r') {
            ++pos_;
            if (Peek() == '\n') ++pos_;
            NewLine();
            return;
        }
        if (c == '\n') {
            ++pos_;
            NewLine();
            return;
        }
        if (c == '\'') {
            SkipToLineEnd();
            return;
        }
        if (c == ':') {
            ++pos_;
            Emit(Tok::Newline).colon = true;
            return;
        }
        if (c == '_' && Continuation()) return;
        if (c == '"') return String();
        if (c == '#') return DateLiteral();
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)) && !AfterOperand())) return Number();
        if (c == '&' && RadixFollows()) return RadixNumber();
        if (c == '[') return BracketName();
        if (IsNameStart(static_cast<unsigned char>(c))) return Name();
        Operator();
    }

    // "_" followed by blanks and a line end joins the next line to this one.
    bool Continuation() {
        std::size_t p = pos_ + 1;
        while (p < s_.size() && IsBlank(s_[p])) ++p;
        if (p < s_.size() && s_[p] != '\r' && s_[p] != '\n') return false;
        pos_ = p;
        if (Peek() == '\r') ++pos_;
        if (Peek() == '\n') ++pos_;
        ++line_;
        space_ = true;
        return true;
    }

    // True when the previous token ends an operand, so "." is member access (a.5 is
    // not a number after a name).
    bool AfterOperand() const {
        if (tokens_.empty() || space_) return false;
        Tok k = tokens_.back().kind;
        return k == Tok::Identifier || k == Tok::RParen;
    }

    void String() {
        std::string text;
        ++pos_;
        for (;;) {
            if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r')
                Fail(kUnterminatedString);
            char c = s_[pos_++];
            if (c == '"') {
                if (Peek() != '"') break;
                ++pos_;
            }
            text += c;
        }
        Emit(Tok::String).text = std::move(text);
    }

    void DateLiteral() {
        std::size_t start = ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '#' && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
        if (Peek() != '#') Fail(kSyntaxError);
        double serial = 0;
        if (!text::ParseDate(s_.substr(start, pos_ - start), serial, CurrentYear()))
            Fail(kSyntaxError);
        ++pos_;
        Emit(Tok::Date).number = serial;
    }

    void Number() {
        std::size_t start = pos_;
        bool isFloat = false;
        while (IsDigit(Peek())) ++pos_;
        if (Peek() == '.') {
            isFloat = true;
            ++pos_;
            while (IsDigit(Peek())) ++pos_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            std::size_t save = pos_;
            ++pos_;
            if (Peek() == '+' || Peek() == '-') ++pos_;
            if (IsDigit(Peek())) {
                isFloat = true;
                while (IsDigit(Peek())) ++pos_;
            } else {
                pos_ = save;
            }
        }
        std::string digits(s_.substr(start, pos_ - start));
        double value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec == std::errc::result_out_of_range) {
            // Too large is an invalid number; too small is 0 (1E-400).
            if (!Underflows(digits)) Fail(kInvalidNumber);
            value = 0;
        }
        if (!std::isfinite(value)) Fail(kInvalidNumber);
        if (IsNameStart(static_cast<unsigned char>(Peek()))) Fail(kExpectedEndOfStatement);
        if (!isFloat && value <= 2147483647.0) {
            Token& t = Emit(Tok::Integer);
            t.number = value;
            t.integerType = value <= 32767.0 ? 2 : 3;
            return;
        }
        Emit(Tok::Float).number = value;
    }

    // "&H" or "&O" followed by a digit of its base starts a number; otherwise the "&"
    // is the operator ("x" &hi joins the variable hi).
    bool RadixFollows() const {
        char kind = Peek(1);
        char d = Peek(2);
        if (kind == 'h' || kind == 'H')
            return IsDigit(d) || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F');
        if (kind == 'o' || kind == 'O') return d >= '0' && d <= '7';
        return false;
    }

    // True when a decimal literal that does not fit a Double is below its range: the
    // power of ten of its first significant digit is negative. Only called for
    // literals beyond the range, so the sign of that power decides.
    static bool Underflows(std::string_view digits) {
        std::size_t e = digits.find_first_of("eE");
        std::string_view mantissa = digits.substr(0, e);
        long long exponent = 0;
        if (e != std::string_view::npos) {
            std::size_t i = e + 1;
            bool negative = i < digits.size() && digits[i] == '-';
            if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) ++i;
            for (; i < digits.size(); ++i)
                if (exponent < 1000000000) exponent = exponent * 10 + (digits[i] - '0');
            if (negative) exponent = -exponent;
        }
        std::size_t point = mantissa.find('.');
        std::size_t intDigits = point == std::string_view::npos ? mantissa.size() : point;
        std::size_t first = mantissa.find_first_of("123456789");
        if (first == std::string_view::npos) return true;  // zero
        long long position = first < intDigits ? static_cast<long long>(intDigits - first) - 1
                                               : -static_cast<long long>(first - intDigits);
        return position + exponent < 0;
    }

    // &H1F, &O17: an Integer when the digits fit in 16 bits, else a Long; a trailing
    // "&" makes it a Long whatever its size (&HFFFF is -1, &HFFFF& is 65535).
    void RadixNumber() {
        pos_ += 1;
        int radix = (Peek() == 'h' || Peek() == 'H') ? 16 : 8;
        ++pos_;
        std::uint64_t value = 0;
        int digits = 0;
        for (;;) {
            char c = Peek();
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (radix == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (radix == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else break;
            if (d >= radix) Fail(kSyntaxError);
            value = value * radix + d;
            if (value > 0xffffffffu) Fail(kInvalidNumber);
            ++digits;
            ++pos_;
        }
        if (digits == 0) Fail(kSyntaxError);
        bool isLong = Peek() == '&';
        if (isLong) ++pos_;
        Token& t = Emit(Tok::Integer);
        if (value <= 0xffff && !isLong) {
            t.number = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
            t.integerType = 2;
        } else {
            t.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
            t.integerType = 3;
        }
    }

    void BracketName() {
        std::size_t start = ++pos_;
        while (pos_ < s_.size() && s_[pos_] != ']' && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
        if (Peek() != ']') Fail(kInvalidCharacter);
        std::string name(s_.substr(start, pos_ - start));
        ++pos_;
        Emit(Tok::Identifier).text = std::move(name);
    }

    void Name() {
        std::size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        std::string_view name = s_.substr(start, pos_ - start);
        if (name.size() > 255) Fail(kIdentifierTooLong);
        std::string lower = Lower(name);
        // After a dot every word is a member name, Rem and the keywords included.
        bool afterDot = !tokens_.empty() && tokens_.back().kind == Tok::Dot && !space_;
        if (lower == "rem" && !afterDot) {
            SkipToLineEnd();
            return;
        }
        // A trailing type character ($ of Left$ and the like) is accepted and dropped.
        if (Peek() == '$') ++pos_;
        auto it = Keywords().find(lower);
        if (it != Keywords().end() && !afterDot) {
            Emit(it->second).text = std::string(name);
            return;
        }
        Emit(Tok::Identifier).text = std::string(name);
    }

    void Operator() {
        char c = s_[pos_++];
        switch (c) {
            case '+': Emit(Tok::Plus); return;
            case '-': Emit(Tok::Minus); return;
            case '*': Emit(Tok::Star); return;
            case '/': Emit(Tok::Slash); return;
            case '\\': Emit(Tok::Backslash); return;
            case '^': Emit(Tok::Caret); return;
            case '&': Emit(Tok::Amp); return;
            case '(': Emit(Tok::LParen); return;
            case ')': Emit(Tok::RParen); return;
            case ',': Emit(Tok::Comma); return;
            case '.': Emit(Tok::Dot); return;
            case '=':
                // "=>" and "=<" are the comparisons >= and <= written the other way.
                if (Peek() == '>') {
                    ++pos_;
                    Emit(Tok::Ge);
                    return;
                }
                if (Peek() == '<') {
                    ++pos_;
                    Emit(Tok::Le);
                    return;
                }
                Emit(Tok::Eq);
                return;
            case '<':
                if (Peek() == '>') {
                    ++pos_;
                    Emit(Tok::Ne);
                    return;
                }
                if (Peek() == '=') {
                    ++pos_;
                    Emit(Tok::Le);
                    return;
                }
                Emit(Tok::Lt);
                return;
            case '>':
                if (Peek() == '=') {
                    ++pos_;
                    Emit(Tok::Ge);
                    return;
                }
                if (Peek() == '<') {
                    ++pos_;
                    Emit(Tok::Ne);
                    return;
                }
                Emit(Tok::Gt);
                return;
            default: --pos_; Fail(kInvalidCharacter);
        }
    }

    std::string_view s_;
    Reservation& held_;
    std::size_t pos_ = 0;
    int line_ = 1;
    bool space_ = false;
    std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view source, Reservation& held) {
    return Lexer(source, held).Run();
}

std::string_view TokenName(Tok kind) {
    switch (kind) {
        case Tok::End: return "end of script";
        case Tok::Newline: return "end of statement";
        case Tok::Identifier: return "identifier";
        case Tok::Integer:
        case Tok::Float: return "number";
        case Tok::String: return "string";
        case Tok::Date: return "date";
        case Tok::Plus: return "+";
        case Tok::Minus: return "-";
        case Tok::Star: return "*";
        case Tok::Slash: return "/";
        case Tok::Backslash: return "\\";
        case Tok::Caret: return "^";
        case Tok::Amp: return "&";
        case Tok::Eq: return "=";
        case Tok::Ne: return "<>";
        case Tok::Lt: return "<";
        case Tok::Le: return "<=";
        case Tok::Gt: return ">";
        case Tok::Ge: return ">=";
        case Tok::LParen: return "(";
        case Tok::RParen: return ")";
        case Tok::Comma: return ",";
        case Tok::Dot: return ".";
#define VBS_KEYWORD_NAME(name, text) \
    case Tok::Kw##name: return text;
            VBS_KEYWORDS(VBS_KEYWORD_NAME)
#undef VBS_KEYWORD_NAME
    }
    return "?";
}

}  // namespace vbs

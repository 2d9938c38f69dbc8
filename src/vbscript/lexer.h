#pragma once
// The lexer turns a piece of script text into tokens, all at once (the parser looks
// ahead and backs up over them freely).
//
// Names and keywords are case-insensitive. A comment starts with ' or Rem and runs to
// the end of the line; " _" at the end of a line continues the statement on the next;
// ':' and a line end both end a statement (kind Newline; ':' is marked as such).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vbscript/memory.h"

namespace vbs {

// Reserved words. Words that are keywords only in one place (Error, Explicit, Step,
// Preserve, Default, Get, Property, Resume) stay identifiers and are recognised by the
// parser where they matter.
// clang-format off
#define VBS_KEYWORDS(K)                                                              \
    K(And, "and") K(ByRef, "byref") K(ByVal, "byval") K(Call, "call")                \
    K(Case, "case") K(Class, "class") K(Const, "const") K(Dim, "dim") K(Do, "do")    \
    K(Each, "each") K(Else, "else") K(ElseIf, "elseif") K(Empty, "empty")            \
    K(End, "end") K(Eqv, "eqv") K(Erase, "erase") K(Exit, "exit")                    \
    K(False, "false") K(For, "for") K(Function, "function") K(If, "if")             \
    K(Imp, "imp") K(In, "in") K(Is, "is") K(Let, "let") K(Loop, "loop")             \
    K(Me, "me") K(Mod, "mod") K(New, "new") K(Next, "next") K(Not, "not")            \
    K(Nothing, "nothing") K(Null, "null") K(On, "on") K(Option, "option")            \
    K(Or, "or") K(Private, "private") K(Public, "public") K(ReDim, "redim")          \
    K(Select, "select") K(Set, "set") K(Sub, "sub") K(Then, "then") K(To, "to")      \
    K(True, "true") K(Until, "until") K(Wend, "wend") K(While, "while")              \
    K(With, "with") K(Xor, "xor")
// clang-format on

enum class Tok : std::uint8_t {
    End,         // end of the piece
    Newline,     // end of a statement: a line end or ':'
    Identifier,  // a name; `text` holds it as written
    Integer,     // an integer literal; `number`, `integerType` 2 (Integer) or 3 (Long)
    Float,       // a literal with a point or exponent, or an integer beyond Long
    String,      // a string literal, quotes removed, "" made one "
    Date,        // #...#: `number` is the serial
    // operators
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    Comma,
    Dot,
#define VBS_KEYWORD_ENUM(name, text) Kw##name,
    VBS_KEYWORDS(VBS_KEYWORD_ENUM)
#undef VBS_KEYWORD_ENUM
};

struct Token {
    Tok kind = Tok::End;
    int line = 1;
    std::string text;          // names as written; string contents
    double number = 0;         // numeric and date literals
    int integerType = 0;       // for Tok::Integer: 2 Integer, 3 Long
    bool colon = false;        // a Newline that was ':'
    bool spaceBefore = false;  // blank before the token (tells "a (b)" from "a(b)")
};

// Splits `source` into tokens, ending with Newline and End. Raises VbError with the
// line set for an unterminated string, an invalid number or a character that belongs
// to no token.
// The tokens are charged to the running module's budget into `held`, and the lexer
// polls the host as it goes.
std::vector<Token> Tokenize(std::string_view source, Reservation& held);

// The lower-case form of a name, for case-insensitive look-up.
std::string Lower(std::string_view name);

// The display text of a token kind, for the disassembler and messages.
std::string_view TokenName(Tok kind);

}  // namespace vbs

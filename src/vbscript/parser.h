#pragma once
// The parser: tokens of one piece of code to its syntax tree. Every rule opens with
// its grammar in a comment. Nesting (parentheses, blocks, unary operators) is bounded,
// so that hostile text ends in "Out of stack space" rather than a real stack overflow.

#include <memory>
#include <string_view>

#include "vbscript/ast.h"

namespace vbs {

// The deepest nesting of expressions and blocks the parser accepts.
inline constexpr int kMaxNesting = 200;

// Parses a piece of code (statements, procedures, classes). Raises VbError with the
// line for any syntax error.
std::unique_ptr<Program> ParseProgram(std::string_view source);

// Parses one expression (the host's Eval and the script's Eval).
std::unique_ptr<Program> ParseExpression(std::string_view source);

}  // namespace vbs

#pragma once
// The operators of the language on Variants, with VBScript's typing rules: Integer
// results that overflow become Long, Long results become Double; a string meets a
// number as the number it reads as; Null propagates; Empty counts as 0 or "".
// The VM inlines the common Long and Double cases and calls these for the rest.

#include <string>

#include "vbscript/value.h"

namespace vbs {

enum class ArithOp { Add, Sub, Mul };

Value Arith(ArithOp op, const Value& a, const Value& b);  // + (also joins two strings), -, *
Value Divide(const Value& a, const Value& b);             // /
Value IntDivide(const Value& a, const Value& b);          // \ on rounded operands
Value Modulo(const Value& a, const Value& b);             // Mod on rounded operands
Value Power(const Value& a, const Value& b);              // ^
Value Negate(const Value& a);                             // unary -
Value Not(const Value& a);

enum class LogicOp { And, Or, Xor, Eqv, Imp };
Value Logic(LogicOp op, const Value& a, const Value& b);

// Comparison: -1, 0 or 1, or kCompareNull when either side is Null. `literal` tells
// that one side was written as a literal in the script: then a number and a string
// are compared as numbers (when the string reads as one), as VBScript does for
// constants; between two variables a number is always less than a string.
inline constexpr int kCompareNull = 2;
int Compare(const Value& a, const Value& b, bool literal = false, bool textCompare = false);

// `a Is b`: both objects (or Nothing), and the same one.
bool SameObject(const Value& a, const Value& b);

// Appends the text a value gives in "&": Null adds nothing.
void AppendConcat(std::string& out, const Value& v);

}  // namespace vbs

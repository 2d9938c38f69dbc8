#pragma once
// Conversions between the subtypes, as the C… functions, the operators and the host
// see them. Each raises VBScript's error: "Type mismatch" for text that is not a
// number, "Overflow" outside a subtype's range, "Invalid use of Null" for Null where
// a value is needed. Objects take part through their default member.

#include <cstdint>
#include <string>

#include "vbscript/value.h"

namespace vbs {

// Rounds halves to even, as every rounding conversion of VBScript does.
double RoundEven(double d);

// The value with an object replaced by its default member's value.
Value Unwrap(const Value& v);

// True for the numeric subtypes (Byte … Date, Boolean) and Empty.
bool IsNumericType(Type t);

double ToDouble(const Value& v);
std::int32_t ToLong(const Value& v);      // rounded, "Overflow" outside Long
std::int16_t ToInteger(const Value& v);   // rounded, "Overflow" outside Integer
std::int64_t ToCurrency(const Value& v);  // ten-thousandths
bool ToBool(const Value& v);              // CBool: numbers, "True"/"False", numeric text
// A condition of If, While, …: as ToBool, but Null counts as False.
bool ToCondition(const Value& v);

// CStr. Null raises "Invalid use of Null"; the facade and "&" handle Null themselves.
void AppendText(std::string& out, const Value& v);
std::string ToText(const Value& v);

// The text of the value for the host: Empty and Null as "".
void AppendHostText(std::string& out, const Value& v);

// IsNumeric: numbers, and text that reads as a number.
bool IsNumericValue(const Value& v);

// The value converted to a Double when it is text, otherwise as it is: the form
// in which a string enters arithmetic.
Value NumericOperand(const Value& v);

}  // namespace vbs

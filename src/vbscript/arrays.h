#pragma once
// Script arrays: creation, element access with VBScript's bounds checks, ReDim and
// Erase.

#include <cstdint>
#include <vector>

#include "vbscript/value.h"

namespace vbs {

// A new array with the given upper bounds (-1 gives an empty dimension). No bounds give
// the dynamic array of Dim a() and of Erase: an array without dimensions, which
// ReDim gives its first ones.
Value NewArray(const std::vector<std::int32_t>& upper, bool fixed = false);

// A one-dimensional array holding `values`.
Value ArrayOf(std::vector<Value> values);

// Arrays are values: assigning one copies it. The copy is made when a variable
// receives an array that something else still holds.
Value CopyArray(const ArrayObj& array);
inline void OwnArray(Value& v) {
    if (v.IsArray() && v.Arr()->refs > 1) v = CopyArray(*v.Arr());
}

// The element at the indexes (rounded to Longs): "Subscript out of range" when their
// count or a value does not fit the array.
Value& ElementAt(ArrayObj& array, const Value* indexes, int count);

// ReDim [Preserve] of a variable: a new array, or (Preserve) the old one with its
// elements kept where the new bounds hold them; only the last dimension may change.
// A fixed or locked array raises "This array is fixed or temporarily locked".
void ReDimVariable(Value& variable, const std::vector<std::int32_t>& upper, bool preserve);

// Erase: a fixed array's elements become Empty; a dynamic array loses its elements and
// dimensions.
void EraseVariable(Value& variable);

// The upper bounds of ReDim or Dim from their values ("Subscript out of range" below
// -1, "Overflow" beyond a Long).
std::int32_t BoundValue(const Value& v);

}  // namespace vbs

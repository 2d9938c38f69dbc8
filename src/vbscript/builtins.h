#pragma once
// The built-in library: functions and constants known by name at compile time. A call
// to a built-in is resolved to its table entry when the code compiles.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vbscript/value.h"

namespace vbs {

class Vm;

// A built-in function receives its arguments as values (omitted ones are Missing).
using BuiltinFn = Value (*)(Vm& vm, Value* args, int count);

struct Builtin {
    std::string_view name;  // lower case
    std::uint8_t minArgs;
    std::uint8_t maxArgs;
    BuiltinFn fn;
};

// Helpers the compiler calls, by names that are not identifiers.
inline constexpr std::string_view kConversionAsStatement = "\x01conversion statement";
inline constexpr std::string_view kForStart = "\x01for start";

// The id of a built-in function by its lower-case name, or -1.
int FindBuiltin(std::string_view lowerName);
const Builtin& BuiltinAt(int id);
// The whole table, indexed by id (the VM keeps a pointer to it).
const Builtin* BuiltinTable();

// A built-in constant (vbCrLf, vbTrue, …) by its lower-case name.
bool FindConstant(std::string_view lowerName, Value& out);

// The tables of the library's parts, joined by the registry.
void AddMathBuiltins(std::vector<Builtin>& out);
void AddStringBuiltins(std::vector<Builtin>& out);
void AddConversionBuiltins(std::vector<Builtin>& out);
void AddArrayBuiltins(std::vector<Builtin>& out);
void AddDateBuiltins(std::vector<Builtin>& out);
void AddHostBuiltins(std::vector<Builtin>& out);

// Built-ins that the compiler also makes instructions of (the VM calls these).
Value RoundOf(const Value& arg, int digits);  // Round(arg, digits), digits >= 0
Value AbsOf(const Value& arg);
Value CStrOf(const Value& arg);

// Helpers for the implementations.
// A Date argument: a Date, a number (its serial) or a text that reads as a date.
double ScriptDate(const Value& v);
// The year of the local clock: the year of a date written without one.
int CurrentYear();

inline bool Given(const Value* args, int count, int i) { return i < count && !args[i].IsMissing(); }

// The text of an argument without a copy when it is a string already (the argument
// outlives the call).
class TextArg {
public:
    explicit TextArg(const Value& v) {
        if (v.IsString()) view_ = v.StrView();
        else Convert(v);
    }
    std::string_view View() const { return view_; }
    std::size_t size() const { return view_.size(); }

private:
    void Convert(const Value& v);
    std::string own_;
    std::string_view view_;
};

}  // namespace vbs

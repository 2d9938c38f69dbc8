// Conversions and tests of subtypes: CBool … CStr, Hex, Oct, the Format functions,
// Is… , TypeName, VarType.

#include <cmath>

#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/objects.h"
#include "vbscript/text/date_text.h"
#include "vbscript/text/number_text.h"
#include "vbscript/vm.h"

namespace vbs {

// A string is returned as it is; other values go through ToText. There is no Null check here,
// unlike in the numeric conversions, so ToText decides what Null does.
Value CStrOf(const Value& arg) {
    if (arg.IsString()) return arg;
    return Value::String(ToText(arg));
}

namespace {

// Called before the value is converted, so that Null raises this error whatever the conversion
// itself would do with it.
void NotNull(const Value& v) {
    if (v.IsNull()) Throw(kInvalidUseOfNull);
}

Value CBool(Vm&, Value* a, int) {
    NotNull(a[0]);
    return Value::Bool(ToBool(a[0]));
}

Value CByte(Vm&, Value* a, int) {
    NotNull(a[0]);
    if (a[0].Is(Type::Boolean)) return Value::Byte(a[0].BoolValue() ? 255 : 0);  // True's bits
    // Rounding comes before the range check: 255.4 becomes 255 and is accepted, while 255.5 is a
    // half, rounds to the even 256 and overflows. Likewise 2.5 gives 2.
    double d = RoundEven(ToDouble(a[0]));
    // Written as a negated range so that a NaN, which fails both comparisons, is refused before
    // the cast.
    if (!(d >= 0 && d <= 255)) Throw(kOverflow);
    return Value::Byte(static_cast<std::int64_t>(d));
}

Value CInt(Vm&, Value* a, int) {
    NotNull(a[0]);
    return Value::Integer(ToInteger(a[0]));
}

Value CLng(Vm&, Value* a, int) {
    NotNull(a[0]);
    return Value::Long(ToLong(a[0]));
}

Value CSng(Vm&, Value* a, int) {
    NotNull(a[0]);
    double d = ToDouble(a[0]);
    float f = static_cast<float>(d);
    // A Double too large for a Single, such as 1E39, arrives here as an infinity and raises
    // Overflow. One too small, such as 1E-50, becomes 0 without an error.
    if (!std::isfinite(f)) Throw(kOverflow);
    return Value::Single(f);
}

Value CDbl(Vm&, Value* a, int) {
    NotNull(a[0]);
    return Value::Double(ToDouble(a[0]));
}

Value CCur(Vm&, Value* a, int) {
    NotNull(a[0]);
    return Value::Currency(ToCurrency(a[0]));
}

Value CStr(Vm&, Value* a, int) { return CStrOf(a[0]); }

// A date from any value: numbers are serials, text is parsed.
double DateOf(const Value& in) {
    // Unwrapped first, so the Null and string tests below look at the inner value.
    Value v = Unwrap(in);
    if (v.IsNull()) Throw(kInvalidUseOfNull);
    double serial = 0;
    if (v.IsString()) {
        // The date reading is tried first and returns at once; only a text that is not a date is
        // tried as a number and then taken as a serial. Text that is neither raises Type mismatch.
        if (text::ParseDate(v.StrView(), serial, CurrentYear())) return serial;
        if (!text::ParseNumber(v.StrView(), serial)) Throw(kTypeMismatch);
    } else {
        serial = ToDouble(v);
    }
    // Applies to serials that came from numbers or numeric text. Both ends are allowed, and the
    // negated form refuses a NaN as well.
    if (!(serial >= text::kMinDate && serial <= text::kMaxDate)) Throw(kOverflow);
    return serial;
}

Value CDate(Vm&, Value* a, int) { return Value::Date(DateOf(a[0])); }

// Narrower than CDate: a number is not a date here though CDate would take it as a serial, and a
// text must pass ParseDate, with no second try as a number. Nothing is thrown for Null or other
// subtypes; they give False.
Value IsDate(Vm&, Value* a, int) {
    const Value& v = a[0];
    if (v.Is(Type::Date)) return Value::Bool(true);
    if (!v.IsString()) return Value::Bool(false);
    double serial = 0;
    return Value::Bool(text::ParseDate(v.StrView(), serial, CurrentYear()));
}

// Hex and Oct: a Long (or Integer) in two's complement, Null gives Null.
template <std::string (*F)(std::int64_t, bool)>
Value Radix(Vm&, Value* a, int) {
    const Value& v = a[0];
    if (v.IsNull()) return Value::Null();
    if (v.IsEmpty()) return Value::String("0");
    // Tells F which width to use for negative numbers: -1 held as an Integer is FFFF in
    // hexadecimal, held as a Long it is FFFFFFFF. Subtypes outside these three, Double and String
    // among them, are treated as Long.
    bool small = v.Is(Type::Integer) || v.Is(Type::Byte) || v.Is(Type::Boolean);
    return Value::String(F(ToLong(v), small));
}

// The tristate and digit arguments of the Format functions.
int Tristate(const Value* a, int n, int i) {
    // An omitted argument becomes kUseDefault. A given one is passed on without a range check.
    if (!Given(a, n, i)) return text::kUseDefault;
    return ToLong(a[i]);
}

// One body for FormatNumber, FormatCurrency and FormatPercent; F is the text function that does
// the formatting. A digit count of -1 stands for an omitted one, so passing -1 explicitly has the
// same effect. The last three arguments go to F in the order the script gave them.
template <std::string (*F)(double, int, int, int, int)>
Value Format(Vm&, Value* a, int n) {
    if (a[0].IsNull()) Throw(kTypeMismatch);  // as VBScript does, not "Invalid use of Null"
    double v = ToDouble(a[0]);
    int digits = Given(a, n, 1) ? ToLong(a[1]) : -1;
    if (digits < -1 || digits > 255) Throw(kInvalidCall);
    return Value::String(F(v, digits, Tristate(a, n, 2), Tristate(a, n, 3), Tristate(a, n, 4)));
}

Value IsArray(Vm&, Value* a, int) { return Value::Bool(a[0].IsArray()); }
Value IsEmpty(Vm&, Value* a, int) { return Value::Bool(a[0].IsEmpty()); }
Value IsNull(Vm&, Value* a, int) { return Value::Bool(a[0].IsNull()); }
Value IsObject(Vm&, Value* a, int) { return Value::Bool(a[0].IsObject()); }
Value IsNumeric(Vm&, Value* a, int) { return Value::Bool(IsNumericValue(a[0])); }

// The name follows the subtype tag, so an array is "Variant()" whatever it holds. An object is
// asked for its own name.
Value TypeName(Vm&, Value* a, int) {
    const Value& v = a[0];
    switch (v.type()) {
        case Type::Empty: return Value::String("Empty");
        case Type::Null: return Value::String("Null");
        case Type::Integer: return Value::String("Integer");
        case Type::Long: return Value::String("Long");
        case Type::Single: return Value::String("Single");
        case Type::Double: return Value::String("Double");
        case Type::Currency: return Value::String("Currency");
        case Type::Date: return Value::String("Date");
        case Type::String: return Value::String("String");
        case Type::Boolean: return Value::String("Boolean");
        case Type::Byte: return Value::String("Byte");
        case Type::Error: return Value::String("Error");
        case Type::Array: return Value::String("Variant()");
        case Type::Object:
            // An object value may hold no object; the pointer is tested first and gives "Nothing".
            return Value::String(v.Obj() ? v.Obj()->TypeName() : std::string_view("Nothing"));
        default: return Value::String("Unknown");
    }
}

// The script sees the numeric value of the Type enumerator, so renumbering that enum would change
// what scripts get.
Value VarType(Vm&, Value* a, int) { return Value::Integer(static_cast<std::int64_t>(a[0].type())); }

}  // namespace

// The Hex, Oct and Format rows are instances of shared templates: a change in Radix or Format
// reaches each function built on it.
void AddConversionBuiltins(std::vector<Builtin>& out) {
    out.insert(out.end(), {
                              {"cbool", 1, 1, CBool},
                              {"cbyte", 1, 1, CByte},
                              {"cint", 1, 1, CInt},
                              {"clng", 1, 1, CLng},
                              {"csng", 1, 1, CSng},
                              {"cdbl", 1, 1, CDbl},
                              {"ccur", 1, 1, CCur},
                              {"cstr", 1, 1, CStr},
                              {"cdate", 1, 1, CDate},
                              {"datevalue", 1, 1, CDate},
                              {"isdate", 1, 1, IsDate},
                              {"hex", 1, 1, Radix<text::Hex>},
                              {"oct", 1, 1, Radix<text::Oct>},
                              {"formatnumber", 1, 5, Format<text::FormatNumber>},
                              {"formatcurrency", 1, 5, Format<text::FormatCurrency>},
                              {"formatpercent", 1, 5, Format<text::FormatPercent>},
                              {"isarray", 1, 1, IsArray},
                              {"isempty", 1, 1, IsEmpty},
                              {"isnull", 1, 1, IsNull},
                              {"isobject", 1, 1, IsObject},
                              {"isnumeric", 1, 1, IsNumeric},
                              {"typename", 1, 1, TypeName},
                              {"vartype", 1, 1, VarType},
                          });
}

// Makes DateOf reachable from the date functions. Null throws here, so a function that should
// answer Null must test for it before calling.
double ScriptDate(const Value& v) { return DateOf(v); }

}  // namespace vbs

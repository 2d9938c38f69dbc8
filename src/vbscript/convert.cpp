#include "vbscript/convert.h"

#include <cmath>

#include "vbscript/errors.h"
#include "vbscript/text/cp1251.h"
#include "vbscript/text/date_text.h"
#include "vbscript/text/number_text.h"

namespace vbs {

double RoundEven(double d) { return std::nearbyint(d); }

Value Unwrap(const Value& v) {
    const Value& value = v.Deref();
    if (!value.IsObject()) return value;
    if (!value.Obj()) Throw(kObjectNotSet);  // Nothing has no value
    Value inner = value.Obj()->DefaultValue();
    if (inner.IsObject()) Throw(kTypeMismatch);
    return inner;
}

bool IsNumericType(Type t) {
    switch (t) {
        case Type::Empty:
        case Type::Byte:
        case Type::Integer:
        case Type::Long:
        case Type::Single:
        case Type::Double:
        case Type::Currency:
        case Type::Date:
        case Type::Boolean: return true;
        default: return false;
    }
}

double ToDouble(const Value& in) {
    const Value& v = in.Deref();
    switch (v.type()) {
        case Type::Empty: return 0;
        case Type::Null: Throw(kInvalidUseOfNull);
        case Type::Boolean:
        case Type::Byte:
        case Type::Integer:
        case Type::Long: return static_cast<double>(v.Int());
        case Type::Currency: return static_cast<double>(v.Int()) / 10000.0;
        case Type::Single: return v.Sng();
        case Type::Double:
        case Type::Date: return v.Dbl();
        case Type::String: {
            double d = 0;
            if (!text::ParseNumber(v.StrView(), d)) Throw(kTypeMismatch);
            return d;
        }
        case Type::Object: return ToDouble(Unwrap(v));
        default: Throw(kTypeMismatch);
    }
}

namespace {

std::int64_t RoundedInRange(const Value& in, double lo, double hi) {
    const Value& v = in.Deref();
    switch (v.type()) {
        case Type::Boolean:
        case Type::Byte:
        case Type::Integer:
        case Type::Long:
            if (static_cast<double>(v.Int()) < lo || static_cast<double>(v.Int()) > hi)
                Throw(kOverflow);
            return v.Int();
        default: break;
    }
    double d = RoundEven(ToDouble(v));
    if (!(d >= lo && d <= hi)) Throw(kOverflow);
    return static_cast<std::int64_t>(d);
}

}  // namespace

std::int32_t ToLong(const Value& v) {
    return static_cast<std::int32_t>(RoundedInRange(v, -2147483648.0, 2147483647.0));
}

std::int16_t ToInteger(const Value& v) {
    return static_cast<std::int16_t>(RoundedInRange(v, -32768.0, 32767.0));
}

std::int64_t ToCurrency(const Value& in) {
    const Value& v = in.Deref();
    if (v.Is(Type::Currency)) return v.Int();
    double d = RoundEven(ToDouble(v) * 10000.0);
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) Throw(kOverflow);
    return static_cast<std::int64_t>(d);
}

bool ToBool(const Value& in) {
    const Value& v = in.Deref();
    switch (v.type()) {
        case Type::Empty: return false;
        case Type::Null: Throw(kInvalidUseOfNull);
        case Type::Boolean:
        case Type::Byte:
        case Type::Integer:
        case Type::Long:
        case Type::Currency: return v.Int() != 0;
        case Type::Single: return v.Sng() != 0;
        case Type::Double:
        case Type::Date: return v.Dbl() != 0;
        case Type::String: {
            std::string_view s = v.StrView();
            // "#TRUE#" and "#FALSE#" are the texts of Booleans in the data formats
            // VBScript reads too.
            if (text::CompareText(s, "true") == 0 || text::CompareText(s, "#true#") == 0)
                return true;
            if (text::CompareText(s, "false") == 0 || text::CompareText(s, "#false#") == 0)
                return false;
            double d = 0;
            if (!text::ParseNumber(s, d)) Throw(kTypeMismatch);
            return d != 0;
        }
        case Type::Object: return ToBool(Unwrap(v));
        default: Throw(kTypeMismatch);
    }
}

bool ToCondition(const Value& in) {
    const Value& v = in.Deref();
    if (v.IsNull()) return false;
    if (v.Is(Type::Boolean)) return v.Int() != 0;
    return ToBool(v);
}

void AppendText(std::string& out, const Value& in) {
    const Value& v = in.Deref();
    switch (v.type()) {
        case Type::Empty: return;
        case Type::Null: Throw(kInvalidUseOfNull);
        case Type::Boolean: out += v.Int() ? "True" : "False"; return;
        case Type::Byte:
        case Type::Integer:
        case Type::Long: text::AppendInteger(out, v.Int()); return;
        case Type::Currency: text::AppendCurrency(out, v.Int()); return;
        case Type::Single: text::AppendSingle(out, v.Sng()); return;
        case Type::Double: text::AppendDouble(out, v.Dbl()); return;
        case Type::Date: text::AppendDate(out, v.Dbl()); return;
        case Type::String: out += v.StrView(); return;
        case Type::Object: AppendText(out, Unwrap(v)); return;
        default: Throw(kTypeMismatch);
    }
}

std::string ToText(const Value& v) {
    std::string out;
    AppendText(out, v);
    return out;
}

void AppendHostText(std::string& out, const Value& in) {
    const Value& v = in.Deref();
    if (v.IsNull()) return;
    AppendText(out, v);
}

bool IsNumericValue(const Value& in) {
    const Value& v = in.Deref();
    if (v.Is(Type::String)) {
        double d = 0;
        return text::ParseNumber(v.StrView(), d);
    }
    if (v.Is(Type::Date)) return false;
    return IsNumericType(v.type());
}

Value NumericOperand(const Value& in) {
    const Value& v = in.Deref();
    if (v.IsString()) return Value::Double(ToDouble(v));
    if (v.IsObject()) return NumericOperand(Unwrap(v));
    if (v.IsArray()) Throw(kTypeMismatch);
    return v;
}

}  // namespace vbs

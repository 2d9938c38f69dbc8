#include "vbscript/operators.h"

#include <cmath>
#include <limits>

#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/text/cp1251.h"

namespace vbs {

namespace {

// Order of the numeric subtypes in arithmetic: the result takes the higher one.
enum Rank {
    kByte = 1,
    kInteger = 2,
    kLong = 3,
    kSingle = 4,
    kDouble = 5,
    kCurrency = 6,
    kDate = 7
};

int RankOf(const Value& v) {
    switch (v.type()) {
        case Type::Byte: return kByte;
        case Type::Empty:
        case Type::Boolean:
        case Type::Integer: return kInteger;
        case Type::Long: return kLong;
        case Type::Single: return kSingle;
        case Type::Double: return kDouble;
        case Type::Currency: return kCurrency;
        case Type::Date: return kDate;
        default: Throw(kTypeMismatch);
    }
}

// An integer result in the smallest subtype from `rank` up that holds it; a Double
// beyond Long.
Value FitInteger(std::int64_t r, int rank) {
    if (rank <= kByte && r >= 0 && r <= 255) return Value::Byte(r);
    if (rank <= kInteger && r >= -32768 && r <= 32767) return Value::Integer(r);
    if (r >= -2147483648LL && r <= 2147483647LL) return Value::Long(r);
    return Value::Double(static_cast<double>(r));
}

Value CheckedDouble(double d) {
    if (!std::isfinite(d)) Throw(kOverflow);
    return Value::Double(d);
}

Value CheckedDate(double d) {
    if (!std::isfinite(d)) Throw(kOverflow);
    return Value::Date(d);
}

Value CurrencyOf(long double scaled) {
    scaled = std::nearbyint(scaled);
    if (!(scaled >= -9.223372036854775807e18L && scaled <= 9.223372036854775807e18L))
        Throw(kOverflow);
    return Value::Currency(static_cast<std::int64_t>(scaled));
}

bool IsTextOrEmpty(const Value& v) { return v.IsString() || v.IsEmpty(); }

Value JoinStrings(const Value& a, const Value& b) {
    std::string out;
    out.reserve(a.StrView().size() + b.StrView().size());
    out += a.StrView();
    out += b.StrView();
    return Value::String(out);
}

// The operand of \, Mod and the bitwise operators: an integer subtype.
Value IntegerOperand(const Value& v) {
    switch (v.type()) {
        case Type::Empty: return Value::Integer(0);
        case Type::Boolean: return Value::Integer(v.Int());
        case Type::Byte:
        case Type::Integer:
        case Type::Long: return v;
        default: return Value::Long(ToLong(v));
    }
}

}  // namespace

Value Arith(ArithOp op, const Value& a0, const Value& b0) {
    const Value& ar = a0.Deref();
    const Value& br = b0.Deref();
    if (ar.IsNull() || br.IsNull()) return Value::Null();
    if (op == ArithOp::Add && IsTextOrEmpty(ar) && IsTextOrEmpty(br) &&
        (ar.IsString() || br.IsString()))
        return JoinStrings(ar, br);
    Value a = NumericOperand(ar);
    Value b = NumericOperand(br);
    if (a.IsNull() || b.IsNull()) return Value::Null();
    int ra = RankOf(a), rb = RankOf(b);
    int rank = ra > rb ? ra : rb;
    if (rank <= kLong) {
        std::int64_t x = a.Int(), y = b.Int();
        std::int64_t r = op == ArithOp::Add ? x + y : op == ArithOp::Sub ? x - y : x * y;
        return FitInteger(r, rank);
    }
    if (rank == kCurrency && ra != kSingle && rb != kSingle && ra != kDouble && rb != kDouble &&
        ra != kDate && rb != kDate) {
        long double x = static_cast<long double>(ToCurrency(a));
        long double y = static_cast<long double>(ToCurrency(b));
        if (op == ArithOp::Add) return CurrencyOf(x + y);
        if (op == ArithOp::Sub) return CurrencyOf(x - y);
        return CurrencyOf(x * y / 10000.0L);
    }
    double x = ToDouble(a), y = ToDouble(b);
    double r = op == ArithOp::Add ? x + y : op == ArithOp::Sub ? x - y : x * y;
    if (rank == kDate) {
        if (op == ArithOp::Sub && ra == kDate && rb == kDate) return CheckedDouble(r);
        if (op != ArithOp::Mul) return CheckedDate(r);
        return CheckedDouble(r);
    }
    if (rank == kSingle && ra != kLong && rb != kLong) {
        float f = static_cast<float>(r);
        if (std::isfinite(f)) return Value::Single(f);
    }
    return CheckedDouble(r);
}

Value Divide(const Value& a0, const Value& b0) {
    const Value& ar = a0.Deref();
    const Value& br = b0.Deref();
    if (ar.IsNull() || br.IsNull()) return Value::Null();
    Value a = NumericOperand(ar);
    Value b = NumericOperand(br);
    double x = ToDouble(a), y = ToDouble(b);
    if (y == 0) Throw(x == 0 || std::isnan(x) ? kOverflow : kDivisionByZero);
    int ra = RankOf(a), rb = RankOf(b);
    double r = x / y;
    if ((ra == kSingle || rb == kSingle) && ra <= kSingle && rb <= kSingle && ra != kLong &&
        rb != kLong) {
        float f = static_cast<float>(r);
        if (std::isfinite(f)) return Value::Single(f);
    }
    return CheckedDouble(r);
}

namespace {

// The common part of \ and Mod: operands rounded to integers, result typed by them.
template <typename F>
Value IntegerDivision(const Value& a0, const Value& b0, F f) {
    const Value& ar = a0.Deref();
    const Value& br = b0.Deref();
    if (ar.IsNull() || br.IsNull()) return Value::Null();
    Value a = IntegerOperand(NumericOperand(ar));
    Value b = IntegerOperand(NumericOperand(br));
    if (b.Int() == 0) Throw(kDivisionByZero);
    int rank = RankOf(a) > RankOf(b) ? RankOf(a) : RankOf(b);
    std::int64_t r = f(a.Int(), b.Int());
    if (rank == kByte) return Value::Byte(r);
    if (rank == kInteger && r >= -32768 && r <= 32767) return Value::Integer(r);
    if (r < -2147483648LL || r > 2147483647LL) Throw(kOverflow);
    return Value::Long(r);
}

}  // namespace

Value IntDivide(const Value& a, const Value& b) {
    return IntegerDivision(a, b, [](std::int64_t x, std::int64_t y) { return x / y; });
}

Value Modulo(const Value& a, const Value& b) {
    return IntegerDivision(a, b, [](std::int64_t x, std::int64_t y) { return x % y; });
}

Value Power(const Value& a0, const Value& b0) {
    const Value& ar = a0.Deref();
    const Value& br = b0.Deref();
    if (ar.IsNull() || br.IsNull()) return Value::Null();
    double x = ToDouble(NumericOperand(ar)), y = ToDouble(NumericOperand(br));
    if (x < 0 && y != std::floor(y)) Throw(kInvalidCall);
    if (x == 0 && y < 0) Throw(kInvalidCall);
    return CheckedDouble(std::pow(x, y));
}

Value Negate(const Value& a0) {
    const Value& ar = a0.Deref();
    if (ar.IsNull()) return Value::Null();
    Value a = NumericOperand(ar);
    switch (a.type()) {
        case Type::Empty: return Value::Integer(0);
        case Type::Boolean:
        case Type::Byte:
        case Type::Integer: return FitInteger(-a.Int(), kInteger);
        case Type::Long: return FitInteger(-a.Int(), kLong);
        case Type::Currency:
            if (a.Int() == std::numeric_limits<std::int64_t>::min()) Throw(kOverflow);
            return Value::Currency(-a.Int());
        case Type::Single: return Value::Single(-a.Sng());
        case Type::Double: return Value::Double(-a.Dbl());
        case Type::Date: return Value::Date(-a.Dbl());
        default: Throw(kTypeMismatch);
    }
}

Value Not(const Value& a0) {
    const Value& ar = a0.Deref();
    if (ar.IsNull()) return Value::Null();
    if (ar.Is(Type::Boolean)) return Value::Bool(!ar.BoolValue());
    Value a = IntegerOperand(NumericOperand(ar));
    if (a.Is(Type::Byte)) return Value::Byte(~a.Int() & 0xff);
    if (a.Is(Type::Integer)) return Value::Integer(~a.Int());
    return Value::Long(~a.Int());
}

Value Logic(LogicOp op, const Value& a0, const Value& b0) {
    const Value& ar = a0.Deref();
    const Value& br = b0.Deref();
    if (ar.IsNull() || br.IsNull()) {
        // Null is "unknown": the result is known only when the other side decides it.
        const Value& other = ar.IsNull() ? br : ar;
        if (other.IsNull()) return Value::Null();
        bool otherTrue = ToBool(other);
        switch (op) {
            case LogicOp::And:
                if (!otherTrue)
                    return other.Is(Type::Boolean) ? Value::Bool(false) : Value::Integer(0);
                return Value::Null();
            case LogicOp::Or:
                if (otherTrue) return other.Is(Type::Boolean) ? Value::Bool(true) : other;
                return Value::Null();
            case LogicOp::Imp:
                if (br.IsNull() && !ToBool(ar)) return Value::Bool(true);
                if (ar.IsNull() && otherTrue)
                    return other.Is(Type::Boolean) ? Value::Bool(true) : other;
                return Value::Null();
            default: return Value::Null();
        }
    }
    if (ar.Is(Type::Boolean) && br.Is(Type::Boolean)) {
        bool x = ar.BoolValue(), y = br.BoolValue();
        switch (op) {
            case LogicOp::And: return Value::Bool(x && y);
            case LogicOp::Or: return Value::Bool(x || y);
            case LogicOp::Xor: return Value::Bool(x != y);
            case LogicOp::Eqv: return Value::Bool(x == y);
            case LogicOp::Imp: return Value::Bool(!x || y);
        }
    }
    Value a = IntegerOperand(NumericOperand(ar));
    Value b = IntegerOperand(NumericOperand(br));
    std::int64_t x = a.Int(), y = b.Int(), r = 0;
    switch (op) {
        case LogicOp::And: r = x & y; break;
        case LogicOp::Or: r = x | y; break;
        case LogicOp::Xor: r = x ^ y; break;
        case LogicOp::Eqv: r = ~(x ^ y); break;
        case LogicOp::Imp: r = ~x | y; break;
    }
    int rank = RankOf(a) > RankOf(b) ? RankOf(a) : RankOf(b);
    if (rank == kByte) return Value::Byte(r & 0xff);
    if (rank == kInteger) return Value::Integer(static_cast<std::int16_t>(r));
    return Value::Long(static_cast<std::int32_t>(r));
}

namespace {

int CompareNumbers(double x, double y) { return x < y ? -1 : x > y ? 1 : 0; }

int CompareStrings(std::string_view x, std::string_view y, bool textCompare) {
    if (textCompare) return text::CompareText(x, y);
    int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

int Compare(const Value& a0, const Value& b0, bool literal, bool textCompare) {
    // An object's default value is held here; other operands are read in place.
    Value heldA, heldB;
    const Value& ar = a0.Deref().IsObject() ? (heldA = Unwrap(a0)) : a0.Deref();
    const Value& br = b0.Deref().IsObject() ? (heldB = Unwrap(b0)) : b0.Deref();
    if (ar.IsNull() || br.IsNull()) return kCompareNull;
    if (ar.IsArray() || br.IsArray()) Throw(kTypeMismatch);
    bool sa = ar.IsString(), sb = br.IsString();
    if (sa && sb) return CompareStrings(ar.StrView(), br.StrView(), textCompare);
    if (sa || sb) {
        const Value& other = sa ? br : ar;
        if (other.IsEmpty()) return CompareStrings(ar.StrView(), br.StrView(), textCompare);
        if (literal) {
            double x = 0, y = 0;
            if (IsNumericValue(ar) && IsNumericValue(br)) {
                x = ToDouble(ar);
                y = ToDouble(br);
                return CompareNumbers(x, y);
            }
        }
        // A number is less than any string.
        return sa ? 1 : -1;
    }
    if (ar.Is(Type::Currency) && br.Is(Type::Currency))
        return ar.Int() < br.Int() ? -1 : ar.Int() > br.Int() ? 1 : 0;
    auto integral = [](const Value& v) {
        return v.Is(Type::Long) || v.Is(Type::Integer) || v.Is(Type::Byte) || v.Is(Type::Boolean) ||
               v.IsEmpty();
    };
    if (integral(ar) && integral(br)) {
        std::int64_t x = ar.Int(), y = br.Int();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // A Single meets a Double at the Single's precision: CSng(0.001 * 0.001) = 0.000001.
    if ((ar.Is(Type::Single) && br.Is(Type::Double)) ||
        (ar.Is(Type::Double) && br.Is(Type::Single))) {
        float x = static_cast<float>(ToDouble(ar)), y = static_cast<float>(ToDouble(br));
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return CompareNumbers(ToDouble(ar), ToDouble(br));
}

bool SameObject(const Value& a0, const Value& b0) {
    const Value& a = a0.Deref();
    const Value& b = b0.Deref();
    if (!a.IsObject() || !b.IsObject()) Throw(kObjectRequired);
    return a.Obj() == b.Obj();
}

void AppendConcat(std::string& out, const Value& v) {
    const Value& value = v.Deref();
    switch (value.type()) {
        case Type::String: out += value.StrView(); return;
        case Type::Null:
        case Type::Empty: return;
        default: AppendText(out, value);
    }
}

}  // namespace vbs

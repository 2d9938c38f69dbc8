// Abs, Atn, Cos, Exp, Fix, Int, Log, Rnd, Randomize, Round, Sgn, Sin, Sqr, Tan.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/operators.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

// The last step of each function built on Math: an infinity or a NaN becomes Overflow, so neither
// reaches the script as a Double.
Value Checked(double d) {
    if (!std::isfinite(d)) Throw(kOverflow);
    return Value::Double(d);
}

// A math function of a Double: Null gives Null.
template <double (*F)(double)>
Value Math(Vm&, Value* a, int) {
    if (a[0].IsNull()) return Value::Null();
    return Checked(F(ToDouble(a[0])));
}

double Atn(double x) { return std::atan(x); }
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
double Tan(double x) { return std::tan(x); }
// Exp(710) exceeds the largest Double and overflows. A large negative argument just gives 0.
double Exp(double x) {
    double r = std::exp(x);
    if (!std::isfinite(r)) Throw(kOverflow);
    return r;
}
double Log(double x) {
    // Refuses zero, negatives and NaN before the logarithm is taken. Otherwise Log(0) would be
    // minus infinity, and Checked would report it as Overflow.
    if (!(x > 0)) Throw(kInvalidCall);
    return std::log(x);
}
double Sqr(double x) {
    if (x < 0) Throw(kInvalidCall);
    return std::sqrt(x);
}

}  // namespace

// Abs, Fix and Int keep the subtype of their argument where it holds the result.
Value AbsOf(const Value& arg) {
    // A shortcut for Double, which needs no NumericOperand.
    if (arg.Is(Type::Double)) return Value::Double(std::fabs(arg.Dbl()));
    Value v = NumericOperand(arg);
    switch (v.type()) {
        case Type::Null: return v;
        case Type::Empty: return Value::Integer(0);
        case Type::Boolean:
        case Type::Integer:
            // -32768 has no positive counterpart in an Integer, so the result moves up to Long. A
            // Boolean comes back as an Integer.
            return v.Int() == -32768 ? Value::Long(32768) : Value::Integer(std::llabs(v.Int()));
        case Type::Byte: return v;
        case Type::Long:
            // The same step up for the smallest Long: the result is the Double 2147483648.
            return v.Int() == -2147483648LL ? Value::Double(2147483648.0)
                                            : Value::Long(std::llabs(v.Int()));
        case Type::Currency:
            // The smallest Currency has no positive counterpart.
            if (v.Int() == INT64_MIN) Throw(kOverflow);
            return Value::Currency(std::llabs(v.Int()));
        case Type::Single: return Value::Single(std::fabs(v.Sng()));
        case Type::Date: return Value::Date(std::fabs(v.Dbl()));
        default: return Value::Double(std::fabs(ToDouble(v)));
    }
}

namespace {

Value Abs(Vm&, Value* a, int) { return AbsOf(a[0]); }

// These two are the whole difference between Fix and Int: for -2.5 Trunc gives -2 and Floor gives
// -3.
double Trunc(double x) { return std::trunc(x); }
double Floor(double x) { return std::floor(x); }

// Fix and Int share this body, with F as the rounding. Whole subtypes need no work, and a Boolean
// becomes an Integer. The other numeric subtypes are rounded and put back into their own subtype.
template <double (*F)(double)>
Value Truncate(Vm&, Value* a, int) {
    Value v = NumericOperand(a[0]);
    switch (v.type()) {
        case Type::Null: return v;
        case Type::Empty: return Value::Integer(0);
        case Type::Boolean: return Value::Integer(v.Int());
        case Type::Byte:
        case Type::Integer:
        case Type::Long: return v;
        case Type::Currency: {
            // In whole units, exactly: a Double would round the largest amounts. Int
            // of the smallest Currency lies beyond the range.
            std::int64_t units = v.Int() / 10000;
            // Integer division drops the fraction towards zero, which suits Fix. Int must go one
            // lower for a negative amount with a fraction: -2.5 is held as -25000, the division
            // gives -2 with remainder -5000, and the result is -3.
            if (F == Floor && v.Int() % 10000 < 0) --units;
            std::int64_t scaled;
            if (__builtin_mul_overflow(units, std::int64_t{10000}, &scaled)) Throw(kOverflow);
            return Value::Currency(scaled);
        }
        case Type::Single: return Value::Single(static_cast<float>(F(v.Sng())));
        case Type::Date: return Value::Date(F(v.Dbl()));
        default: return Value::Double(F(ToDouble(v)));
    }
}

Value Sgn(Vm&, Value* a, int) {
    double d = ToDouble(a[0]);
    return Value::Integer(d > 0 ? 1 : d < 0 ? -1 : 0);
}

// Round of a number (NumericOperand's result, not Null) to `digits` (0 or more):
// halves to even.
Value RoundNumber(const Value& v, int digits) {
    // Whole numbers have nothing to round, so they come back unchanged whatever `digits` is.
    switch (v.type()) {
        case Type::Empty: return Value::Integer(0);
        case Type::Boolean:  // Round(True) is True
        case Type::Byte:
        case Type::Integer:
        case Type::Long: return v;
        default: break;
    }
    double x = ToDouble(v);
    double r;
    if (digits == 0) {
        r = RoundEven(x);
    } else if (digits > 15) {
        // This many decimals is about all a Double can hold, so the value stays as it is. The
        // branch also keeps `digits` within the table below.
        r = x;
    } else {
        static constexpr double kScale[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // Scales up, rounds to a whole number and scales back: 0.125 with 2 digits becomes 12.5,
        // then the even 12, then 0.12.
        double scale = kScale[digits];
        double scaled = x * scale;
        // For a huge value such as 1E300 with 15 digits the product overflows. Such a number has
        // no decimals to lose, so it is returned unchanged.
        if (!std::isfinite(scaled)) return v;
        r = RoundEven(scaled) / scale;
    }
    // The work was done in Double; these lines restore the argument's subtype.
    if (v.Is(Type::Single)) return Value::Single(static_cast<float>(r));
    if (v.Is(Type::Currency)) return Value::Currency(ToCurrency(Value::Double(r)));
    if (v.Is(Type::Date)) return Value::Date(r);
    return Value::Double(r);
}

// Round(x[, digits]).
Value Round(Vm&, Value* a, int n) {
    Value v = NumericOperand(a[0]);
    // Null is returned before the digits are read, so Round(Null, -1) is Null and not an error.
    if (v.IsNull()) return v;
    int digits = Given(a, n, 1) ? ToLong(a[1]) : 0;
    if (digits < 0) Throw(kInvalidCall);
    return RoundNumber(v, digits);
}

}  // namespace

// The rounding entry for callers outside this unnamed namespace. Round refuses negative digits,
// but this function does not check them: the caller must pass 0 or more, since the number indexes
// a table.
Value RoundOf(const Value& arg, int digits) {
    if (arg.Is(Type::Double)) return RoundNumber(arg, digits);
    Value v = NumericOperand(arg);
    if (v.IsNull()) return v;
    return RoundNumber(v, digits);
}

namespace {

// VBScript's generator: a 24-bit linear congruential sequence.
float NextRnd(Vm& vm) {
    // Only the low 24 bits are kept, so wraparound in the multiplication does no harm. From seed 0
    // the next seed is 0xc39ec3, which gives about 0.764.
    vm.rndSeed = (vm.rndSeed * 0x43fd43fdu + 0xc39ec3u) & 0xffffffu;
    // Dividing by 2^24 gives a result from 0 up to but not including 1. A 24-bit integer fits a
    // float exactly, so nothing is rounded. The value is stored for Rnd(0).
    vm.lastRnd = static_cast<float>(vm.rndSeed) / 16777216.0f;
    return vm.lastRnd;
}

Value Rnd(Vm& vm, Value* a, int n) {
    if (!Given(a, n, 0)) return Value::Single(NextRnd(vm));
    if (a[0].IsNull()) Throw(kInvalidUseOfNull);
    float x = static_cast<float>(ToDouble(a[0]));
    // Rnd(0) repeats the last number and does not advance the sequence.
    if (x == 0) return Value::Single(vm.lastRnd);
    if (x < 0) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        // A negative argument replaces the whole seed, so the same argument gives the same number
        // each time. For -1 the bits are 0xBF800000; adding the top byte 0xBF and masking leaves
        // 0x8000BF.
        vm.rndSeed = (bits + (bits >> 24)) & 0xffffffu;
    }
    return Value::Single(NextRnd(vm));
}

Value Randomize(Vm& vm, Value* a, int n) {
    double seed;
    if (Given(a, n, 0)) {
        seed = ToDouble(a[0]);
    } else {
        // Set only when the clock supplies the seed; a seed given by the script can be repeated.
        vm.unrepeatable = true;
        auto now = std::chrono::system_clock::now().time_since_epoch();
        seed = static_cast<double>(
                   std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86400000) /
               1000.0;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &seed, sizeof bits);
    std::uint32_t high = static_cast<std::uint32_t>(bits >> 32);
    // Folds the upper half of the Double, 16 bits onto 16, into bits 8 to 23. Seed 1 has the upper
    // half 0x3FF00000, which gives 0x3FF000. The lower half is not used, so seeds that differ only
    // there act alike.
    high = ((high & 0xffff) ^ (high >> 16)) << 8;
    // The low byte of the old seed survives, so Randomize with the same number need not restart
    // the same sequence. Calling Rnd with a negative number just before fixes that byte too.
    vm.rndSeed = (vm.rndSeed & 0xff) | (high & 0xffff00u);
    return Value();
}

}  // namespace

// Rnd and Randomize share rndSeed on the Vm, so the order in which a script calls them matters.
// The Math rows add a Null answer and the finite check around plain functions of a Double.
void AddMathBuiltins(std::vector<Builtin>& out) {
    out.insert(out.end(), {
                              {"abs", 1, 1, Abs},
                              {"atn", 1, 1, Math<Atn>},
                              {"cos", 1, 1, Math<Cos>},
                              {"exp", 1, 1, Math<Exp>},
                              {"fix", 1, 1, Truncate<Trunc>},
                              {"int", 1, 1, Truncate<Floor>},
                              {"log", 1, 1, Math<Log>},
                              {"rnd", 0, 1, Rnd},
                              {"randomize", 0, 1, Randomize},
                              {"round", 1, 2, Round},
                              {"sgn", 1, 1, Sgn},
                              {"sin", 1, 1, Math<Sin>},
                              {"sqr", 1, 1, Math<Sqr>},
                              {"tan", 1, 1, Math<Tan>},
                          });
}

}  // namespace vbs

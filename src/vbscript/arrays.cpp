#include "vbscript/arrays.h"

#include "vbscript/convert.h"
#include "vbscript/errors.h"

namespace vbs {

namespace {

std::size_t ElementCount(const std::vector<std::int32_t>& upper) {
    if (upper.empty()) return 0;  // Dim a(): no dimensions yet
    std::size_t n = 1;
    for (std::int32_t u : upper) {
        std::size_t extent = static_cast<std::size_t>(static_cast<std::int64_t>(u) + 1);
        // At most 16 M elements (256 MB): VBScript's "Out of memory" rather than the
        // machine's.
        if (extent != 0 && n > (std::size_t{1} << 24) / extent) Throw(kOutOfMemory);
        n *= extent;
    }
    return n;
}

}  // namespace

Value NewArray(const std::vector<std::int32_t>& upper, bool fixed) {
    auto* a = new ArrayObj();
    Value v = Value::AdoptArray(a);
    a->upper = upper;
    a->fixed = fixed;
    a->data.resize(ElementCount(upper));
    return v;
}

Value ArrayOf(std::vector<Value> values) {
    auto* a = new ArrayObj();
    Value v = Value::AdoptArray(a);
    a->upper = {static_cast<std::int32_t>(values.size()) - 1};
    a->data = std::move(values);
    return v;
}

Value CopyArray(const ArrayObj& array) {
    auto* a = new ArrayObj();
    Value v = Value::AdoptArray(a);
    a->upper = array.upper;
    a->data = array.data;
    return v;
}

Value& ElementAt(ArrayObj& array, const Value* indexes, int count) {
    if (count != array.Dims() || count == 0) Throw(kSubscriptOutOfRange);
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (int d = 0; d < count; ++d) {
        const Value& iv = indexes[d].Deref();
        std::int64_t i;
        if (iv.Is(Type::Integer) || iv.Is(Type::Long) || iv.Is(Type::Byte)) {
            i = iv.Int();
        } else {
            double x = RoundEven(ToDouble(iv));
            if (!(x >= -2147483648.0 && x <= 2147483647.0)) Throw(kSubscriptOutOfRange);
            i = static_cast<std::int64_t>(x);
        }
        std::int64_t upper = array.upper[d];
        if (i < 0 || i > upper) Throw(kSubscriptOutOfRange);
        offset += static_cast<std::size_t>(i) * stride;
        stride *= static_cast<std::size_t>(upper + 1);
    }
    return array.data[offset];
}

std::int32_t BoundValue(const Value& v) {
    std::int32_t u = ToLong(v);
    if (u < -1) Throw(kSubscriptOutOfRange);
    return u;
}

void ReDimVariable(Value& variable, const std::vector<std::int32_t>& upper, bool preserve) {
    Value& var = variable.Deref();
    if (var.IsArray() && (var.Arr()->fixed || var.Arr()->locks > 0)) Throw(kArrayLocked);
    if (!preserve || !var.IsArray() || var.Arr()->Dims() == 0) {
        var = NewArray(upper);
        return;
    }
    ArrayObj& old = *var.Arr();
    if (old.Dims() != static_cast<int>(upper.size())) Throw(kSubscriptOutOfRange);
    for (int d = 0; d + 1 < old.Dims(); ++d)
        if (old.upper[d] != upper[d]) Throw(kSubscriptOutOfRange);
    if (old.refs == 1) {
        old.data.resize(ElementCount(upper));
        old.upper = upper;
        return;
    }
    Value fresh = NewArray(upper);
    std::size_t keep = std::min(old.data.size(), fresh.Arr()->data.size());
    for (std::size_t i = 0; i < keep; ++i) fresh.Arr()->data[i] = old.data[i];
    var = std::move(fresh);
}

void EraseVariable(Value& variable) {
    Value& var = variable.Deref();
    if (!var.IsArray()) Throw(kTypeMismatch);
    ArrayObj& a = *var.Arr();
    if (a.locks > 0) Throw(kArrayLocked);
    if (a.fixed) {
        for (Value& e : a.data) e.Clear();
        return;
    }
    // A dynamic array stays an array, without dimensions, as Dim a() makes it.
    var = NewArray({});
}

}  // namespace vbs

#include "vbscript/arrays.h"

#include <algorithm>

#include "vbscript/convert.h"
#include "vbscript/errors.h"

namespace vbs {

namespace {

// At most 16 M elements (256 MB): VBScript's "Out of memory" rather than the machine's.
constexpr std::size_t kMaxElements = std::size_t{1} << 24;

std::size_t ElementCount(const std::vector<std::int32_t>& upper) {
    if (upper.empty()) return 0;  // Dim a(): no dimensions yet
    std::size_t n = 1;
    for (std::int32_t u : upper) {
        std::size_t extent = static_cast<std::size_t>(static_cast<std::int64_t>(u) + 1);
        if (extent != 0 && n > kMaxElements / extent) Throw(kOutOfMemory);
        n *= extent;
    }
    return n;
}

// What an array with room for `capacity` elements and `dims` dimensions costs.
std::size_t ArrayBytes(std::size_t capacity, std::size_t dims) {
    return sizeof(ArrayObj) + capacity * sizeof(Value) + dims * sizeof(std::int32_t);
}

// Charges the array up to what it costs with room for `capacity` elements, before the
// room is made.
void ChargeArray(ArrayObj& a, std::size_t capacity, std::size_t dims) {
    std::size_t bytes = ArrayBytes(capacity, dims);
    if (bytes <= a.charged) return;
    ChargeMemory(bytes - a.charged);
    a.charged = bytes;
}

// A new, empty array block, its own cost charged.
Value NewBlock(std::size_t capacity, std::size_t dims) {
    std::size_t bytes = ArrayBytes(capacity, dims);
    CountWork(bytes);  // before the charge: it may raise an interrupt
    ChargeMemory(bytes);
    ArrayObj* a;
    try {
        a = new ArrayObj();
    } catch (...) {
        RefundMemory(bytes);
        throw;
    }
    a->charged = bytes;
    Value v = Value::AdoptArray(a);
    a->data.reserve(capacity);
    return v;
}

}  // namespace

Value NewArray(const std::vector<std::int32_t>& upper, bool fixed) {
    std::size_t count = ElementCount(upper);
    Value v = NewBlock(count, upper.size());
    ArrayObj* a = v.Arr();
    a->upper = upper;
    a->fixed = fixed;
    a->data.resize(count);
    return v;
}

Value ArrayOf(std::vector<Value> values) {
    // The values' vector exists already: its cost is charged as the array takes it.
    Value v = NewBlock(0, 1);
    ArrayObj* a = v.Arr();
    ChargeArray(*a, values.capacity(), 1);
    a->upper = {static_cast<std::int32_t>(values.size()) - 1};
    a->data = std::move(values);
    return v;
}

Value CopyArray(const ArrayObj& array) {
    Value v = NewBlock(array.data.size(), array.upper.size());
    ArrayObj* a = v.Arr();
    a->upper = array.upper;
    a->data.assign(array.data.begin(), array.data.end());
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
        std::size_t count = ElementCount(upper);
        if (count > old.data.capacity()) {
            // Room to grow, as a vector makes it, so that ReDim Preserve in a loop
            // copies the elements a few times only, and charged before it is made.
            std::size_t room = std::max(count, std::min(old.data.size() * 2, kMaxElements));
            CountWork(room * sizeof(Value));
            ChargeArray(old, room, upper.size());
            old.data.reserve(room);
        }
        old.data.resize(count);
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

// Array, LBound, UBound, Split, Join, Filter.

#include <algorithm>

#include "vbscript/arrays.h"
#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/search.h"
#include "vbscript/text/cp1251.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

// Copies the arguments into a new vector, so Array() with none gives an array without elements. An
// omitted argument, as in Array(1, , 3), raises Type mismatch and leaves no hole.
Value MakeArray(Vm&, Value* a, int n) {
    std::vector<Value> values(a, a + n);
    for (Value& v : values) {
        if (v.IsMissing()) Throw(kTypeMismatch);
        OwnArray(v);  // an array argument is copied: a(0) = Array(a) holds no cycle
    }
    return ArrayOf(std::move(values));
}

// Reads the optional second argument as a dimension number counted from 1, taking 1 when it is
// absent. The range check lets callers subtract 1 and index without a test of their own; an array
// with no dimensions fails for each number.
int Dimension(const ArrayObj& arr, const Value* a, int n) {
    int d = Given(a, n, 1) ? ToLong(a[1]) : 1;
    if (d < 1 || d > arr.Dims()) Throw(kSubscriptOutOfRange);
    return d;
}

const ArrayObj& ArrayArg(const Value& v) {
    if (!v.IsArray()) Throw(kTypeMismatch);
    return *v.Arr();
}

// Lower bounds are always 0. Dimension is called only for its checks, so a bad dimension number
// still raises an error.
Value LBound(Vm&, Value* a, int n) {
    Dimension(ArrayArg(a[0]), a, n);
    return Value::Long(0);
}

Value UBound(Vm&, Value* a, int n) {
    const ArrayObj& arr = ArrayArg(a[0]);
    if (arr.Dims() == 0) Throw(kSubscriptOutOfRange);
    // The dimension counts from 1 and `upper` from 0: UBound(a, 2) reads upper[1].
    return Value::Long(arr.upper[Dimension(arr, a, n) - 1]);
}

// Split(expression[, delimiter[, count[, compare]]])
Value Split(Vm&, Value* a, int n) {
    if (a[0].IsNull()) Throw(kInvalidUseOfNull);
    TextArg s(a[0]);
    std::string delim = Given(a, n, 1) ? ToText(a[1]) : " ";
    // -1 means no limit on the number of parts; anything lower is refused.
    std::int64_t count = Given(a, n, 2) ? ToLong(a[2]) : -1;
    if (count < -1) Throw(kInvalidCall);
    std::int32_t mode = Given(a, n, 3) ? ToLong(a[3]) : 0;
    if (mode != 0 && mode != 1) Throw(kInvalidCall);
    bool text = mode == 1;
    std::vector<Value> parts;
    // This comes after the argument checks, so a bad count or compare mode is an error even for an
    // empty text. The result is an array without elements.
    if (s.size() == 0 || count == 0) return ArrayOf(std::move(parts));
    std::string_view sv = s.View();
    // The loop below steps past a match by the delimiter's size, which is zero here, so this case
    // is answered beforehand with the whole text as one part.
    if (delim.empty()) {
        parts.push_back(Value::String(sv));
        return ArrayOf(std::move(parts));
    }
    Search search(sv, delim, text);
    // The parts' vector is charged as it grows; the array then takes it over.
    Reservation held;
    std::size_t pos = 0;
    // The + 1 keeps the last place for the remainder. Split("a,b,c", ",", 2) cuts off "a", then 1
    // + 1 < 2 fails and "b,c" stays whole.
    while (count < 0 || static_cast<std::int64_t>(parts.size()) + 1 < count) {
        std::size_t at = search.Find(pos);
        if (at == std::string_view::npos) break;
        // Room goes 16, 32, 64 and so on. Hold comes before reserve, so the larger size is
        // accounted for before it is allocated.
        if (parts.size() == parts.capacity()) {
            std::size_t room = std::max<std::size_t>(16, parts.capacity() * 2);
            held.Hold(room * sizeof(Value));
            parts.reserve(room);
        }
        parts.push_back(Value::String(sv.substr(pos, at - pos)));
        pos = at + delim.size();
    }
    // What follows the last match is a part even when empty: "a," gives "a" and "".
    parts.push_back(Value::String(sv.substr(pos)));
    return ArrayOf(std::move(parts));
}

Value Join(Vm&, Value* a, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i].IsNull()) Throw(kInvalidUseOfNull);
    const ArrayObj& arr = ArrayArg(a[0]);
    if (arr.Dims() != 1) Throw(kTypeMismatch);
    std::string delim = Given(a, n, 1) ? ToText(a[1]) : " ";
    std::string out;
    Reservation held;
    PollCounter poll;
    for (std::size_t i = 0; i < arr.data.size(); ++i) {
        std::size_t before = out.size();
        if (i) out += delim;
        // A Null element adds no text but keeps its delimiter: "a", Null, "b" joined with "-" give
        // "a--b".
        if (!arr.data[i].IsNull()) AppendText(out, arr.data[i]);
        if (out.size() > StrObj::kMaxSize) Throw(kOutOfStringSpace);
        held.Hold(out.capacity());
        // The step counts the bytes added plus 16, so empty elements count as work too.
        poll.Step(out.size() - before + 16);
    }
    return Value::String(out);
}

// Filter(strings, value[, include[, compare]])
Value Filter(Vm&, Value* a, int n) {
    const ArrayObj& arr = ArrayArg(a[0]);
    if (arr.Dims() != 1) Throw(kTypeMismatch);
    if (a[1].IsNull()) Throw(kInvalidUseOfNull);
    std::string what = ToText(a[1]);
    bool include = Given(a, n, 2) ? ToBool(a[2]) : true;
    // Any nonzero mode means a text comparison here, while Split accepts only 0 and 1.
    bool text = Given(a, n, 3) && ToLong(a[3]) != 0;
    std::vector<Value> kept;
    PollCounter poll;
    for (const Value& v : arr.data) {
        TextArg s(v);
        bool found = Search(s.View(), what, text).Find(0) != Search::npos;
        // Elements are kept as text, so the number 12 comes back as the string "12".
        if (found == include) kept.push_back(Value::String(s.View()));
        poll.Step(s.size() + 16);
    }
    return ArrayOf(std::move(kept));
}

}  // namespace

// Each row gives the script name in lower case, the fewest and most arguments, and the function.
// The functions read their required arguments without a check and ask Given about the rest, so
// lowering a minimum here needs a matching Given test there.
void AddArrayBuiltins(std::vector<Builtin>& out) {
    out.insert(out.end(), {
                              {"array", 0, 255, MakeArray},
                              {"lbound", 1, 2, LBound},
                              {"ubound", 1, 2, UBound},
                              {"split", 1, 4, Split},
                              {"join", 1, 2, Join},
                              {"filter", 2, 4, Filter},
                          });
}

}  // namespace vbs

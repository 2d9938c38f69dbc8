#pragma once
// Value: the Variant of the engine. Sixteen bytes: a subtype and an inline payload.
// Numbers, Booleans, dates, Empty and Null live inside the value, and so does a text of
// up to kShortString bytes (every coordinate, every number's text): it takes no block
// and costs the memory budget nothing. Longer strings, arrays and objects are
// reference-counted blocks that the value points to. Whichever way a string is kept,
// its subtype is String and StrView() reads it.
//
// The subtype codes are VBScript's VarType numbers, so VarType() reads them directly.
// One internal subtype, Ref, exists only in the slots of ByRef parameters: it points at
// the caller's variable and is followed on every read and write.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vbscript/memory.h"

namespace vbs {

enum class Type : std::uint16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Error = 10,  // only as an omitted optional argument (f(1, , 3))
    Boolean = 11,
    Byte = 17,
    Array = 8204,  // vbArray + vbVariant: every script array holds Variants
    Ref = 0x7f00,  // internal: a ByRef parameter's link to the caller's variable
};

class Value;
class Vm;

// The header of every counted block.
struct Counted {
    std::uint32_t refs = 1;
};

// A string's bytes, allocated in one block with the header: `size` of them used,
// room for `capacity` (a string that grows by appends keeps room to grow in place).
struct StrObj : Counted {
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    char* Data() { return reinterpret_cast<char*>(this + 1); }
    const char* Data() const { return reinterpret_cast<const char*>(this + 1); }
    std::string_view View() const { return {Data(), size}; }

    // The longest string a script may build: far beyond any line of G-code, and small
    // enough that a runaway script meets "Out of string space" before the machine
    // runs out of memory.
    static constexpr std::size_t kMaxSize = std::size_t{1} << 28;

    // A block for `size` bytes (uninitialised, plus a terminating zero), with room for
    // `capacity` (at least `size`).
    static StrObj* Allocate(std::size_t size) { return Allocate(size, size); }
    static StrObj* Allocate(std::size_t size, std::size_t capacity);
    static StrObj* Make(std::string_view text);
    static void Free(StrObj* s);
};

// A script array: dimensions with upper bounds (lower bounds are always 0), elements
// with the first index running fastest, so ReDim Preserve of the last dimension is a
// plain resize. An array created by Dim a(n) is fixed; one whose elements are passed
// ByRef is locked while the call runs; neither can be ReDim'd or erased then.
//
// The bytes charged to the module's budget for the array are in `charged`
// (arrays.cpp keeps them up to date).
struct ArrayObj : Counted {
    ~ArrayObj();                      // refunds `charged` (defined where Value is complete)
    std::vector<std::int32_t> upper;  // one per dimension; -1 for an empty dimension
    std::vector<Value> data;
    bool fixed = false;
    std::uint32_t locks = 0;
    std::size_t charged = 0;
    int Dims() const { return static_cast<int>(upper.size()); }
};

// Kinds of member access on an object.
enum class Access : std::uint8_t {
    Get,   // read a property or call a method for its value
    Call,  // call as a statement, result unused
    Let,   // assign a value (last argument)
    Set,   // assign an object reference (last argument)
};

// An object a script can hold: the Err object, instances of script classes. Members
// are addressed by interned name ids (Module::Intern), resolved when code compiles.
class Object : public Counted {
public:
    virtual ~Object() { RefundMemory(charged); }
    virtual std::string_view TypeName() const = 0;
    // Performs `obj.name(args)` (name -1: the default member). For Let and Set the
    // assigned value is the last of `args`.
    virtual Value Invoke(Vm& vm, int name, Access access, Value* args, int count) = 0;
    // The value of the default member, used when the object meets an operator or a
    // conversion; raises "Object doesn't support this property or method" if none.
    virtual Value DefaultValue();
    // For Each over the object: its elements as an array; raises "Object not a
    // collection" if it has none.
    virtual Value Elements();
    // Called when the last reference goes; the default deletes the object.
    virtual void Release() { delete this; }

    // The bytes charged to the module's budget for the object (NewObject).
    std::size_t charged = 0;
};

// A new object of class T, charged to the running module's budget with `extra` bytes
// beyond the object itself (what it holds in its own vectors).
template <typename T, typename... Args>
T* NewObject(std::size_t extra, Args&&... args) {
    const std::size_t bytes = sizeof(T) + extra;
    ChargeMemory(bytes);
    T* object;
    try {
        object = new T(std::forward<Args>(args)...);
    } catch (...) {
        RefundMemory(bytes);
        throw;
    }
    object->charged = bytes;
    return object;
}

// Always inlined: the instruction loop copies and drops values in nearly every
// instruction, and is too large for the compiler to inline these on its own.
#if defined(__GNUC__)
#define VBS_INLINE [[gnu::always_inline]] inline
#else
#define VBS_INLINE inline
#endif

class Value {
public:
    // The longest text kept inside the value.
    static constexpr std::size_t kShortString = 14;

    Value() noexcept : type_(Type::Empty), u_{0} {}
    ~Value() { Drop(); }
    VBS_INLINE Value(const Value& o) noexcept {
        CopyBytes(o);
        Hold();
    }
    VBS_INLINE Value(Value&& o) noexcept {
        CopyBytes(o);
        o.type_ = Type::Empty;
        o.u_.i = 0;
    }
    VBS_INLINE Value& operator=(const Value& o) noexcept {
        if (this != &o) {
            Value copy(o);
            Swap(copy);
        }
        return *this;
    }
    VBS_INLINE Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            Drop();
            CopyBytes(o);
            o.type_ = Type::Empty;
            o.u_.i = 0;
        }
        return *this;
    }
    void Swap(Value& o) noexcept {
        Value t(std::move(o));
        o.CopyBytes(*this);
        CopyBytes(t);
        t.type_ = Type::Empty;
    }

    // Constructors of each subtype.
    static Value Null() { return Value(Type::Null); }
    static Value Bool(bool b) { return Value(Type::Boolean, b ? -1 : 0); }
    static Value Byte(std::int64_t v) { return Value(Type::Byte, v); }
    static Value Integer(std::int64_t v) { return Value(Type::Integer, v); }
    static Value Long(std::int64_t v) { return Value(Type::Long, v); }
    static Value Currency(std::int64_t scaled) { return Value(Type::Currency, scaled); }
    static Value Double(double d) {
        Value v(Type::Double);
        v.u_.d = d;
        return v;
    }
    static Value Single(float f) {
        Value v(Type::Single);
        v.u_.i = 0;
        v.u_.f = f;
        return v;
    }
    static Value Date(double d) {
        Value v(Type::Date);
        v.u_.d = d;
        return v;
    }
    static Value String(std::string_view s) {
        Value v(Type::String);
        if (s.size() <= kShortString) {
            v.type_ = ShortType(s.size());
            std::memcpy(v.ShortBytes(), s.data(), s.size());
        } else {
            v.u_.s = StrObj::Make(s);
        }
        return v;
    }
    // Takes over a block (or null for "").
    static Value AdoptString(StrObj* s) {
        Value v(Type::String);
        v.u_.s = s;
        return v;
    }
    static Value AdoptArray(ArrayObj* a) {
        Value v(Type::Array);
        v.u_.a = a;
        return v;
    }
    static Value AdoptObject(Object* o) {
        Value v(Type::Object);
        v.u_.o = o;
        return v;
    }
    static Value ObjectRef(Object* o) {
        if (o) ++o->refs;
        return AdoptObject(o);
    }
    static Value Nothing() { return AdoptObject(nullptr); }
    static Value Missing() { return Value(Type::Error); }
    bool IsMissing() const { return type_ == Type::Error; }
    static Value MakeRef(Value* target) {
        Value v(Type::Ref);
        v.u_.ref = target;
        return v;
    }

    Type type() const { return IsShort() ? Type::String : type_; }
    bool Is(Type t) const { return type() == t; }
    bool IsEmpty() const { return type_ == Type::Empty; }
    bool IsNull() const { return type_ == Type::Null; }
    bool IsString() const { return type_ == Type::String || IsShort(); }
    bool IsObject() const { return type_ == Type::Object; }
    bool IsArray() const { return type_ == Type::Array; }
    bool IsRef() const { return type_ == Type::Ref; }

    // Raw payloads; valid only for the matching subtype.
    std::int64_t Int() const { return u_.i; }  // Boolean, Byte, Integer, Long, Currency
    bool BoolValue() const { return u_.i != 0; }
    double Dbl() const { return u_.d; }  // Double, Date
    float Sng() const { return u_.f; }
    // The block of a string held in one (null for "" and for a short string).
    StrObj* Str() const { return IsShort() ? nullptr : u_.s; }
    std::string_view StrView() const {
        if (IsShort()) return {ShortBytes(), ShortSize()};
        return u_.s ? u_.s->View() : std::string_view();
    }
    // Whether two values are the same bits: the same number, the same block.
    bool SameAs(const Value& o) const {
        if (type_ != o.type_) return false;
        if (IsShort()) return std::memcmp(ShortBytes(), o.ShortBytes(), ShortSize()) == 0;
        return u_.i == o.u_.i;
    }
    // Whether the string is kept inside the value.
    bool IsShort() const { return (static_cast<std::uint16_t>(type_) & kShortFlag) != 0; }
    ArrayObj* Arr() const { return u_.a; }
    Object* Obj() const { return u_.o; }
    Value* Target() const { return u_.ref; }

    // The value itself, or the variable a Ref points to.
    Value& Deref() { return type_ == Type::Ref ? *u_.ref : *this; }
    const Value& Deref() const { return type_ == Type::Ref ? *u_.ref : *this; }

    void Clear() noexcept {
        Drop();
        type_ = Type::Empty;
        u_.i = 0;
    }

private:
    explicit Value(Type t, std::int64_t i = 0) : type_(t), u_{i} {}

    // A short string's subtype field: the flag and its length; its bytes follow the
    // field, in the rest of the value.
    static constexpr std::uint16_t kShortFlag = 0x8000;
    static Type ShortType(std::size_t size) {
        return static_cast<Type>(kShortFlag | static_cast<std::uint16_t>(size));
    }
    std::size_t ShortSize() const { return static_cast<std::uint16_t>(type_) & 0xff; }
    char* ShortBytes() { return reinterpret_cast<char*>(this) + sizeof(Type); }
    const char* ShortBytes() const { return reinterpret_cast<const char*>(this) + sizeof(Type); }
    VBS_INLINE void CopyBytes(const Value& o) noexcept {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof(Value));
    }

    // The block's counter, or null when the value holds no counted block.
    VBS_INLINE Counted* Block() const {
        // Empty, Null and the numbers come first: one comparison lets them pass.
        if (static_cast<std::uint16_t>(type_) < static_cast<std::uint16_t>(Type::String))
            return nullptr;
        switch (type_) {
            case Type::String: return u_.s;
            case Type::Array: return u_.a;
            case Type::Object: return u_.o;
            default: return nullptr;
        }
    }
    VBS_INLINE void Hold() noexcept {
        if (Counted* c = Block()) ++c->refs;
    }
    VBS_INLINE void Drop() noexcept {
        Counted* c = Block();
        if (c && --c->refs == 0) Destroy();
    }
    void Destroy() noexcept;
#undef VBS_INLINE

    Type type_;
    char shortHead_[6];  // the first bytes of a short string
    union Payload {
        std::int64_t i;
        double d;
        float f;
        StrObj* s;
        ArrayObj* a;
        Object* o;
        Value* ref;
    } u_;
};

static_assert(sizeof(Value) == 16);

}  // namespace vbs

#include "vbscript/value.h"

#include <new>

#include "vbscript/errors.h"

namespace vbs {

StrObj* StrObj::Allocate(std::size_t size, std::size_t capacity) {
    if (size > kMaxSize) Throw(kOutOfStringSpace);
    if (capacity > kMaxSize) capacity = kMaxSize;
    if (capacity < size) capacity = size;
    CountWork(size);  // before the charge: it may raise an interrupt
    const std::size_t bytes = sizeof(StrObj) + capacity + 1;
    ChargeMemory(bytes);
    void* block;
    try {
        block = ::operator new(bytes);
    } catch (const std::bad_alloc&) {
        // The machine ran out before the budget did (a smaller `ulimit -v`).
        RefundMemory(bytes);
        MemoryBudget::Exhausted();
    }
    StrObj* s = new (block) StrObj();
    s->size = static_cast<std::uint32_t>(size);
    s->capacity = static_cast<std::uint32_t>(capacity);
    s->Data()[size] = '\0';
    return s;
}

StrObj* StrObj::Make(std::string_view text) {
    StrObj* s = Allocate(text.size());
    std::memcpy(s->Data(), text.data(), text.size());
    return s;
}

void StrObj::Free(StrObj* s) {
    RefundMemory(sizeof(StrObj) + s->capacity + 1);
    s->~StrObj();
    ::operator delete(s);
}

constinit thread_local Running t_running;

void OverBudget(std::size_t bytes) {
    t_running.used -= bytes;
    MemoryBudget::Exhausted();
}

void MemoryBudget::Exhausted() {
    VbError e(kOutOfMemory);
    e.fatal = true;
    throw e;
}

ArrayObj::~ArrayObj() { RefundMemory(charged); }

Value Object::DefaultValue() { throw VbError(kNoSuchMember); }

Value Object::Elements() { throw VbError(451); }

namespace {

// Freeing an array or an object frees what it holds, which may free more: a list of
// ten thousand linked objects, an array nested ten thousand deep. Blocks freed while
// another is being freed wait in a queue that the outermost free works off, so the
// C++ stack stays flat however deep the data is.
struct Dying {
    ArrayObj* array;
    Object* object;
};
thread_local bool t_freeing = false;
thread_local std::vector<Dying> t_queue;

void FreeNow(const Dying& d) {
    if (d.array) delete d.array;
    else d.object->Release();
}

}  // namespace

void Value::Destroy() noexcept {
    if (type_ == Type::String) {
        StrObj::Free(u_.s);
        return;
    }
    Dying d{type_ == Type::Array ? u_.a : nullptr, type_ == Type::Object ? u_.o : nullptr};
    if (!d.array && !d.object) return;
    if (t_freeing) {
        t_queue.push_back(d);
        return;
    }
    t_freeing = true;
    FreeNow(d);
    while (!t_queue.empty()) {
        Dying next = t_queue.back();
        t_queue.pop_back();
        FreeNow(next);
    }
    t_freeing = false;
}

}  // namespace vbs

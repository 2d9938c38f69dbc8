#include "vbscript/value.h"

#include <new>

#include "vbscript/errors.h"

namespace vbs {

StrObj* StrObj::Allocate(std::size_t size) {
    if (size > 0x7fffffffu) Throw(kOutOfStringSpace);
    void* block = ::operator new(sizeof(StrObj) + size + 1);
    StrObj* s = new (block) StrObj();
    s->size = static_cast<std::uint32_t>(size);
    s->Data()[size] = '\0';
    return s;
}

StrObj* StrObj::Make(std::string_view text) {
    StrObj* s = Allocate(text.size());
    std::memcpy(s->Data(), text.data(), text.size());
    return s;
}

void StrObj::Free(StrObj* s) {
    s->~StrObj();
    ::operator delete(s);
}

Value Object::DefaultValue() { throw VbError(kNoSuchMember); }

void Value::Destroy() noexcept {
    switch (type_) {
        case Type::String: StrObj::Free(u_.s); break;
        case Type::Array: delete u_.a; break;
        case Type::Object: u_.o->Release(); break;
        default: break;
    }
}

}  // namespace vbs

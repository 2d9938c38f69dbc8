/*
 * Implements the run-time behaviour of the objects a script can hold. Member access enters through
 * Invoke with a name id (negative for the default member), an access kind and the arguments;
 * procedures are then run through Vm::CallProc, while fields and the Err properties are handled
 * here. An Instance registers itself with the Vm on construction and unregisters on destruction,
 * unless Detach has cut that link first. Errors leave as exceptions, except from
 * Instance::Release, which drops them or defers them to the Vm.
 */
#include "vbscript/objects.h"

#include "vbscript/arrays.h"
#include "vbscript/convert.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

constexpr std::string_view kRuntimeSource = "Microsoft VBScript runtime error";

// True when argument `i` was really passed. In `Err.Raise 5, , "x"` the second argument occupies a
// slot but is marked missing, so both the count and the marker are tested; the count goes first
// because it guards the array access.
bool Given(const Value* args, int count, int i) {
    return i < count && !args[i].Deref().IsMissing();
}

}  // namespace

// ---- Err ----

void ErrObject::Set(const VbError& e) {
    // Copies a caught error into Err. Only an empty source is filled in, chosen by whether the
    // number belongs to the compiler or the run time; an empty description stays empty.
    number = e.number;
    description = e.description;
    source = e.source.empty()
                 ? std::string(IsCompileError(e.number) ? "Microsoft VBScript compilation error"
                                                        : kRuntimeSource)
                 : e.source;
    helpFile = e.helpFile;
    helpContext = e.helpContext;
}

void ErrObject::Clear() {
    number = 0;
    description.clear();
    source.clear();
    helpFile.clear();
    helpContext = 0;
}

// Works on the unsigned bit pattern. Facility 0x800A carries a VBScript number in its low 16 bits:
// 0x800A01B6 gives 0x1B6, which is 438. Other codes are looked up in the table, and one not found
// there comes back unchanged, still negative if it was.
std::int32_t ErrorOfHresult(std::int32_t hresult) {
    std::uint32_t h = static_cast<std::uint32_t>(hresult);
    if ((h & 0xffff0000u) == 0x800a0000u) return static_cast<std::int32_t>(h & 0xffff);
    static constexpr struct {
        std::uint32_t hresult;
        std::int32_t number;
    } kKnown[] = {
        {0x80004001, 445},  // E_NOTIMPL
        {0x80004002, 430},  // E_NOINTERFACE
        {0x80020001, 438},  // DISP_E_UNKNOWNINTERFACE
        {0x80020003, 438},  // DISP_E_MEMBERNOTFOUND
        {0x80020004, 448},  // DISP_E_PARAMNOTFOUND
        {0x80020005, 13},   // DISP_E_TYPEMISMATCH
        {0x80020006, 438},  // DISP_E_UNKNOWNNAME
        {0x80020007, 446},  // DISP_E_NONAMEDARGS
        {0x80020008, 458},  // DISP_E_BADVARTYPE
        {0x8002000A, 6},    // DISP_E_OVERFLOW
        {0x8002000B, 9},    // DISP_E_BADINDEX
        {0x8002000C, 447},  // DISP_E_UNKNOWNLCID
        {0x8002000D, 10},   // DISP_E_ARRAYISLOCKED
        {0x8002000E, 450},  // DISP_E_BADPARAMCOUNT
        {0x8002000F, 449},  // DISP_E_PARAMNOTOPTIONAL
        {0x80020011, 451},  // DISP_E_NOTACOLLECTION
        {0x80028CA0, 13},   // TYPE_E_TYPEMISMATCH
        {0x80028CA1, 9},    // TYPE_E_OUTOFBOUNDS
        {0x80028CA2, 57},   // TYPE_E_IOERROR
        {0x80030002, 432},  // STG_E_FILENOTFOUND
        {0x80030003, 76},   // STG_E_PATHNOTFOUND
        {0x80030004, 67},   // STG_E_TOOMANYOPENFILES
        {0x80030005, 70},   // STG_E_ACCESSDENIED
        {0x80030008, 7},    // STG_E_INSUFFICIENTMEMORY
        {0x80030070, 61},   // STG_E_MEDIUMFULL
        {0x80040154, 429},  // REGDB_E_CLASSNOTREG
        {0x800401F3, 429},  // CO_E_CLASSSTRING
        {0x80070005, 70},   // E_ACCESSDENIED
        {0x8007000E, 7},    // E_OUTOFMEMORY
        {0x80070057, 5},    // E_INVALIDARG
        {0x800706BA, 462},  // RPC_E_SERVER_UNAVAILABLE
    };
    for (const auto& k : kKnown)
        if (k.hresult == h) return k.number;
    return hresult;
}

// Builds the error without throwing it or changing `err`. An argument passed as an empty string
// still counts as given, so it blocks the fallback to what `err` holds.
VbError RaisedError(const ErrObject& err, const Value* args, int count) {
    if (count < 1 || count > 5 || !Given(args, count, 0)) Throw(kWrongArguments);
    std::int32_t number = ToLong(args[0]);
    if (number == 0 || number > 0xffff) Throw(kInvalidCall);
    // Must come before the description is chosen, so that the default text belongs to the
    // translated number: 0x80070057 becomes 5 and gets the text of 5.
    if (number < 0) number = ErrorOfHresult(number);
    std::string source = Given(args, count, 1) ? ToText(args[1])
                         : err.source.empty()  ? std::string(kRuntimeSource)
                                               : err.source;
    std::string description = Given(args, count, 2)     ? ToText(args[2])
                              : err.description.empty() ? std::string(ErrorDescription(number))
                                                        : err.description;
    VbError e(number, std::move(description), std::move(source));
    e.helpFile = Given(args, count, 3) ? ToText(args[3]) : err.helpFile;
    e.helpContext = Given(args, count, 4) ? ToLong(args[4]) : err.helpContext;
    return e;
}

// Dispatches on the member's name, compared with lower-case literals, so NameOf has to deliver
// that form. Properties return an empty Value when assigned. Clear and raise come after the check
// that refuses assignment, since they can only be called.
Value ErrObject::Invoke(Vm& vm, int name, Access access, Value* args, int count) {
    std::string_view member = name < 0 ? "number" : std::string_view(vm.NameOf(name));
    bool assign = access == Access::Let;
    // The single value of an assignment; an indexed form such as `Err.Number(1) = 2` brings more
    // than one argument and is refused.
    auto assigned = [&]() -> const Value& {
        if (count != 1) Throw(kWrongArguments);
        return args[0].Deref();
    };
    if (access == Access::Set) Throw(kNoSuchMember);
    if (member == "number") {
        if (assign) number = ToLong(assigned());
        else if (count != 0) Throw(kWrongArguments);
        return assign ? Value() : Value::Long(number);
    }
    if (member == "description") {
        if (assign) description = ToText(assigned());
        return assign ? Value() : Value::String(description);
    }
    if (member == "source") {
        if (assign) source = ToText(assigned());
        return assign ? Value() : Value::String(source);
    }
    if (member == "helpfile") {
        if (assign) helpFile = ToText(assigned());
        return assign ? Value() : Value::String(helpFile);
    }
    if (member == "helpcontext") {
        if (assign) helpContext = ToLong(assigned());
        return assign ? Value() : Value::Long(helpContext);
    }
    if (assign) Throw(kNoSuchMember);
    if (member == "clear") {
        if (count != 0) Throw(kWrongArguments);
        Clear();
        return Value();
    }
    if (member == "raise") throw RaisedError(*this, args, count);
    Throw(kNoSuchMember);
}

// ---- instances ----

Instance::Instance(Vm& vm, ClassInfo& cls) : vm_(&vm), cls_(cls) {
    // Array fields get their array at once, with the flag false when they were declared without
    // bounds; other fields keep the default Value.
    fields_.resize(cls.fields.size());
    for (std::size_t i = 0; i < cls.fields.size(); ++i)
        if (cls.fields[i].isArray)
            fields_[i] = NewArray(cls.fields[i].bounds, !cls.fields[i].bounds.empty());
    // Tracked last: if NewArray throws, the destructor does not run, and the Vm would be left with
    // a pointer to a dead instance.
    vm.Track(this);
}

Instance::~Instance() {
    if (vm_) vm_->Untrack(this);
}

// Afterwards InvokeMember raises "object required" before it touches the emptied fields, and
// Release skips the terminator. The fields are swapped into a local first, so code reached while
// they are freed finds `fields_` already empty.
void Instance::Detach() {
    vm_ = nullptr;
    std::vector<Value> fields;
    fields.swap(fields_);
    ++refs;  // the fields may hold the last reference to this instance
    fields.clear();
    --refs;
}

// Frees the instance, running Class_Terminate first if the class has one and the Vm still allows
// it.
void Instance::Release() {
    if (vm_ && cls_.terminate && vm_->RunsTerminators()) {
        // Class_Terminate runs with the instance still alive; errors in it are
        // ignored, as VBScript does.
        refs = 1;
        try {
            vm_->CallProc(cls_.terminate, this, nullptr, 0);
        } catch (const VbError& e) {
            // Nothing may leave a release. A fatal error waits for the module's
            // next check, which raises it.
            if (e.fatal) vm_->Defer(std::current_exception());
        } catch (...) {
            // An interrupt or what the host hook threw stops the code that runs
            // after the terminator too: it waits for the module's next check.
            vm_->Defer(std::current_exception());
        }
        if (--refs > 0) return;  // the terminator stored Me somewhere
    }
    delete this;
}

// Looks up by the same rules as InvokeMember but answers null where that one throws, so a caller
// can test for a procedure first.
Proc* Instance::MethodFor(int name, Access access, bool inside) const {
    if (name < 0) name = cls_.defaultMember;
    auto it = cls_.members.find(name);
    if (it == cls_.members.end()) return nullptr;
    const ClassMember& m = it->second;
    if (!m.isPublic && !inside) return nullptr;
    switch (access) {
        case Access::Get:
        case Access::Call: return m.method ? m.method : m.get;
        case Access::Let: return m.let;
        case Access::Set: return m.set;
    }
    return nullptr;
}

Value Instance::Invoke(Vm&, int name, Access access, Value* args, int count) {
    return InvokeMember(name, access, args, count, false);
}

// Reaches a field, an element of an array field, the default member of an object in a field, or a
// procedure, in that order. A private member used from outside gives the same error as one that
// does not exist.
Value Instance::InvokeMember(int name, Access access, Value* args, int count, bool inside) {
    if (!vm_) Throw(kObjectRequired);
    int id = name < 0 ? cls_.defaultMember : name;
    auto it = cls_.members.find(id);
    if (it == cls_.members.end() || (!it->second.isPublic && !inside)) Throw(kNoSuchMember);
    const ClassMember& m = it->second;
    Value self = Value::ObjectRef(this);  // keeps the instance alive during the call
    if (m.field >= 0) {
        Value& field = fields_[m.field];
        bool assign = access == Access::Let || access == Access::Set;
        // In an assignment the new value is the last argument, after the indexes: `obj.Grid(2, 3)
        // = 7` arrives with count 3, so there are 2 indexes and the value is args[2]. An
        // assignment therefore needs a count of at least 1.
        int indexes = assign ? count - 1 : count;
        if (assign && access == Access::Set) {
            const Value& v = args[count - 1].Deref();
            if (!v.IsObject()) Throw(kObjectRequired);
        }
        if (indexes == 0) {
            if (assign) {
                Value v = args[count - 1].Deref();
                OwnArray(v);
                field = std::move(v);
                return Value();
            }
            return field;
        }
        if (field.IsArray()) {
            Value& element = ElementAt(*field.Arr(), args, indexes);
            if (assign) {
                Value v = args[count - 1].Deref();
                OwnArray(v);
                element = std::move(v);
                return Value();
            }
            return element;
        }
        // Indexes on a field holding an object go to that object's default member, with the
        // arguments and access unchanged, so an assigned value travels along. A field holding
        // Nothing falls through to the type mismatch.
        if (field.IsObject() && field.Obj())
            return field.Obj()->Invoke(*vm_, -1, access, args, count);
        Throw(kTypeMismatch);
    }
    Proc* proc = nullptr;
    switch (access) {
        case Access::Get:
        case Access::Call: proc = m.method ? m.method : m.get; break;
        case Access::Let: proc = m.let; break;
        case Access::Set: proc = m.set ? m.set : nullptr; break;
    }
    // The member exists but lacks a procedure for this access, for example a property with only a
    // Get that is being assigned.
    if (!proc) {
        if (access == Access::Let || access == Access::Set) Throw(kIllegalAssignment);
        Throw(kNoSuchMember);
    }
    return vm_->CallProc(proc, this, args, count);
}

Value Instance::DefaultValue() {
    if (cls_.defaultMember < 0) Throw(kNoSuchMember);
    return InvokeMember(-1, Access::Get, nullptr, 0, false);
}

// Only the unnamed default member exists, and it can be called or read but not assigned. The
// procedure runs with no instance, so it has no Me.
Value ProcRef::Invoke(Vm& vm, int name, Access access, Value* args, int count) {
    if (name >= 0 || access == Access::Let || access == Access::Set) Throw(kNoSuchMember);
    return vm.CallProc(&proc_, nullptr, args, count);
}

Value ProcRef::DefaultValue() { return vm_.CallProc(&proc_, nullptr, nullptr, 0); }

// The byte size of the fields is passed along because they live in a vector outside the object
// itself.
Value NewInstance(Vm& vm, ClassInfo& cls) {
    auto* instance = NewObject<Instance>(cls.fields.size() * sizeof(Value), vm, cls);
    // Ownership passes to `v` before Class_Initialize runs, so an error thrown there releases the
    // instance as the stack unwinds.
    Value v = Value::AdoptObject(instance);
    if (cls.initialize) vm.CallProc(cls.initialize, instance, nullptr, 0);
    return v;
}

}  // namespace vbs

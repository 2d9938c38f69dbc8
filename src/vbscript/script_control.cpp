/*
 * Gives a host program a VBScript engine behind one class, with a module that is built on first
 * use and replaced when the language is set. AddCode, Eval and Run go through one guard that
 * refuses to start while an interrupt is pending, runs the work under the module's memory budget
 * and turns the engine's exceptions into ScriptError. Globals live in the module, so code added by
 * one call is there for the next until SetLanguage discards it. StateImage and Disassemble bypass
 * the guard and read the module directly.
 */
#include "vbscript/script_control.h"

#include <new>
#include <stdexcept>
#include <type_traits>

#include "vbscript/disassembler.h"

#include "vbscript/compiler.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/objects.h"
#include "vbscript/parser.h"
#include "vbscript/text/cp1251.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

std::string Message(const std::string& description, int line) {
    if (line <= 0) return description;
    return description + " (line " + std::to_string(line) + ")";
}

// A source set on the error wins; the number decides between the two stock names only when it is
// empty.
std::string SourceOf(const VbError& e) {
    if (!e.source.empty()) return e.source;
    return IsCompileError(e.number) ? "Microsoft VBScript compilation error"
                                    : "Microsoft VBScript runtime error";
}

// Writes a module's state as bytes for StateImage: every item with its length or
// its type first, so that two different states never give the same bytes.
class StateWriter {
public:
    // False once the state cannot be told from values.
    bool Ok() const { return ok_; }
    std::string Take() { return std::move(out_); }

    template <typename T>
    void Raw(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!Room(sizeof v)) return;
        out_.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // The length prefix keeps neighbouring texts apart: "ab", "c" is written as 2 ab 1 c, and "a",
    // "bc" as 1 a 2 bc.
    void Text(std::string_view text) {
        Raw(static_cast<std::uint64_t>(text.size()));
        if (Room(text.size())) out_.append(text);
    }
    void Put(const Value& value) {
        // References are followed first, so a variable reached through one gives the same bytes as
        // the value itself. The type tag then keeps an Integer 1 distinct from a Long 1.
        const Value& v = value.Deref();
        Raw(static_cast<std::uint16_t>(v.type()));
        switch (v.type()) {
            case Type::Empty:
            case Type::Null:
            case Type::Error: break;
            case Type::Integer:
            case Type::Long:
            case Type::Currency:
            case Type::Boolean:
            case Type::Byte: Raw(v.Int()); break;
            // Bit for bit: -0 and 0 are written differently by some conversions.
            case Type::Double:
            case Type::Date: Raw(v.Dbl()); break;
            case Type::Single: Raw(v.Sng()); break;
            case Type::String: Text(v.StrView()); break;
            case Type::Array: PutArray(*v.Arr()); break;
            case Type::Object:
                // Nothing is a value; an object has an identity and a state of its own.
                if (v.Obj() != nullptr) ok_ = false;
                break;
            default: ok_ = false; break;
        }
    }

private:
    // The number of dimensions precedes the bounds, so bounds cannot be read as elements. Elements
    // go back through Put, which lets arrays nest, and the loop stops at the first failure instead
    // of walking the rest of a large array.
    void PutArray(const ArrayObj& a) {
        Raw(static_cast<std::uint64_t>(a.upper.size()));
        for (std::int32_t bound : a.upper) Raw(bound);
        Raw(a.fixed);
        for (const Value& element : a.data) {
            if (!ok_) return;
            Put(element);
        }
    }
    // An image of exactly kMaxStateImage bytes still fits. Failure is sticky: once ok_ is false, a
    // smaller item that would fit is refused as well, so no image with a gap is built.
    bool Room(std::size_t bytes) {
        if (out_.size() + bytes > ScriptControl::kMaxStateImage) ok_ = false;
        return ok_;
    }

    std::string out_;
    bool ok_ = true;
};

}  // namespace

// The base class is initialised before the members, so Message reads description before it is
// moved from.
ScriptError::ScriptError(int number, std::string description, int line, std::string source)
    : std::runtime_error(Message(description, line)),
      number_(number),
      description_(std::move(description)),
      line_(line),
      source_(std::move(source)) {}

ScriptInterrupted::ScriptInterrupted() : ScriptError(0, "Script interrupted", 0) {}

struct ScriptControl::Impl {
    // The module goes first: its tear-down may still call the hook and read the
    // interrupt.
    ~Impl() { vm.reset(); }

    std::string language;
    // Null until Module or NewModule creates it. Members are destroyed in reverse order, so
    // without the reset in the destructor this would go after the hook and the interrupt flag.
    std::unique_ptr<Vm> vm;
    std::function<void()> hook;
    std::atomic<bool> interrupt{false};
    std::size_t memoryLimit = MemoryBudget::kDefaultLimit;
    std::string result;
    // The procedure of the last Run, so that a call per pixel looks its name up once.
    std::string lastProcedure;
    // A slot number is valid only for the module it was looked up in; -1 forces a new lookup.
    int lastSlot = -1;

    Vm& Module() {
        if (!vm) NewModule();
        return *vm;
    }

    void NewModule() {
        // The old module is released before the new one is built, so the two never hold memory
        // together. If construction throws, vm stays null and the next Module call tries again.
        vm.reset();
        vm = std::make_unique<Vm>();
        vm->memory.SetLimit(memoryLimit);
        vm->hook = hook;
        vm->interrupt = &interrupt;
        lastProcedure.clear();
        lastSlot = -1;
    }

    void CheckInterrupt() const {
        if (interrupt.load(std::memory_order_relaxed)) throw ScriptInterrupted();
    }

    // Runs an operation of the module with the module's budget, turning the engine's
    // errors into the host's. An interrupt or fatal error deferred during the
    // operation wins over its result and over any error that came after it; the
    // machine running out of memory is VBScript's "Out of memory".
    template <typename F>
    auto Guarded(F f) -> decltype(f(std::declval<Vm&>())) {
        // The flag is only read here, so after an interrupt each guarded call fails until
        // ClearInterrupt or SetLanguage resets it.
        CheckInterrupt();
        try {
            Vm& m = Module();
            ModuleScope scope(&m.memory, &m);
            try {
                if constexpr (std::is_void_v<decltype(f(m))>) {
                    f(m);
                    m.RaiseDeferred();
                } else {
                    auto r = f(m);
                    m.RaiseDeferred();
                    return r;
                }
            } catch (...) {
                // If something was deferred, this throws and replaces the current exception;
                // otherwise the original is rethrown.
                m.RaiseDeferred();
                throw;
            }
        } catch (const VbError& e) {
            throw ScriptError(e.number, e.description, e.line, SourceOf(e));
        } catch (const Interrupt&) {
            throw ScriptInterrupted();
        } catch (const std::bad_alloc&) {
            throw OutOfMemory();
        } catch (const std::length_error&) {
            throw OutOfMemory();
        }
    }

    static ScriptError OutOfMemory() {
        return ScriptError(kOutOfMemory, std::string(ErrorDescription(kOutOfMemory)), 0,
                           "Microsoft VBScript runtime error");
    }
};

ScriptControl::ScriptControl() : impl_(std::make_unique<Impl>()) {}

ScriptControl::~ScriptControl() = default;

// The name is checked before anything changes, so an unsupported one leaves the current module
// intact. Case is ignored in the check, but Language returns the caller's spelling.
void ScriptControl::SetLanguage(std::string_view language) {
    std::string lower(language);
    text::LowerCase(lower);
    if (lower != "vbscript")
        throw ScriptError(kInvalidCall, "Language not supported: '" + std::string(language) + "'",
                          0);
    impl_->interrupt.store(false);
    impl_->language = std::string(language);
    try {
        impl_->NewModule();
    } catch (const std::bad_alloc&) {
        throw Impl::OutOfMemory();
    }
}

void ScriptControl::SetMemoryLimit(std::size_t bytes) {
    // Kept here as well, so that modules created later get the same limit.
    impl_->memoryLimit = bytes;
    if (impl_->vm) impl_->vm->memory.SetLimit(bytes);
}

std::size_t ScriptControl::MemoryLimit() const { return impl_->memoryLimit; }

std::size_t ScriptControl::MemoryUsed() const { return impl_->vm ? impl_->vm->memory.Used() : 0; }

const std::string& ScriptControl::Language() const { return impl_->language; }

void ScriptControl::AddCode(std::string_view code) {
    impl_->Guarded([&](Vm& vm) {
        // The whole text is parsed before any of it runs, so a syntax error near the end keeps the
        // earlier statements from executing.
        std::unique_ptr<Program> program = ParseProgram(code);
        vm.RunMain(CompilePiece(vm, *program));
    });
}

std::string ScriptControl::Eval(std::string_view expression) {
    return impl_->Guarded([&](Vm& vm) {
        std::unique_ptr<Program> program = ParseExpression(expression);
        Value v = vm.Evaluate(CompileEval(vm, *program));
        std::string out;
        AppendHostText(out, v);
        return out;
    });
}

// The returned view points into impl.result, so it must be copied if it is needed after a later
// Run or after the control is destroyed.
std::string_view ScriptControl::Run(std::string_view procedure, std::span<const ScriptArg> args) {
    return impl_->Guarded([&](Vm& vm) -> std::string_view {
        Impl& impl = *impl_;
        if (impl.lastSlot < 0 || procedure != impl.lastProcedure) {
            impl.lastSlot = vm.FindGlobal(procedure);
            impl.lastProcedure = std::string(procedure);
        }
        Global* g = impl.lastSlot >= 0 ? &vm.GlobalAt(impl.lastSlot) : nullptr;
        if (!g || g->kind != GlobalKind::Procedure) {
            // Forgetting the slot makes the next call look the name up again, so a procedure added
            // in between is found.
            impl.lastSlot = -1;
            throw VbError(kSubNotDefined, std::string(ErrorDescription(kSubNotDefined)) + ": '" +
                                              std::string(procedure) + "'");
        }
        for (const ScriptArg& arg : args) {
            if (auto* l = std::get_if<std::int32_t>(&arg)) vm.Push(Value::Long(*l));
            else if (auto* d = std::get_if<double>(&arg)) vm.Push(Value::Double(*d));
            else vm.Push(Value::String(std::get<std::string>(arg)));
        }
        Value r = vm.CallPushed(g->proc, static_cast<int>(args.size()));
        impl.result.clear();
        AppendHostText(impl.result, r);
        return impl.result;
    });
}

void ScriptControl::SetHostHook(std::function<void()> hook) {
    // Copied first for modules created later, then moved into the present one.
    impl_->hook = hook;
    if (impl_->vm) impl_->vm->hook = std::move(hook);
}

void ScriptControl::RequestInterrupt() noexcept {
    // Relaxed order is enough because the flag publishes no other data.
    impl_->interrupt.store(true, std::memory_order_relaxed);
}

void ScriptControl::ClearInterrupt() noexcept {
    impl_->interrupt.store(false, std::memory_order_relaxed);
}

// Without a module the result is an empty string, which differs from nullopt, the answer for a
// state that cannot be compared.
std::optional<std::string> ScriptControl::StateImage() const {
    if (!impl_->vm) return std::string();
    const Vm& vm = *impl_->vm;
    if (vm.unrepeatable) return std::nullopt;
    StateWriter w;
    w.Raw(vm.GlobalCount());
    for (int slot = 0; slot < vm.GlobalCount() && w.Ok(); ++slot) {
        const Global& g = vm.GlobalAt(slot);
        w.Text(g.name);
        w.Raw(g.kind);
        // Procedures and classes come from the code, the same in both modules.
        if (g.kind == GlobalKind::Variable || g.kind == GlobalKind::Constant) w.Put(g.value);
    }
    // Later random numbers depend on these, so modules with equal variables may still differ here.
    w.Raw(vm.rndSeed);
    w.Raw(vm.lastRnd);
    const ErrObject& err = vm.Err();
    w.Raw(err.number);
    w.Text(err.description);
    w.Text(err.source);
    w.Text(err.helpFile);
    w.Raw(err.helpContext);
    // Checked again after the loop, since the Err texts can also exceed the size limit.
    if (!w.Ok()) return std::nullopt;
    return w.Take();
}

// Creates the module if there is none. A slot without a proc, such as a plain variable's, is
// reported like an unknown name.
std::string ScriptControl::Disassemble(std::string_view procedure) {
    Vm& vm = impl_->Module();
    const int slot = vm.FindGlobal(procedure);
    if (slot < 0 || !vm.GlobalAt(slot).proc)
        throw ScriptError(35, "Sub or Function not defined: '" + std::string(procedure) + "'", 0);
    return vbs::Disassemble(*vm.GlobalAt(slot).proc, vm);
}

}  // namespace vbs

#include "vbscript/vm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "vbscript/arrays.h"
#include "vbscript/builtins.h"
#include "vbscript/compiler.h"
#include "vbscript/convert.h"
#include "vbscript/lexer.h"
#include "vbscript/objects.h"
#include "vbscript/operators.h"
#include "vbscript/parser.h"
#include "vbscript/regexp.h"

namespace vbs {

void Poll() {
    if (Vm* vm = t_running.vm) vm->Poll();
}

void CountLargeWork(std::size_t bytes) {
    // An instruction costs about as much as copying a few hundred bytes.
    if (Vm* vm = t_running.vm)
        vm->Charge(static_cast<int>(std::min<std::size_t>(bytes / 256, Vm::kHookInterval)));
}

Vm::Vm() {
    stack_ = static_cast<Value*>(std::calloc(kStackSize, sizeof(Value)));
    if (!stack_) throw std::bad_alloc();
    built_ = sp_ = stack_;
    stackEnd_ = stack_ + kStackSize;
    globals_.reserve(kMaxGlobals);
    frames_.reserve(kMaxFrames);  // frames never move: the loop holds pointers to them
    err_ = new ErrObject();
    {
        // The library's tables are shared by every module: nothing of them is charged.
        ModuleScope outside(nullptr, nullptr);
        builtins_ = BuiltinTable();
    }
}

Vm::~Vm() {
    // Release what the module holds; instances still alive afterwards are in cycles,
    // which are broken here (without Class_Terminate, as the module is gone).
    ModuleScope scope(&memory, this);
    tearingDown_ = true;
    teardownEnd_ = std::chrono::steady_clock::now() + kTeardownTime;
    deferred_ = nullptr;
    Unwind(0, nullptr);
    for (Global& g : globals_) g.value.Clear();
    // Nothing of the module runs any more: what a terminator deferred is dropped.
    stopTerminators_ = true;
    deferred_ = nullptr;
    while (instances_) {
        Instance* i = instances_;
        ++i->refs;
        Untrack(i);
        i->Detach();
        if (--i->refs == 0) delete i;
    }
    Value::AdoptObject(err_);
    for (Value* p = stack_; p < built_; ++p) p->~Value();
    std::free(stack_);
    procs_.clear();
    classes_.clear();
    locks_.clear();
    deferred_ = nullptr;
}

// ---- the module ----

int Vm::GlobalSlot(std::string_view name) {
    std::string key = Lower(name);
    auto it = globalIndex_.find(key);
    if (it != globalIndex_.end()) return it->second;
    if (globals_.size() >= kMaxGlobals) Throw(kOutOfMemory);
    int slot = static_cast<int>(globals_.size());
    globals_.emplace_back();
    globals_.back().name = std::string(name);
    globalIndex_.emplace(std::move(key), slot);
    return slot;
}

int Vm::FindGlobal(std::string_view name) const {
    auto it = globalIndex_.find(Lower(name));
    return it == globalIndex_.end() ? -1 : it->second;
}

int Vm::Intern(std::string_view name) {
    std::string key = Lower(name);
    auto it = nameIndex_.find(key);
    if (it != nameIndex_.end()) return it->second;
    int id = static_cast<int>(names_.size());
    names_.push_back(key);
    nameIndex_.emplace(std::move(key), id);
    return id;
}

Proc* Vm::NewProc() {
    procs_.push_back(std::make_unique<Proc>());
    return procs_.back().get();
}

ClassInfo* Vm::NewClass() {
    classes_.push_back(std::make_unique<ClassInfo>());
    return classes_.back().get();
}

Value Vm::ErrValue() { return Value::ObjectRef(err_); }

void Vm::Track(Instance* instance) {
    instance->next = instances_;
    if (instances_) instances_->prev = instance;
    instances_ = instance;
}

void Vm::Untrack(Instance* instance) {
    if (instance->prev) instance->prev->next = instance->next;
    else if (instances_ == instance) instances_ = instance->next;
    if (instance->next) instance->next->prev = instance->prev;
    instance->prev = instance->next = nullptr;
}

// ---- calls from C++ ----

void Vm::Push(Value v) {
    if (sp_ >= stackEnd_) Throw(kOutOfStack);
    Build(sp_ + 1);
    *sp_++ = std::move(v);
}

void Vm::RunMain(Proc* main) { CallPushed(main, 0, nullptr); }

void Vm::ExecuteText(std::string_view code, bool global) {
    std::unique_ptr<Program> program = ParseProgram(code);
    Frame* f = CurrentFrame();
    if (global || !f || f->proc->isMain) {
        RunMain(CompilePiece(*this, *program));
        return;
    }
    // Execute inside a procedure: the text sees the procedure's variables.
    ExecuteScope scope{f->proc};
    Proc* piece = CompilePiece(*this, *program, &scope);
    RunInScope(piece, *f);
}

Value Vm::EvalText(std::string_view expression) {
    std::unique_ptr<Program> program = ParseExpression(expression);
    Frame* f = CurrentFrame();
    if (!f || f->proc->isMain) return Evaluate(CompileEval(*this, *program));
    ExecuteScope scope{f->proc};
    Proc* piece = CompileEval(*this, *program, &scope);
    return RunInScope(piece, *f);
}

Value Vm::RunInScope(Proc* piece, Frame& outer) {
    Value* base = outer.base;
    Instance* me = outer.me;
    int count = outer.proc->localCount;
    for (int i = 0; i < count; ++i) Push(Value::MakeRef(&base[i].Deref()));
    return CallPushed(piece, count, me);
}

Value Vm::Evaluate(Proc* expression) { return CallPushed(expression, 0, nullptr); }

Value* Vm::SafeTop() const {
    if (frames_.empty()) return sp_;
    return std::max(sp_, FrameEnd(frames_.back()));
}

Value Vm::CallPushed(Proc* proc, int argc, Instance* me) {
    Value* base = argc == 0 ? SafeTop() : sp_ - argc;
    Value* saved = argc == 0 ? sp_ : base;
    sp_ = base + argc;
    return RunFrame(proc, me, base, argc, saved);
}

Value Vm::CallProc(Proc* proc, Instance* me, const Value* args, int argc) {
    // The new frame goes above everything a running frame may use, so that a call
    // from inside the loop (a Class_Terminate, a default member) cannot overwrite
    // operands the loop has not written back.
    Value* saved = sp_;
    Value* base = SafeTop();
    if (stackEnd_ - base < argc) Throw(kOutOfStack);
    Build(base + argc);
    sp_ = base;
    for (int i = 0; i < argc; ++i) ::new (sp_++) Value(args[i]);
    return RunFrame(proc, me, base, argc, saved);
}

// Runs `proc` on the arguments at base[0..argc) and returns its result; the stack top
// goes back to `saved` however the call ends, and on an error the arguments are
// cleared so that nothing they hold outlives the call.
Value Vm::RunFrame(Proc* proc, Instance* me, Value* base, int argc, Value* saved) {
    std::size_t entry = frames_.size();
    try {
        EnterFrame(proc, me, base, argc, locks_.size(), false);
        Value r = Execute(entry);
        sp_ = saved;
        return r;
    } catch (...) {
        for (Value* p = base; p < base + argc; ++p) p->Clear();
        sp_ = saved;
        throw;
    }
}

void Vm::EnterFrame(Proc* proc, Instance* me, Value* base, int argc, std::size_t lockBase,
                    bool popObject) {
    if (argc != proc->paramCount) Throw(kWrongArguments);
    if (frames_.size() >= kMaxFrames || stackEnd_ - base < proc->localCount + proc->maxStack)
        Throw(kOutOfStack);
    Build(base + proc->localCount + proc->maxStack);
    if (--budget_ <= 0) Tick();
    for (int i = 0; i < argc; ++i) {
        // Numbers and texts passed as values are the procedure's as they are.
        if (!base[i].IsRef() && !base[i].IsArray()) continue;
        if (proc->byVal[i]) {
            if (base[i].IsRef()) base[i] = Value(*base[i].Target());
            OwnArray(base[i]);
        } else if (base[i].IsArray()) {
            // An array passed as a value, not as a variable (AddOne (arr)): the
            // procedure changes its own copy.
            OwnArray(base[i]);
        }
    }
    Frame& f = frames_.emplace_back();
    f.proc = proc;
    f.pc = proc->code.data();
    f.base = base;
    f.me = me;
    f.lockBase = lockBase;
    f.popObject = popObject;
    sp_ = base + proc->localCount;
}

void Vm::Tick() {
    budget_ = kHookInterval;
    if (deferred_ || tearingDown_) [[unlikely]]
        RareChecks();
    if (interrupt && interrupt->load(std::memory_order_relaxed)) {
        if (tearingDown_) stopTerminators_ = true;
        throw Interrupt();
    }
    if (hook) hook();
}

void Vm::RareChecks() {
    RaiseDeferred();
    if (tearingDown_ && std::chrono::steady_clock::now() >= teardownEnd_) {
        // A terminator that runs too long at the module's end: it stops, and no
        // other one starts.
        stopTerminators_ = true;
        throw Interrupt();
    }
}

std::size_t Vm::TakeLockMark(Value* args) {
    if (!lockMarks_.empty() && lockMarks_.back().args == args) {
        std::size_t mark = lockMarks_.back().locks;
        lockMarks_.pop_back();
        return mark;
    }
    return locks_.size();
}

void Vm::DropLockMarks(Value* from) {
    while (!lockMarks_.empty() && lockMarks_.back().args >= from) lockMarks_.pop_back();
}

void Vm::ReleaseLocks(std::size_t lockBase) {
    while (locks_.size() > lockBase) {
        --locks_.back().Arr()->locks;
        locks_.pop_back();
    }
}

// ---- errors ----

void Vm::Unwind(std::size_t entryFrames, Value* stackTop) {
    if (frames_.size() <= entryFrames) return;
    Value* bottom = frames_[entryFrames].base;
    Value* top = std::max(sp_, FrameEnd(frames_.back()));
    if (stackTop) top = std::max(top, stackTop);
    if (top > built_) top = built_;
    ReleaseLocks(frames_[entryFrames].lockBase);
    DropLockMarks(bottom);
    for (Value* p = bottom; p < top; ++p) p->Clear();
    frames_.resize(entryFrames);
    sp_ = bottom;
}

bool Vm::HandleError(VbError& e, std::size_t entryFrames) {
    if (frames_.size() <= entryFrames) return false;
    if (e.line == 0) {
        const Frame& top = frames_.back();
        std::size_t pc = static_cast<std::size_t>(top.pc - top.proc->code.data());
        if (pc > 0) --pc;
        if (pc < top.proc->lines.size()) e.line = top.proc->lines[pc];
    }
    // A fatal error, or any error after an interrupt or a fatal error was deferred,
    // ends the operation whatever On Error says.
    if (e.fatal || deferred_) return false;
    std::size_t k = frames_.size();
    while (k > entryFrames && !frames_[k - 1].resumeNext) --k;
    if (k == entryFrames) return false;
    Frame& f = frames_[k - 1];
    // Clear everything above the frame's own locals, its operands included.
    Value* keep = f.base + f.proc->localCount;
    Value* top = std::min(std::max(sp_, FrameEnd(frames_.back())), built_);
    if (k < frames_.size()) ReleaseLocks(frames_[k].lockBase);
    DropLockMarks(keep);
    for (Value* p = keep; p < top; ++p) p->Clear();
    frames_.resize(k);
    sp_ = keep;
    // Go on with the statement after the one that failed.
    std::int32_t failed = static_cast<std::int32_t>(f.pc - f.proc->code.data()) - 1;
    const auto& points = f.proc->resumePoints;
    auto next = std::upper_bound(points.begin(), points.end(), failed);
    std::int32_t target =
        next == points.end() ? static_cast<std::int32_t>(f.proc->code.size()) - 1 : *next;
    f.pc = f.proc->code.data() + target;
    err_->Set(e);
    // An error passed over costs far more than an instruction: it counts as many
    // against the budget, so that a script failing over and over (calls refused at
    // the depth limit, under On Error Resume Next) still reaches the host hook soon.
    // The hook itself runs at the next counted step, not here, inside the handling.
    budget_ = std::max(1, budget_ - kErrorUnits);
    return true;
}

Value Vm::Execute(std::size_t entryFrames) {
    if (nativeDepth_ >= kMaxNativeDepth) {
        Unwind(entryFrames, nullptr);
        Throw(kOutOfStack);
    }
    struct Depth {
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
        int& d;
    } depth(nativeDepth_);
    for (;;) {
        try {
            return Loop(entryFrames);
        } catch (VbError& e) {
            if (!HandleError(e, entryFrames)) {
                Unwind(entryFrames, nullptr);
                throw;
            }
        } catch (...) {
            Unwind(entryFrames, nullptr);
            throw;
        }
    }
}

// ---- the dispatch loop ----

namespace {

[[noreturn]] void ThrowNamed(int number, const std::string& name) {
    throw VbError(number, std::string(ErrorDescription(number)) + ": '" + name + "'");
}

inline bool IsSmallInt(Type t) { return t == Type::Integer || t == Type::Long; }
// An Integer, a Long or a Double: operands whose mix the general rules make a Double
// (a Long converts to a double exactly).
inline bool IsPlainNumber(Type t) { return IsSmallInt(t) || t == Type::Double; }
inline double PlainDouble(const Value& v) {
    return v.type() == Type::Double ? v.Dbl() : static_cast<double>(v.Int());
}

// Indexes a value with arguments: an array element, an object's default member, or
// the value itself when there are no arguments.
Value IndexInto(Vm& vm, const Value& target, Value* args, int argc) {
    const Value& v = target.Deref();
    if (v.IsArray()) return ElementAt(*v.Arr(), args, argc);
    if (v.IsObject()) {
        if (!v.Obj()) Throw(kObjectRequired);
        return v.Obj()->Invoke(vm, -1, Access::Get, args, argc);
    }
    if (argc == 0) return v;
    Throw(kTypeMismatch);
}

// Stores into an element of the array a variable holds (or the default member of
// an object it holds).
void StoreInto(Vm& vm, Value& target, Value* args, int argc) {
    Value& v = target.Deref();
    if (v.IsArray()) {
        // An array stored into an element is copied first: arrays are values, and
        // a(1) = a must not make the array hold itself.
        OwnArray(args[argc]);
        Value& element = ElementAt(*v.Arr(), args, argc);
        element = std::move(args[argc]);
        return;
    }
    if (v.IsObject() && v.Obj()) {
        v.Obj()->Invoke(vm, -1, Access::Let, args, argc + 1);
        return;
    }
    Throw(kTypeMismatch);
}

// + and - in place on the left operand: Integers and Longs stay integers while the
// result fits (Integer, then Long, then Double), Doubles stay Doubles; the rest goes
// through the general rules.
template <ArithOp kOp>
inline void AddOrSubtract(Value& a, const Value& b) {
    if (IsSmallInt(a.type()) && IsSmallInt(b.type())) {
        std::int64_t r = kOp == ArithOp::Add ? a.Int() + b.Int() : a.Int() - b.Int();
        if (a.type() == Type::Integer && b.type() == Type::Integer && r >= -32768 && r <= 32767)
            a = Value::Integer(r);
        else if (r >= -2147483648LL && r <= 2147483647LL) a = Value::Long(r);
        else a = Value::Double(static_cast<double>(r));
    } else if (IsPlainNumber(a.type()) && IsPlainNumber(b.type())) {
        const double x = PlainDouble(a), y = PlainDouble(b);
        double r = kOp == ArithOp::Add ? x + y : x - y;
        if (!std::isfinite(r)) Throw(kOverflow);
        a = Value::Double(r);
    } else {
        a = Arith(kOp, a, b);
    }
}

Value DefaultOf(const Value& v) {
    if (!v.IsObject()) return v;
    if (!v.Obj()) Throw(kObjectNotSet);  // x = Nothing without Set
    return v.Obj()->DefaultValue();
}

// A comparison of two numbers or two texts, -1, 0 or 1; kSlowCompare for any other
// pair, which the general rules compare.
constexpr int kSlowCompare = 3;
inline int QuickCompare(const Value& a, const Value& b) {
    if (IsSmallInt(a.type()) && IsSmallInt(b.type()))
        return a.Int() < b.Int() ? -1 : a.Int() > b.Int() ? 1 : 0;
    if (IsPlainNumber(a.type()) && IsPlainNumber(b.type())) {
        const double x = PlainDouble(a), y = PlainDouble(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.IsString() && b.IsString()) {
        // Two texts compare byte by byte (Option Compare is not VBScript's).
        const int d = a.StrView().compare(b.StrView());
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    return kSlowCompare;
}

// Whether comparison `op` holds for the result `c` of Compare (Null: it does not).
inline bool Holds(Op op, int c) {
    switch (op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0 && c != kCompareNull;
        case Op::Lt: return c < 0;
        case Op::Le: return c <= 0;
        case Op::Gt: return c > 0 && c != kCompareNull;
        default: return c >= 0 && c != kCompareNull;
    }
}

}  // namespace

// The frame's pc is written back only where something may read it: before a call
// (the stack top too), before the host hook, and when an error leaves the loop.
bool Vm::JoinText(const Value* parts, int n) {
    std::string& out = scratch_;
    // The buffer is kept between calls, but not a huge one.
    if (out.capacity() > (std::size_t{1} << 20)) std::string().swap(out);
    out.clear();
    bool allNull = true;
    for (int i = 0; i < n; ++i) {
        const Value& part = parts[i];
        if (part.IsString()) {
            out.append(part.StrView());
            allNull = false;
        } else if (!part.IsNull()) {
            allNull = false;
            if (!part.IsEmpty()) AppendText(out, part);
        }
    }
    return allNull;
}

Value Vm::AppendedText(Value& text, std::string_view more) {
    StrObj* block = text.Str();
    const std::size_t size = text.StrView().size();
    // The block is the variable's and this copy's: no one else sees it change.
    if (block && block->refs == 2 && block->capacity - size >= more.size()) {
        CountWork(more.size());
        std::memcpy(block->Data() + size, more.data(), more.size());
        block->size = static_cast<std::uint32_t>(size + more.size());
        block->Data()[block->size] = '\0';
        return text;
    }
    const std::size_t total = size + more.size();
    if (total <= Value::kShortString) {
        char joined[Value::kShortString];
        std::memcpy(joined, text.StrView().data(), size);
        std::memcpy(joined + size, more.data(), more.size());
        return Value::String(std::string_view(joined, total));
    }
    // A new block with as much room again, so that the appends after this one fill
    // it in place.
    if (total > StrObj::kMaxSize) Throw(kOutOfStringSpace);
    StrObj* grown = StrObj::Allocate(total, 2 * total);
    std::memcpy(grown->Data(), text.StrView().data(), size);
    std::memcpy(grown->Data() + size, more.data(), more.size());
    return Value::AdoptString(grown);
}

#define VBS_SYNC() (sp_ = sp, frame->pc = pc)
// One step of the budget between two host hook calls.
#define VBS_COUNT()           \
    do {                      \
        if (--budget_ <= 0) { \
            frame->pc = pc;   \
            Tick();           \
        }                     \
    } while (0)
#define VBS_RELOAD()                       \
    do {                                   \
        frame = &frames_.back();           \
        pc = frame->pc;                    \
        base = frame->base;                \
        k = frame->proc->constants.data(); \
        sp = sp_;                          \
    } while (0)
#define VBS_PUSH(v) (::new (sp) Value(v), ++sp)
// Where the compiler offers labels as values, each instruction jumps to the next one
// itself; elsewhere it leaves the switch and the loop dispatches. An instruction that
// holds a local Value ends with break instead: a computed goto would skip its
// destructor.
#if defined(__GNUC__)
#define VBS_THREADED 1
#define VBS_LABEL(name) L_##name:
#define VBS_NEXT()                                        \
    do {                                                  \
        in = *pc++;                                       \
        goto* kDispatch[static_cast<std::size_t>(in.op)]; \
    } while (0)
#else
#define VBS_THREADED 0
#define VBS_LABEL(name)
#define VBS_NEXT() break
#endif

#if defined(__GNUC__)
// Labels as values and computed goto are extensions of GCC and Clang.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

Value Vm::Loop(std::size_t entryFrames) {
    Frame* frame = &frames_.back();
    const Instr* pc = frame->pc;
    Value* base = frame->base;
    const Value* k = frame->proc->constants.data();
    Value* sp = sp_;
    // The global or local a LoadImplicit/StoreImplicit instruction means at run time.
    auto implicit = [&](const Instr& in) -> Value* {
        Global& g = globals_[in.b];
        if (g.kind == GlobalKind::Variable || g.kind == GlobalKind::Constant) return &g.value;
        return &base[in.c].Deref();
    };

    Instr in;
    try {
#if VBS_THREADED
        // Each instruction ends by jumping straight to the next one's code through this
        // table (computed goto), so that every instruction has its own indirect branch
        // for the processor to predict; the switch below only holds the labels.
#define VBS_OP_ADDRESS(name, effect, doc) &&L_##name,
        static const void* const kDispatch[] = {VBS_OPCODES(VBS_OP_ADDRESS)};
#undef VBS_OP_ADDRESS
        VBS_NEXT();
#endif
        for (;;) {
            in = *pc++;
#if defined(__GNUC__)
            // The compiler makes only these instructions: the dispatch needs no range check.
            if (in.op > Op::ReturnValue) __builtin_unreachable();
#endif
            switch (in.op) {
                case Op::Constant: VBS_LABEL(Constant) VBS_PUSH(k[in.b]); VBS_NEXT();
                case Op::PushEmpty: VBS_LABEL(PushEmpty)++ sp; VBS_NEXT();
                case Op::PushInt:
                    VBS_LABEL(PushInt)::new (sp++) Value(Value::Integer(in.b));
                    VBS_NEXT();
                case Op::Pop: VBS_LABEL(Pop)(--sp)->Clear(); VBS_NEXT();

                case Op::LoadLocal: VBS_LABEL(LoadLocal) VBS_PUSH(base[in.b].Deref()); VBS_NEXT();
                // A LoadLocal and the StoreLocal or StoreGlobal after it: a number or a
                // text goes from variable to variable without the stack; anything else
                // is pushed, and the store runs.
                case Op::LocalToLocal:
                    VBS_LABEL(LocalToLocal) {
                        const Value& src = base[in.b].Deref();
                        if (src.IsObject() || src.IsArray()) {
                            VBS_PUSH(src);  // as LoadLocal
                            VBS_NEXT();
                        }
                        in = *pc++;  // the StoreLocal
                        base[in.b].Deref() = src;
                        if (in.a & kStoreReturn) {
                            in = *pc++;  // the Return after the store
                            goto returnNow;
                        }
                        VBS_NEXT();
                    }
                case Op::LocalToGlobal:
                    VBS_LABEL(LocalToGlobal) {
                        const Value& src = base[in.b].Deref();
                        Global& g = globals_[pc->b];
                        if (src.IsObject() || src.IsArray() || g.kind != GlobalKind::Variable) {
                            VBS_PUSH(src);  // as LoadLocal
                            VBS_NEXT();
                        }
                        ++pc;  // over the StoreGlobal
                        g.value = src;
                        VBS_NEXT();
                    }
                case Op::StoreLocal:
                    VBS_LABEL(StoreLocal) {
                        if (sp[-1].IsObject() && (in.a & kStoreValue)) {
                            VBS_SYNC();
                            sp[-1] = DefaultOf(sp[-1]);
                        }
                        Value& dst = base[in.b].Deref();
                        OwnArray(sp[-1]);  // before the store: a(1) = a stores a copy
                        dst = std::move(*--sp);
                        if (in.a & kStoreReturn) {
                            in = *pc++;  // the Return after the store
                            goto returnNow;
                        }
                        VBS_NEXT();
                    }
                case Op::RefLocal:
                    VBS_LABEL(RefLocal)::new (sp++) Value(Value::MakeRef(&base[in.b].Deref()));
                    VBS_NEXT();

                case Op::LoadGlobal:
                    VBS_LABEL(LoadGlobal)
                loadGlobal : {
                    Global& g = globals_[in.b];
                    switch (g.kind) {
                        case GlobalKind::Variable:
                        case GlobalKind::Constant: VBS_PUSH(g.value); break;
                        case GlobalKind::Procedure:
                            VBS_SYNC();
                            EnterFrame(g.proc, nullptr, sp, 0, locks_.size(), false);
                            VBS_RELOAD();
                            break;
                        case GlobalKind::Undefined:
                            if (in.a) ThrowNamed(kVariableUndefined, g.name);
                            ++sp;
                            break;
                        case GlobalKind::Class: ThrowNamed(kTypeMismatch, g.name);
                    }
                    VBS_NEXT();
                }
                case Op::StoreGlobal:
                    VBS_LABEL(StoreGlobal) {
                        if (sp[-1].IsObject() && (in.a & kStoreValue)) {
                            VBS_SYNC();
                            sp[-1] = DefaultOf(sp[-1]);
                        }
                        Global& g = globals_[in.b];
                        if (g.kind == GlobalKind::Undefined) {
                            if (in.a & 1) ThrowNamed(kVariableUndefined, g.name);
                            g.kind = GlobalKind::Variable;
                        } else if (g.kind != GlobalKind::Variable) {
                            ThrowNamed(kIllegalAssignment, g.name);
                        }
                        OwnArray(sp[-1]);
                        g.value = std::move(*--sp);
                        VBS_NEXT();
                    }
                case Op::RefGlobal:
                    VBS_LABEL(RefGlobal) {
                        Global& g = globals_[in.b];
                        if (g.kind == GlobalKind::Undefined) {
                            if (in.a) ThrowNamed(kVariableUndefined, g.name);
                            g.kind = GlobalKind::Variable;
                        }
                        if (g.kind == GlobalKind::Procedure) {
                            VBS_SYNC();
                            EnterFrame(g.proc, nullptr, sp, 0, locks_.size(), false);
                            VBS_RELOAD();
                            VBS_NEXT();
                        }
                        if (g.kind == GlobalKind::Constant) {
                            VBS_PUSH(g.value);  // a constant passes by value
                            VBS_NEXT();
                        }
                        ::new (sp++) Value(Value::MakeRef(&g.value));
                        VBS_NEXT();
                    }

                case Op::LoadImplicit:
                    VBS_LABEL(LoadImplicit) {
                        Global& g = globals_[in.b];
                        if (g.kind == GlobalKind::Procedure) {
                            VBS_SYNC();
                            EnterFrame(g.proc, nullptr, sp, 0, locks_.size(), false);
                            VBS_RELOAD();
                            VBS_NEXT();
                        }
                        VBS_PUSH(*implicit(in));
                        VBS_NEXT();
                    }
                case Op::StoreImplicit:
                    VBS_LABEL(StoreImplicit) {
                        if (sp[-1].IsObject() && (in.a & kStoreValue)) {
                            VBS_SYNC();
                            sp[-1] = DefaultOf(sp[-1]);
                        }
                        Global& g = globals_[in.b];
                        if (g.kind == GlobalKind::Constant || g.kind == GlobalKind::Procedure ||
                            g.kind == GlobalKind::Class)
                            ThrowNamed(kIllegalAssignment, g.name);
                        Value& dst = *implicit(in);
                        OwnArray(sp[-1]);  // before the store: a(1) = a stores a copy
                        dst = std::move(*--sp);
                        VBS_NEXT();
                    }
                case Op::RefImplicit:
                    VBS_LABEL(RefImplicit) {
                        Global& g = globals_[in.b];
                        if (g.kind == GlobalKind::Procedure) {
                            VBS_SYNC();
                            EnterFrame(g.proc, nullptr, sp, 0, locks_.size(), false);
                            VBS_RELOAD();
                            VBS_NEXT();
                        }
                        ::new (sp++) Value(Value::MakeRef(implicit(in)));
                        VBS_NEXT();
                    }

                case Op::LoadField:
                    VBS_LABEL(LoadField) VBS_PUSH(frame->me->Fields()[in.b]);
                    VBS_NEXT();
                case Op::StoreField:
                    VBS_LABEL(StoreField) {
                        if (sp[-1].IsObject() && (in.a & kStoreValue)) {
                            VBS_SYNC();
                            sp[-1] = DefaultOf(sp[-1]);
                        }
                        Value& dst = frame->me->Fields()[in.b];
                        OwnArray(sp[-1]);  // before the store: a(1) = a stores a copy
                        dst = std::move(*--sp);
                        VBS_NEXT();
                    }
                case Op::RefField:
                    VBS_LABEL(RefField)
                    ::new (sp++) Value(Value::MakeRef(&frame->me->Fields()[in.b]));
                    VBS_NEXT();

                case Op::CallGlobal: VBS_LABEL(CallGlobal)
                case Op::RefIndexGlobal:
                    VBS_LABEL(RefIndexGlobal) {
                        Global& g = globals_[in.b];
                        int argc = in.a;
                        Value* args = sp - argc;
                        std::size_t lockBase = TakeLockMark(args);
                        if (g.kind == GlobalKind::Procedure) {
                            VBS_SYNC();
                            EnterFrame(g.proc, nullptr, args, argc, lockBase, false);
                            VBS_RELOAD();
                            VBS_NEXT();
                        }
                        if (g.kind == GlobalKind::Undefined)
                            ThrowNamed(in.c & kExplicit ? kVariableUndefined : kTypeMismatch,
                                       g.name);
                        if (g.kind == GlobalKind::Class) ThrowNamed(kTypeMismatch, g.name);
                        if (in.op == Op::RefIndexGlobal && g.value.IsArray()) {
                            Value& element = ElementAt(*g.value.Arr(), args, argc);
                            ReleaseLocks(lockBase);
                            ++g.value.Arr()->locks;
                            locks_.push_back(g.value);
                            while (sp > args) (--sp)->Clear();
                            ::new (sp++) Value(Value::MakeRef(&element));
                            VBS_NEXT();
                        }
                        VBS_SYNC();
                        Value r = IndexInto(*this, g.value, args, argc);
                        ReleaseLocks(lockBase);
                        while (sp > args) (--sp)->Clear();
                        ::new (sp++) Value(std::move(r));
                        break;  // leaves the scope of a value: its destructor runs
                    }
                case Op::CallLocal: VBS_LABEL(CallLocal)
                case Op::CallField: VBS_LABEL(CallField)
                case Op::CallImplicit: VBS_LABEL(CallImplicit)
                case Op::RefIndexLocal: VBS_LABEL(RefIndexLocal)
                case Op::RefIndexField: VBS_LABEL(RefIndexField)
                case Op::RefIndexImplicit:
                    VBS_LABEL(RefIndexImplicit) {
                        int argc = in.a;
                        Value* args = sp - argc;
                        std::size_t lockBase = TakeLockMark(args);
                        Value* var;
                        if (in.op == Op::CallImplicit || in.op == Op::RefIndexImplicit) {
                            Global& g = globals_[in.b];
                            if (g.kind == GlobalKind::Procedure) {
                                VBS_SYNC();
                                EnterFrame(g.proc, nullptr, args, argc, lockBase, false);
                                VBS_RELOAD();
                                VBS_NEXT();
                            }
                            var = implicit(in);
                            if (g.kind == GlobalKind::Undefined && !var->IsArray() &&
                                !var->IsObject())
                                ThrowNamed(kTypeMismatch, g.name);
                        } else if (in.op == Op::CallField || in.op == Op::RefIndexField) {
                            var = &frame->me->Fields()[in.b];
                        } else {
                            var = &base[in.b].Deref();
                        }
                        bool ref = in.op == Op::RefIndexLocal || in.op == Op::RefIndexField ||
                                   in.op == Op::RefIndexImplicit;
                        if (ref && var->IsArray()) {
                            Value& element = ElementAt(*var->Arr(), args, argc);
                            ReleaseLocks(lockBase);
                            ++var->Arr()->locks;
                            locks_.push_back(*var);
                            while (sp > args) (--sp)->Clear();
                            ::new (sp++) Value(Value::MakeRef(&element));
                            VBS_NEXT();
                        }
                        VBS_SYNC();
                        Value r = IndexInto(*this, *var, args, argc);
                        ReleaseLocks(lockBase);
                        while (sp > args) (--sp)->Clear();
                        ::new (sp++) Value(std::move(r));
                        break;  // leaves the scope of a value: its destructor runs
                    }
                case Op::CallBuiltin:
                    VBS_LABEL(CallBuiltin) {
                        int argc = in.a;
                        Value* args = sp - argc;
                        const Builtin& fn = builtins_[in.b];
                        if (argc < fn.minArgs || argc > fn.maxArgs) Throw(kWrongArguments);
                        VBS_SYNC();
                        Value r = fn.fn(*this, args, argc);
                        while (sp > args) (--sp)->Clear();
                        ::new (sp++) Value(std::move(r));
                        break;  // leaves the scope of a value: its destructor runs
                    }
                case Op::CallMember:
                    VBS_LABEL(CallMember) {
                        int argc = in.a;
                        Value* args = sp - argc;
                        std::size_t lockBase = TakeLockMark(args);
                        const Value& target = args[-1].Deref();
                        if (!target.IsObject() || !target.Obj()) Throw(kObjectRequired);
                        Object* obj = target.Obj();
                        Access access = static_cast<Access>(in.c & kAccessMask);
                        bool inside = (in.c & kInside) != 0;
                        if (Instance* inst = dynamic_cast<Instance*>(obj)) {
                            if (Proc* p = inst->MethodFor(in.b, access, inside)) {
                                // A method of a script class runs in this loop; the object
                                // stays under the arguments until it returns.
                                VBS_SYNC();
                                EnterFrame(p, inst, args, argc, lockBase, true);
                                VBS_RELOAD();
                                VBS_NEXT();
                            }
                            VBS_SYNC();
                            Value r = inst->InvokeMember(in.b, access, args, argc, inside);
                            ReleaseLocks(lockBase);
                            while (sp > args - 1) (--sp)->Clear();
                            ::new (sp++) Value(std::move(r));
                            break;  // leaves the scope of a value: its destructor runs
                        }
                        VBS_SYNC();
                        Value r = obj->Invoke(*this, in.b, access, args, argc);
                        ReleaseLocks(lockBase);
                        while (sp > args - 1) (--sp)->Clear();
                        ::new (sp++) Value(std::move(r));
                        break;  // leaves the scope of a value: its destructor runs
                    }
                case Op::IndexValue:
                    VBS_LABEL(IndexValue) {
                        int argc = in.a;
                        Value* args = sp - argc;
                        VBS_SYNC();
                        Value r = IndexInto(*this, args[-1], args, argc);
                        while (sp > args - 1) (--sp)->Clear();
                        ::new (sp++) Value(std::move(r));
                        break;  // leaves the scope of a value: its destructor runs
                    }
                case Op::StoreIndexLocal: VBS_LABEL(StoreIndexLocal)
                case Op::StoreIndexGlobal: VBS_LABEL(StoreIndexGlobal)
                case Op::StoreIndexImplicit: VBS_LABEL(StoreIndexImplicit)
                case Op::StoreIndexField:
                    VBS_LABEL(StoreIndexField) {
                        int argc = in.a;
                        Value* args = sp - argc - 1;
                        Value* var;
                        if (in.op == Op::StoreIndexLocal) var = &base[in.b];
                        else if (in.op == Op::StoreIndexField) var = &frame->me->Fields()[in.b];
                        else if (in.op == Op::StoreIndexImplicit) var = implicit(in);
                        else {
                            Global& g = globals_[in.b];
                            if (g.kind == GlobalKind::Undefined) ThrowNamed(kTypeMismatch, g.name);
                            if (g.kind != GlobalKind::Variable)
                                ThrowNamed(kIllegalAssignment, g.name);
                            var = &g.value;
                        }
                        VBS_SYNC();
                        StoreInto(*this, *var, args, argc);
                        while (sp > args) (--sp)->Clear();
                        VBS_NEXT();
                    }
                case Op::LockMark:
                    VBS_LABEL(LockMark) lockMarks_.push_back({locks_.size(), sp});
                    VBS_NEXT();
                case Op::PushMe:
                    VBS_LABEL(PushMe)::new (sp++) Value(Value::ObjectRef(frame->me));
                    VBS_NEXT();
                case Op::NewObject:
                    VBS_LABEL(NewObject) {
                        if (in.a) {
                            VBS_SYNC();
                            Value re = NewRegExp(*this);
                            ::new (sp++) Value(std::move(re));
                            break;  // leaves the scope of a value: its destructor runs
                        }
                        Global& g = globals_[in.b];
                        if (g.kind != GlobalKind::Class) ThrowNamed(kClassNotDefined, g.name);
                        VBS_SYNC();
                        Value obj = NewInstance(*this, *g.cls);
                        ::new (sp++) Value(std::move(obj));
                        break;  // leaves the scope of a value: its destructor runs
                    }

                case Op::Add:
                    VBS_LABEL(Add)
                    AddOrSubtract<ArithOp::Add>(sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();
                case Op::Sub:
                    VBS_LABEL(Sub)
                    AddOrSubtract<ArithOp::Sub>(sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();
                case Op::Mul:
                    VBS_LABEL(Mul) {
                        Value& a = sp[-2];
                        Value& b = sp[-1];
                        if (IsSmallInt(a.type()) && IsSmallInt(b.type())) {
                            // Integers and Longs: the product of two fits 64 bits.
                            const std::int64_t r = a.Int() * b.Int();
                            const bool small =
                                a.type() == Type::Integer && b.type() == Type::Integer;
                            if (small && r >= -32768 && r <= 32767) a = Value::Integer(r);
                            else if (r >= -2147483648LL && r <= 2147483647LL) a = Value::Long(r);
                            else a = Value::Double(static_cast<double>(r));
                        } else if ((a.type() == Type::Double || b.type() == Type::Double) &&
                                   IsPlainNumber(a.type()) && IsPlainNumber(b.type())) {
                            double r = PlainDouble(a) * PlainDouble(b);
                            if (!std::isfinite(r)) Throw(kOverflow);
                            a = Value::Double(r);
                        } else {
                            a = Arith(ArithOp::Mul, a, b);
                        }
                        (--sp)->Clear();
                        VBS_NEXT();
                    }
                case Op::Div:
                    VBS_LABEL(Div) {
                        Value& a = sp[-2];
                        Value& b = sp[-1];
                        if (IsPlainNumber(a.type()) && IsPlainNumber(b.type()) &&
                            PlainDouble(b) != 0) {
                            double r = PlainDouble(a) / PlainDouble(b);
                            if (!std::isfinite(r)) Throw(kOverflow);
                            a = Value::Double(r);
                        } else {
                            a = Divide(a, b);
                        }
                        (--sp)->Clear();
                        VBS_NEXT();
                    }
                case Op::IntDiv:
                    VBS_LABEL(IntDiv) {
                        Value& a = sp[-2];
                        Value& b = sp[-1];
                        if (IsSmallInt(a.type()) && IsSmallInt(b.type()) && b.Int() != 0) {
                            std::int64_t r = a.Int() / b.Int();
                            bool small = a.type() == Type::Integer && b.type() == Type::Integer;
                            if (small && r >= -32768 && r <= 32767) a = Value::Integer(r);
                            else if (r <= 2147483647LL) a = Value::Long(r);
                            else a = IntDivide(a, b);
                        } else {
                            a = IntDivide(a, b);
                        }
                        (--sp)->Clear();
                        VBS_NEXT();
                    }
                case Op::Mod:
                    VBS_LABEL(Mod)
                    sp[-2] = Modulo(sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();
                case Op::Pow:
                    VBS_LABEL(Pow)
                    sp[-2] = Power(sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();
                case Op::Neg: VBS_LABEL(Neg) sp[-1] = Negate(sp[-1]); VBS_NEXT();
                case Op::Not: VBS_LABEL(Not) sp[-1] = Not(sp[-1]); VBS_NEXT();
                case Op::And:
                    VBS_LABEL(And)
                    if (sp[-2].Is(Type::Boolean) && sp[-1].Is(Type::Boolean))
                        sp[-2] = Value::Bool(sp[-2].BoolValue() && sp[-1].BoolValue());
                    else sp[-2] = Logic(LogicOp::And, sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();
                case Op::Or:
                    VBS_LABEL(Or)
                    if (sp[-2].Is(Type::Boolean) && sp[-1].Is(Type::Boolean))
                        sp[-2] = Value::Bool(sp[-2].BoolValue() || sp[-1].BoolValue());
                    else sp[-2] = Logic(LogicOp::Or, sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();
                case Op::Xor:
                    VBS_LABEL(Xor)
                    sp[-2] = Logic(LogicOp::Xor, sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();
                case Op::Eqv:
                    VBS_LABEL(Eqv)
                    sp[-2] = Logic(LogicOp::Eqv, sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();
                case Op::Imp:
                    VBS_LABEL(Imp)
                    sp[-2] = Logic(LogicOp::Imp, sp[-2], sp[-1]);
                    (--sp)->Clear();
                    VBS_NEXT();

                case Op::Concat:
                    VBS_LABEL(Concat) {
                        int n = in.b;
                        Value* parts = sp - n;
                        VBS_SYNC();
                        const bool allNull = JoinText(parts, n);
                        Value r = allNull ? Value::Null() : Value::String(scratch_);
                        while (sp > parts) (--sp)->Clear();
                        ::new (sp++) Value(std::move(r));
                        break;  // leaves the scope of a value: its destructor runs
                    }
                case Op::ConcatLocal:
                    VBS_LABEL(ConcatLocal) {
                        // A Concat and the StoreLocal after it. s = s & ...: the text
                        // goes on at the end of s's own block when s alone holds it.
                        int n = in.a;
                        Value* parts = sp - n;
                        VBS_SYNC();
                        ++pc;  // over the StoreLocal
                        Value& dst = base[in.b].Deref();
                        if (!parts[0].IsString() || !dst.SameAs(parts[0])) {
                            const bool allNull = JoinText(parts, n);
                            Value r = allNull ? Value::Null() : Value::String(scratch_);
                            while (sp > parts) (--sp)->Clear();
                            dst = std::move(r);
                            break;  // leaves the scope of a value: its destructor runs
                        }
                        JoinText(parts + 1, n - 1);
                        // The text of the parts may have run script code: s is checked
                        // again.
                        if (dst.SameAs(parts[0])) {
                            dst = AppendedText(parts[0], scratch_);
                        } else {
                            scratch_.insert(0, parts[0].StrView());
                            dst = Value::String(scratch_);
                        }
                        while (sp > parts) (--sp)->Clear();
                        break;  // leaves the scope of a value: its destructor runs
                    }

                case Op::Eq: VBS_LABEL(Eq)
                case Op::Ne: VBS_LABEL(Ne)
                case Op::Lt: VBS_LABEL(Lt)
                case Op::Le: VBS_LABEL(Le)
                case Op::Gt: VBS_LABEL(Gt)
                case Op::Ge:
                    VBS_LABEL(Ge) {
                        Value& a = sp[-2];
                        Value& b = sp[-1];
                        int c = QuickCompare(a, b);
                        if (c == kSlowCompare) {
                            VBS_SYNC();
                            c = Compare(a, b, in.a != 0);
                        }
                        const bool r = Holds(in.op, c);
                        (--sp)->Clear();
                        sp[-1] = c == kCompareNull ? Value::Null() : Value::Bool(r);
                        VBS_NEXT();
                    }
                case Op::CompareJump:
                    VBS_LABEL(CompareJump) {
                        // A comparison and the JumpIfFalse after it.
                        int c = QuickCompare(sp[-2], sp[-1]);
                        if (c == kSlowCompare) {
                            VBS_SYNC();
                            c = Compare(sp[-2], sp[-1], in.a != 0);
                        }
                        (--sp)->Clear();
                        (--sp)->Clear();
                        if (Holds(static_cast<Op>(in.c), c)) {
                            ++pc;  // over the JumpIfFalse
                        } else {
                            if (in.b < pc - frame->proc->code.data()) VBS_COUNT();
                            pc = frame->proc->code.data() + in.b;
                        }
                        VBS_NEXT();
                    }
                    // A push of the right operand, with the CompareJump after it: the operand
                    // is compared where it lies, and the two instructions after this one
                    // (the CompareJump, the JumpIfFalse) are passed over or jumped from.
// The end of a fused comparison: `c` decides between the two instructions after this
// one (the CompareJump, passed over with its JumpIfFalse) and the jump's target.
#define VBS_JUMP_UNLESS(c)                                           \
    do {                                                             \
        const Instr& test = *pc;                                     \
        if (Holds(static_cast<Op>(test.c), c)) {                     \
            pc += 2;                                                 \
        } else {                                                     \
            ++pc;                                                    \
            if (test.b < pc - frame->proc->code.data()) VBS_COUNT(); \
            pc = frame->proc->code.data() + test.b;                  \
        }                                                            \
    } while (0)
                // A push of the right operand, with the CompareJump after it: numbers
                // and texts are compared where the operand lies; anything else is
                // pushed, and the CompareJump runs.
                case Op::IntCompareJump:
                    VBS_LABEL(IntCompareJump) {
                        Value& left = sp[-1];
                        if (!IsSmallInt(left.type())) {
                            ::new (sp++) Value(Value::Integer(in.b));  // as PushInt
                            VBS_NEXT();
                        }
                        const std::int64_t x = left.Int();
                        const int c = x < in.b ? -1 : x > in.b ? 1 : 0;
                        (--sp)->Clear();  // slots above the top are Empty (PushEmpty)
                        VBS_JUMP_UNLESS(c);
                        VBS_NEXT();
                    }
                case Op::ConstCompareJump:
                    VBS_LABEL(ConstCompareJump) {
                        const int c = QuickCompare(sp[-1], k[in.b]);
                        if (c == kSlowCompare) {
                            VBS_PUSH(k[in.b]);  // as Constant
                            VBS_NEXT();
                        }
                        (--sp)->Clear();
                        VBS_JUMP_UNLESS(c);
                        VBS_NEXT();
                    }
                case Op::GlobalCompareJump:
                    VBS_LABEL(GlobalCompareJump) {
                        Global& g = globals_[in.b];
                        const int c =
                            g.kind == GlobalKind::Variable || g.kind == GlobalKind::Constant
                                ? QuickCompare(sp[-1], g.value)
                                : kSlowCompare;
                        if (c == kSlowCompare) {
                            in.op = Op::LoadGlobal;
                            goto loadGlobal;
                        }
                        (--sp)->Clear();
                        VBS_JUMP_UNLESS(c);
                        VBS_NEXT();
                    }
#undef VBS_JUMP_UNLESS
                case Op::Round:
                    VBS_LABEL(Round)
                    VBS_SYNC();
                    sp[-1] = RoundOf(sp[-1], in.a);
                    VBS_NEXT();
                case Op::Abs:
                    VBS_LABEL(Abs)
                    if (sp[-1].Is(Type::Double)) {
                        sp[-1] = Value::Double(std::fabs(sp[-1].Dbl()));
                    } else {
                        VBS_SYNC();
                        sp[-1] = AbsOf(sp[-1]);
                    }
                    VBS_NEXT();
                case Op::IsEmpty:
                    VBS_LABEL(IsEmpty) sp[-1] = Value::Bool(sp[-1].IsEmpty());
                    VBS_NEXT();
                case Op::CStr:
                    VBS_LABEL(CStr)
                    if (!sp[-1].IsString()) {
                        VBS_SYNC();
                        sp[-1] = CStrOf(sp[-1]);
                    }
                    VBS_NEXT();
                case Op::Is:
                    VBS_LABEL(Is) {
                        bool r = SameObject(sp[-2], sp[-1]);
                        (--sp)->Clear();
                        sp[-1] = Value::Bool(r);
                        VBS_NEXT();
                    }

                case Op::Jump:
                    VBS_LABEL(Jump)
                    if (in.b < pc - frame->proc->code.data()) VBS_COUNT();
                    pc = frame->proc->code.data() + in.b;
                    VBS_NEXT();
                case Op::JumpIfFalse: VBS_LABEL(JumpIfFalse)
                case Op::JumpIfTrue:
                    VBS_LABEL(JumpIfTrue) {
                        Value& v = sp[-1];
                        bool truth = v.type() == Type::Boolean ? v.BoolValue() : ToCondition(v);
                        (--sp)->Clear();
                        if (truth == (in.op == Op::JumpIfTrue)) {
                            if (in.b < pc - frame->proc->code.data()) VBS_COUNT();
                            pc = frame->proc->code.data() + in.b;
                        }
                        VBS_NEXT();
                    }
                case Op::ForTest:
                    VBS_LABEL(ForTest) {
                        double counter = ToDouble(sp[-3]);
                        double limit = ToDouble(sp[-2]);
                        double step = ToDouble(sp[-1]);
                        bool goOn = step >= 0 ? counter <= limit : counter >= limit;
                        (--sp)->Clear();
                        (--sp)->Clear();
                        sp[-1] = Value::Bool(goOn);
                        VBS_NEXT();
                    }
                case Op::ForEachInit:
                    VBS_LABEL(ForEachInit) {
                        Value& collection = sp[-1];
                        if (collection.IsObject()) {
                            if (!collection.Obj()) Throw(kObjectRequired);
                            VBS_SYNC();
                            collection = collection.Obj()->Elements();
                        }
                        if (!collection.IsArray()) Throw(kTypeMismatch);
                        base[in.c] = std::move(collection);
                        base[in.c + 1] = Value::Long(0);
                        --sp;
                        VBS_NEXT();
                    }
                case Op::ForEachNext:
                    VBS_LABEL(ForEachNext) {
                        // The state is not an array when ForEachInit failed under On Error
                        // Resume Next: then the loop ends.
                        ArrayObj* a = base[in.c].IsArray() ? base[in.c].Arr() : nullptr;
                        std::int64_t i = a ? base[in.c + 1].Int() : 0;
                        if (!a || static_cast<std::size_t>(i) >= a->data.size()) {
                            base[in.c].Clear();
                            pc = frame->proc->code.data() + in.b;
                            VBS_NEXT();
                        }
                        base[in.c + 1] = Value::Long(i + 1);
                        VBS_PUSH(a->data[static_cast<std::size_t>(i)]);
                        VBS_COUNT();
                        VBS_NEXT();
                    }
                case Op::ToValue:
                    VBS_LABEL(ToValue)
                    if (sp[-1].IsObject()) {
                        VBS_SYNC();
                        sp[-1] = DefaultOf(sp[-1]);
                    }
                    VBS_NEXT();
                case Op::CheckObject:
                    VBS_LABEL(CheckObject)
                    if (!sp[-1].IsObject()) Throw(kObjectRequired);
                    VBS_NEXT();
                case Op::OnErrorResume:
                    VBS_LABEL(OnErrorResume)
                    frame->resumeNext = true;
                    err_->Clear();
                    VBS_NEXT();
                case Op::OnErrorGoto0:
                    VBS_LABEL(OnErrorGoto0)
                    frame->resumeNext = false;
                    err_->Clear();
                    VBS_NEXT();
                case Op::ReDim:
                    VBS_LABEL(ReDim) {
                        int dims = in.a;
                        Value* bounds = sp - dims;
                        std::vector<std::int32_t> upper(dims);
                        for (int d = 0; d < dims; ++d) upper[d] = BoundValue(bounds[d]);
                        Value* var;
                        switch (in.c & kScopeMask) {
                            case kScopeLocal: var = &base[in.b]; break;
                            case kScopeField: var = &frame->me->Fields()[in.b]; break;
                            default: {
                                Global& g = globals_[in.b];
                                if (g.kind == GlobalKind::Undefined) g.kind = GlobalKind::Variable;
                                if (g.kind != GlobalKind::Variable)
                                    ThrowNamed(kIllegalAssignment, g.name);
                                var = &g.value;
                            }
                        }
                        if (in.c & kReDimFixed) {
                            *var = NewArray(upper, true);
                        } else {
                            ReDimVariable(*var, upper, (in.c & kReDimPreserve) != 0);
                        }
                        while (sp > bounds) (--sp)->Clear();
                        break;  // leaves the scope of a value: its destructor runs
                    }
                case Op::Erase:
                    VBS_LABEL(Erase) {
                        Value* var;
                        switch (in.c & kScopeMask) {
                            case kScopeLocal: var = &base[in.b]; break;
                            case kScopeField: var = &frame->me->Fields()[in.b]; break;
                            default: var = &globals_[in.b].value;
                        }
                        EraseVariable(*var);
                        VBS_NEXT();
                    }

                case Op::Return: VBS_LABEL(Return)
                case Op::ReturnValue:
                    VBS_LABEL(ReturnValue)
                returnNow : {
                    Value result;
                    if (in.op == Op::ReturnValue) result = std::move(*--sp);
                    else if (frame->proc->kind == ProcKind::Function ||
                             frame->proc->kind == ProcKind::PropertyGet)
                        result = std::move(base[frame->proc->resultSlot]);
                    while (sp > base) (--sp)->Clear();
                    ReleaseLocks(frame->lockBase);
                    bool popObject = frame->popObject;
                    frames_.pop_back();
                    if (frames_.size() == entryFrames) {
                        sp_ = base;
                        return result;
                    }
                    if (popObject) (--sp)->Clear();
                    ::new (sp++) Value(std::move(result));
                    frame = &frames_.back();
                    pc = frame->pc;
                    base = frame->base;
                    k = frame->proc->constants.data();
                    break;  // leaves the scope of a value: its destructor runs
                }
            }
        }
    } catch (...) {
        frame->pc = pc;  // where the error came from, for its line and Resume Next
        throw;
    }
}

#undef VBS_COUNT
#undef VBS_SYNC
#undef VBS_RELOAD
#undef VBS_PUSH
#undef VBS_THREADED
#undef VBS_LABEL
#undef VBS_NEXT
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

}  // namespace vbs

#pragma once
// Vm: one module (its global slots, procedures, classes and member names) and the
// machine that runs its code: a fixed operand stack shared by all frames, the frames,
// the Err object and the random-number state.
//
// Calls between script procedures run in the one dispatch loop (Execute) without
// recursion on the C++ stack; only calls that come from C++ (the host's Run, a class
// member reached through an object, Execute) start a nested loop, and their depth is
// bounded like the frames.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vbscript/code.h"
#include "vbscript/errors.h"
#include "vbscript/memory.h"
#include "vbscript/value.h"

namespace vbs {

class ErrObject;
class Instance;

struct Frame {
    Proc* proc = nullptr;
    const Instr* pc = nullptr;
    Value* base = nullptr;
    Instance* me = nullptr;
    bool resumeNext = false;
    bool popObject = false;    // a method called through obj.name: drop obj on return
    std::size_t lockBase = 0;  // the array locks this frame's arguments hold
};

class Vm {
public:
    // The module's memory budget: declared first, so that it outlives everything the
    // module holds.
    MemoryBudget memory;

    Vm();
    // Ends the module: its globals are released (Class_Terminate runs for objects
    // that go) under the host's interrupt and for at most kTeardownTime; cycles of
    // objects are broken after it.
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    // ---- the module ----
    // The slot of a global name, created (undefined) on first mention.
    int GlobalSlot(std::string_view name);
    int FindGlobal(std::string_view name) const;
    Global& GlobalAt(int slot) { return globals_[slot]; }
    const Global& GlobalAt(int slot) const { return globals_[slot]; }
    int GlobalCount() const { return static_cast<int>(globals_.size()); }
    // The id of a member name (case-insensitive), for obj.name.
    int Intern(std::string_view name);
    const std::string& NameOf(int id) const { return names_[id]; }
    Proc* NewProc();
    ClassInfo* NewClass();

    // ---- running ----
    // Runs the global code of a piece.
    void RunMain(Proc* main);
    // Runs an Eval piece and returns its value.
    Value Evaluate(Proc* expression);
    // Calls `proc` with a copy of the arguments (values, or Refs for ByRef ones).
    // `me` is the instance of a method.
    Value CallProc(Proc* proc, Instance* me, const Value* args, int argc);
    // Calls `proc` with the `argc` arguments pushed last with Push, which it consumes.
    Value CallPushed(Proc* proc, int argc, Instance* me = nullptr);
    void Push(Value v);
    // The frame of the code that is running, or null.
    Frame* CurrentFrame() { return frames_.empty() ? nullptr : &frames_.back(); }

    // Executes a text in the scope of the running procedure (Execute) or the module
    // (ExecuteGlobal), and evaluates one (Eval).
    void ExecuteText(std::string_view code, bool global);
    Value EvalText(std::string_view expression);

    ErrObject& Err() { return *err_; }
    const ErrObject& Err() const { return *err_; }

    // Work done outside the instructions (a regular expression's search) counted
    // against the budget between host hook calls, so that the host can stop it too.
    void Charge(int units) {
        budget_ -= units;
        if (budget_ <= 0) Tick();
    }
    Value ErrValue();

    // What the engine's own loops (a long search, the compiler) call between their
    // steps: the interrupt, the host hook and a deferred error, as every few
    // thousand instructions.
    void Poll() { Tick(); }

    // An interrupt, a fatal error or what the host hook threw, caught where nothing
    // may leave (a Class_Terminate run by a release): raised at the module's next
    // check (the next call or backward jump: the check comes at once) or when the
    // operation ends, whatever ran in between; no On Error Resume Next goes on after
    // an error then. The first one wins.
    void Defer(std::exception_ptr e) noexcept {
        if (!deferred_) deferred_ = std::move(e);
        budget_ = 0;
    }
    void RaiseDeferred() {
        if (deferred_) std::rethrow_exception(std::exchange(deferred_, nullptr));
    }
    bool HasDeferred() const { return deferred_ != nullptr; }
    // False once the module's tear-down ran out of time or was interrupted: objects
    // released after that go without their Class_Terminate.
    bool RunsTerminators() const { return !stopTerminators_; }

    // ---- the host ----
    std::function<void()> hook;
    // The host's interrupt request, checked with the hook; owned by the host so
    // that a signal handler can set it whatever module is loaded.
    const std::atomic<bool>* interrupt = nullptr;

    // Random numbers (Rnd, Randomize).
    std::uint32_t rndSeed = 0x50000;
    float lastRnd = 0x50000 / 16777216.0f;  // Rnd(0) before any other call
    // Set once the module has read the clock (Now, Date, Time, Timer, Randomize
    // without a seed) or compiled code from a text (Execute, ExecuteGlobal): what it
    // does from then on cannot be told from the values it holds.
    bool unrepeatable = false;

    // Instances alive in this module, so that reference cycles can be broken when the
    // module goes away.
    void Track(Instance* instance);
    void Untrack(Instance* instance);

    // Limits.
    static constexpr std::size_t kStackSize = 1 << 17;
    static constexpr std::size_t kMaxFrames = 6000;
    static constexpr int kMaxNativeDepth = 400;
    static constexpr std::size_t kMaxGlobals = 1 << 15;
    static constexpr int kHookInterval = 4096;
    static constexpr int kErrorUnits = 256;  // an error passed over, in the budget's units
    static constexpr std::chrono::milliseconds kTeardownTime{1000};

private:
    Value Execute(std::size_t entryFrames);
    Value RunInScope(Proc* piece, Frame& outer);
    Value Loop(std::size_t entryFrames);
    Value RunFrame(Proc* proc, Instance* me, Value* base, int argc, Value* saved);
    void EnterFrame(Proc* proc, Instance* me, Value* base, int argc, std::size_t lockBase,
                    bool popObject);
    bool HandleError(VbError& e, std::size_t entryFrames);
    void Unwind(std::size_t entryFrames, Value* stackTop);
    Value* FrameEnd(const Frame& f) const { return f.base + f.proc->localCount + f.proc->maxStack; }
    void Tick();
    void RareChecks();  // a deferred error, the tear-down's time
    void ReleaseLocks(std::size_t lockBase);
    // Joins the texts of `n` values into scratch_; true when all of them are Null.
    bool JoinText(const Value* parts, int n);
    // `text` (the value of a variable, and this copy of it) with `more` after it: in
    // place when its block has room and no one else holds it.
    static Value AppendedText(Value& text, std::string_view more);

    std::vector<Global> globals_;
    std::unordered_map<std::string, int> globalIndex_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> nameIndex_;
    std::vector<std::unique_ptr<Proc>> procs_;
    std::vector<std::unique_ptr<ClassInfo>> classes_;

    // The operand stack: one block, zeroed by the system page by page as it is first
    // touched; slots are constructed up to `built_` as frames reach them, so a new
    // module costs no more than the stack it uses.
    Value* stack_ = nullptr;
    Value* built_ = nullptr;
    Value* sp_ = nullptr;
    Value* stackEnd_ = nullptr;
    void Build(Value* upTo) {
        while (built_ < upTo) ::new (built_++) Value();
    }
    std::vector<Frame> frames_;
    std::vector<Value> locks_;  // arrays whose elements are passed ByRef
    // Where the locks of a call's arguments begin, keyed by where its arguments begin.
    struct LockMark {
        std::size_t locks;
        Value* args;
    };
    std::vector<LockMark> lockMarks_;
    std::size_t TakeLockMark(Value* args);
    void DropLockMarks(Value* from);
    // The first stack slot that no running frame can be using.
    Value* SafeTop() const;
    int nativeDepth_ = 0;
    std::string scratch_;  // the buffer in which Concat builds its text
    int budget_ = kHookInterval;

    const struct Builtin* builtins_ = nullptr;
    ErrObject* err_ = nullptr;
    Instance* instances_ = nullptr;  // intrusive list of live instances

    std::exception_ptr deferred_;
    bool stopTerminators_ = false;
    bool tearingDown_ = false;
    std::chrono::steady_clock::time_point teardownEnd_{};
};

}  // namespace vbs

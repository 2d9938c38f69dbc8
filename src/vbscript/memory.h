#pragma once
// The memory budget of a script module and the checks that long work inside the engine
// makes between instructions.
//
// Every string, array and object the engine makes for a module is charged to the
// module's budget before it is allocated and refunded when it is freed; the compiler's
// tokens and syntax tree are charged while a piece compiles. The budget of the module
// that runs on this thread is found through a thread-local pointer, which the facade
// sets for the length of each operation (ModuleScope), so that values need not carry
// their module. A charge beyond the budget raises VBScript's "Out of memory" as a fatal
// error: no On Error Resume Next catches it, and it ends the operation.
//
// Work that loops outside the instructions (a search through a long string, a long
// parameter list) calls Poll every so many steps: it checks the host's interrupt and
// calls the host hook, as the instruction loop does.

#include <cstddef>
#include <cstdint>

namespace vbs {

class Vm;

class MemoryBudget {
public:
    // The default limit: far above any post-processor, far below what takes a
    // machine down.
    static constexpr std::size_t kDefaultLimit = std::size_t{1} << 30;
    static constexpr std::size_t kMaxLimit = std::size_t{1} << 48;

    void SetLimit(std::size_t bytes) { limit_ = bytes < kMaxLimit ? bytes : kMaxLimit; }
    std::size_t Limit() const { return limit_; }
    // What the module held when its last operation ended.
    std::size_t Used() const { return used_; }

    // Raises the fatal "Out of memory".
    [[noreturn]] static void Exhausted();

private:
    friend class ModuleScope;
    std::size_t limit_ = kDefaultLimit;
    std::size_t used_ = 0;
};

// The module running on this thread: while it runs, its budget's figures live here,
// where a charge reaches them without following a pointer. Outside a module nothing
// is limited (the library's shared constants are made there).
struct Running {
    std::size_t used = 0;
    std::size_t limit = ~std::size_t{0};
    MemoryBudget* memory = nullptr;
    Vm* vm = nullptr;
};
extern constinit thread_local Running t_running;

[[noreturn]] void OverBudget(std::size_t bytes);

inline void ChargeMemory(std::size_t bytes) {
    // No sum overflows: a charge is at most a few gigabytes, a limit far below the
    // range.
    Running& r = t_running;
    r.used += bytes;
    if (r.used > r.limit) [[unlikely]]
        OverBudget(bytes);
}
// What is refunded was charged before; a block made outside any module (the
// library's shared constants) was never charged and is never freed by one.
inline void RefundMemory(std::size_t bytes) noexcept {
    Running& r = t_running;
    r.used -= bytes < r.used ? bytes : r.used;
}

// Makes a module the running one for the life of the scope (nests: the previous one is
// restored, and the budget gets its figure back).
class ModuleScope {
public:
    ModuleScope(MemoryBudget* memory, Vm* vm) : saved_(t_running) {
        t_running = memory ? Running{memory->used_, memory->limit_, memory, vm} : Running{};
    }
    ~ModuleScope() {
        if (t_running.memory) t_running.memory->used_ = t_running.used;
        t_running = saved_;
    }
    ModuleScope(const ModuleScope&) = delete;
    ModuleScope& operator=(const ModuleScope&) = delete;

private:
    Running saved_;
};

// Memory held for the life of the scope by a buffer the engine builds (a result text
// while it grows, the parts of a Split): charged as it grows, refunded at the end.
class Reservation {
public:
    Reservation() = default;
    ~Reservation() { RefundMemory(held_); }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    // Makes the reservation at least `bytes`.
    void Hold(std::size_t bytes) {
        if (bytes <= held_) return;
        ChargeMemory(bytes - held_);
        held_ = bytes;
    }
    // Adds `bytes` more.
    void Add(std::size_t bytes) {
        ChargeMemory(bytes);
        held_ += bytes;
    }
    // Takes over what another reservation holds.
    void Take(Reservation& other) noexcept {
        held_ += other.held_;
        other.held_ = 0;
    }

private:
    std::size_t held_ = 0;
};

// Checks the running module's interrupt and calls its host hook, as the instruction
// loop does every few thousand instructions. Does nothing outside a module.
void Poll();

// Counts the work of filling or copying a large block (a long string, a large array)
// against the instructions between two checks, so that a loop of such steps answers
// an interrupt as soon as a loop of instructions does.
inline constexpr std::size_t kWorkBytes = 4096;
void CountLargeWork(std::size_t bytes);
inline void CountWork(std::size_t bytes) {
    if (bytes >= kWorkBytes) [[unlikely]]
        CountLargeWork(bytes);
}

// Counts `steps` of work and polls every kPollBytes of them: the loops of the string
// functions call it with the bytes they passed.
class PollCounter {
public:
    static constexpr std::size_t kPollBytes = std::size_t{1} << 20;
    void Step(std::size_t steps) {
        count_ += steps;
        if (count_ >= kPollBytes) {
            count_ = 0;
            Poll();
        }
    }

private:
    std::size_t count_ = 0;
};

}  // namespace vbs

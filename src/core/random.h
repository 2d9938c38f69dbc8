#pragma once
// The program's one random generator, shared by every command that draws random
// numbers (the random thresholds and the scatter filters), so that a sequence of
// commands gives the same pattern on every start of the program.
//
// A draw first moves the 32-bit state on, state := state x 134775813 + 1 (modulo 2^32),
// and Random(n) is then the high 32 bits of the 64-bit product state x n: a number in
// 0 .. n - 1. The state is 0 at start. Only the scatter filters reseed it, each time
// they run: from the high-resolution clock, or from a fixed value where one is set
// (the command line's --seed, for batch runs that must be reproducible).

#include <cstdint>
#include <optional>

namespace pyrolux {

class TRandomGenerator {
public:
    // The next number in 0 .. n - 1 (0 for n = 0).
    std::uint32_t Random(std::uint32_t n) {
        state_ = state_ * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
    }

    std::uint32_t State() const { return state_; }
    void SetState(std::uint32_t state) { state_ = state; }

    // A new state: the fixed seed when one is set, else the low 32 bits of the
    // high-resolution clock's count.
    void Reseed();

    // Makes Reseed take this value from now on (nullopt: the clock again).
    void SetFixedSeed(std::optional<std::uint32_t> seed) { fixedSeed_ = seed; }

private:
    std::uint32_t state_ = 0;
    std::optional<std::uint32_t> fixedSeed_;
};

}  // namespace pyrolux

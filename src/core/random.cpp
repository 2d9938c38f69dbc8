#include "core/random.h"

#include <chrono>

namespace pyrolux {

void TRandomGenerator::Reseed() {
    if (fixedSeed_) {
        state_ = *fixedSeed_;
        return;
    }
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    state_ = static_cast<std::uint32_t>(ticks);
}

}  // namespace pyrolux

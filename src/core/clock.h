#pragma once
// The millisecond tick count that commands use to time themselves (the generator's
// summary reports how long a job took). Commands read it through TClock so that
// window tests can set the time themselves instead of waiting.

#include <chrono>
#include <cstdint>

namespace pyrolux {

class TClock {
public:
    virtual ~TClock() = default;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual std::uint64_t TickCount() const = 0;
};

// The real clock: std::chrono::steady_clock.
class TSteadyClock final : public TClock {
public:
    std::uint64_t TickCount() const override {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

// A clock that moves only when told to.
class TManualClock final : public TClock {
public:
    std::uint64_t TickCount() const override { return now_; }
    void Advance(std::uint64_t milliseconds) { now_ += milliseconds; }

private:
    std::uint64_t now_ = 0;
};

}  // namespace pyrolux

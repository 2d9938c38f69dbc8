#pragma once
// TLatestValue: runs a slow piece of work for the newest of a stream of values, such as
// a slider's positions while it is dragged. Post keeps only the newest value and runs
// the work for it from the event loop, once the events that arrived meanwhile have been
// handled; values posted while the work runs replace one another, and the newest runs
// next. So the work never falls behind a queue of positions that are already stale,
// and the last value posted is always the one whose result is shown.

#include <functional>
#include <optional>
#include <utility>

#include <QTimer>

namespace pyrolux {

template <typename T>
class TLatestValue {
public:
    // The work runs from the event loop and must not throw (the window wraps it in its
    // general handler).
    explicit TLatestValue(std::function<void(const T&)> work) : work_(std::move(work)) {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { RunLatest(); });
    }
    TLatestValue(const TLatestValue&) = delete;
    TLatestValue& operator=(const TLatestValue&) = delete;

    // Makes `value` the next to run, in place of any value still waiting.
    void Post(T value) {
        latest_ = std::move(value);
        if (!running_) timer_.start();
    }

    // Drops the waiting value, if any: its result is no longer wanted.
    void Drop() {
        latest_.reset();
        timer_.stop();
    }

    // A value waits to run.
    bool Pending() const { return latest_.has_value(); }

private:
    void RunLatest() {
        if (!latest_ || running_) return;
        T value = std::move(*latest_);
        latest_.reset();
        running_ = true;
        work_(value);  // runs from the event loop: it must not throw
        running_ = false;
        if (latest_) timer_.start();  // posted while the work ran
    }

    std::function<void(const T&)> work_;
    std::optional<T> latest_;
    bool running_ = false;
    QTimer timer_;
};

}  // namespace pyrolux

#include "filters/parallel_rows.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pyrolux {

namespace {

// Below this many pixels a pass runs on the calling thread alone.
constexpr std::int64_t kPixelsForThreads = 1 << 18;

}  // namespace

int PassThreads(std::int64_t pixels, int requested, int limit) {
    int threads = requested;
    if (threads <= 0) {
        threads = pixels < kPixelsForThreads
                      ? 1
                      : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }
    return std::max(1, std::min(threads, limit));
}

void RunThreads(int threads, const std::function<void(int index)>& work) {
    if (threads <= 1) {
        work(0);
        return;
    }
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto guarded = [&](int index) {
        try {
            work(index);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    others.reserve(static_cast<std::size_t>(threads - 1));
    // A thread that cannot be started leaves its share, and the later ones, to the
    // calling thread.
    int started = 1;
    try {
        for (; started < threads; ++started) others.emplace_back(guarded, started);
    } catch (const std::system_error&) {
    }
    guarded(0);
    for (int i = started; i < threads; ++i) guarded(i);
    for (std::thread& t : others) t.join();
    if (failure) std::rethrow_exception(failure);
}

void ParallelRows(int rows, int threads, const std::function<void(int begin, int end)>& work) {
    if (rows <= 0) return;
    threads = std::max(1, std::min(threads, rows));
    RunThreads(threads, [&](int index) {
        const long long begin = static_cast<long long>(rows) * index / threads;
        const long long end = static_cast<long long>(rows) * (index + 1) / threads;
        if (begin < end) work(static_cast<int>(begin), static_cast<int>(end));
    });
}

}  // namespace pyrolux

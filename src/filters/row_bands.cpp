#include "filters/row_bands.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace pyrolux {

namespace {

// Below this much memory a pass is over before a thread would have started.
constexpr std::size_t kBytesPerBand = std::size_t{1} << 20;

}  // namespace

int RowBandThreads() {
    static const int threads =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    return threads;
}

void ForRowBands(int rows, std::size_t bytesPerRow, const std::function<void(int, int)>& body) {
    if (rows <= 0) return;
    const std::size_t total =
        static_cast<std::size_t>(rows) * std::max<std::size_t>(bytesPerRow, 1);
    const int bands = static_cast<int>(
        std::min<std::size_t>({static_cast<std::size_t>(RowBandThreads()),
                               static_cast<std::size_t>(rows), total / kBytesPerBand + 1}));
    if (bands <= 1) {
        body(0, rows);
        return;
    }
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(bands));
    auto run = [&](int band) {
        const int begin = static_cast<int>(static_cast<long long>(rows) * band / bands);
        const int end = static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands);
        try {
            body(begin, end);
        } catch (...) {
            errors[static_cast<std::size_t>(band)] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<std::size_t>(bands - 1));
        for (int band = 1; band < bands; ++band) threads.emplace_back(run, band);
        run(0);
    }  // the threads join here
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

}  // namespace pyrolux

#include "filters/row_bands.h"

#include <algorithm>
#include <thread>

#include "filters/parallel_rows.h"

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
    // ParallelRows cuts the same bands; a thread the system refuses leaves its band to
    // the calling thread.
    ParallelRows(rows, bands, body);
}

}  // namespace pyrolux

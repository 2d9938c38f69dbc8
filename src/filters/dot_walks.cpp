/*
 * Turns a picture into black and white dots in memory row order, asking a callback for the
 * thresholds of each row before walking it. One walk judges each pixel by its own brightness; the
 * other first adds the errors that earlier pixels passed on, spread as a kernel of offsets,
 * weights and a divisor prescribes. Both read from the raster PrepareOutput32 returns, write into
 * the work picture and keep each pixel's fourth byte.
 */
#include "filters/dot_walks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "filters/brightness.h"
#include "filters/output_picture.h"

namespace pyrolux {

namespace {

inline std::uint32_t LoadPixel(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

inline void StorePixel(std::uint8_t* p, std::uint32_t word) { std::memcpy(p, &word, 4); }

inline std::uint32_t Dot(std::uint32_t pixel, bool white) {
    return (pixel & 0xFF000000u) | (white ? 0x00FFFFFFu : 0);
}

// Room beside each row of the error rows for the shares that fall outside the picture.
constexpr int kMargin = 2;

}  // namespace

const TDiffusionKernel& FloydSteinbergKernel() {
    // Each share is x offset, row offset and weight; the weights add up to the divisor, 16.
    static const TDiffusionKernel kernel{16, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}};
    return kernel;
}

void ThresholdWalk(const TBitmap& picture, TBitmap& work, const TRowThresholds& thresholds) {
    const std::uint8_t* in = PrepareOutput32(picture, work);
    if (work.Empty()) return;
    const int width = work.Width();
    const std::size_t rowBytes = work.RowBytes();
    std::vector<int> t(static_cast<std::size_t>(width));
    std::uint8_t* out = work.Bits();
    for (int k = 0; k < work.Height(); ++k, in += rowBytes, out += rowBytes) {
        thresholds(k, t);
        for (int x = 0; x < width; ++x) {
            // The whole pixel is loaded before its dot is stored, so input and output may share
            // one raster.
            const std::uint32_t pixel = LoadPixel(in + 4 * x);
            const int b = ThresholdBrightness(static_cast<std::uint8_t>(pixel >> 16),
                                              static_cast<std::uint8_t>(pixel >> 8),
                                              static_cast<std::uint8_t>(pixel));
            StorePixel(out + 4 * x, Dot(pixel, b >= t[static_cast<std::size_t>(x)]));
        }
    }
}

void DiffusionWalk(const TBitmap& picture, TBitmap& work, const TDiffusionKernel& kernel,
                   const TRowThresholds& thresholds) {
    const std::uint8_t* in = PrepareOutput32(picture, work);
    if (work.Empty()) return;
    const int width = work.Width();
    const int height = work.Height();
    const std::size_t rowBytes = work.RowBytes();

    // The errors passed on to the rows ahead: a ring of rows, each with a margin on
    // both sides, cleared once its row is done.
    int ahead = 0;
    for (const TDiffusionShare& s : kernel.shares) ahead = std::max(ahead, s.dk);
    // The current row and the furthest row a share reaches need separate slots: with ahead 1, rows
    // alternate between two.
    const std::size_t ringRows = static_cast<std::size_t>(ahead) + 1;
    const std::size_t ringWidth = static_cast<std::size_t>(width) + 2 * kMargin;
    std::vector<std::int32_t> ring(ringRows * ringWidth, 0);
    // The pointer is to pixel 0, so indexes -kMargin to width + kMargin - 1 stay inside the row's
    // slot.
    auto errors = [&](int k) {
        return ring.data() + (static_cast<std::size_t>(k) % ringRows) * ringWidth + kMargin;
    };

    std::vector<int> t(static_cast<std::size_t>(width));
    std::uint8_t* out = work.Bits();
    for (int k = 0; k < height; ++k, in += rowBytes, out += rowBytes) {
        thresholds(k, t);
        std::int32_t* row = errors(k);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = LoadPixel(in + 4 * x);
            const std::int32_t v = row[x] + DotBrightness(static_cast<std::uint8_t>(pixel >> 16),
                                                          static_cast<std::uint8_t>(pixel >> 8),
                                                          static_cast<std::uint8_t>(pixel));
            const bool white = v >= t[static_cast<std::size_t>(x)];
            const std::int32_t e = v - (white ? 255 : 0);
            StorePixel(out + 4 * x, Dot(pixel, white));
            if (e == 0) continue;
            // Division truncates toward zero: with the Floyd-Steinberg kernel, e = 100 passes on
            // 43, 18, 31 and 6, so 2 is lost.
            for (const TDiffusionShare& s : kernel.shares)
                errors(k + s.dk)[x + s.dx] += (s.weight * e) / kernel.divisor;
        }
        // Row k + ringRows reuses this slot and must start from zero, margins included.
        std::fill(row - kMargin, row - kMargin + ringWidth, 0);
    }
}

}  // namespace pyrolux

#include "filters/adjust_contrast.h"

#include <array>
#include <cstddef>
#include <mutex>

#include "filters/row_bands.h"
#include "filters/tone_rows.h"

namespace pyrolux {

void AdjustContrast(TBitmap& picture, int amount, bool fixedPivot) {
    if (picture.PixelFormat() != TPixelFormat::pf24bit || amount == 0 || picture.Empty()) return;
    const int width = picture.Width();
    const int height = picture.Height();
    const std::size_t rowBytes = picture.RowBytes();
    std::uint8_t* bits = picture.Bits();

    std::array<int, 3> pivot{128, 128, 128};
    if (!fixedPivot) {
        tone::ChannelHistogram histogram{};
        std::mutex merge;
        ForRowBands(height, rowBytes, [&](int begin, int end) {
            const tone::ChannelHistogram band = tone::Histogram(
                bits + static_cast<std::size_t>(begin) * rowBytes, rowBytes, width, end - begin, 3);
            const std::lock_guard lock(merge);
            for (std::size_t ch = 0; ch < 3; ++ch)
                for (std::size_t v = 0; v < 256; ++v) histogram[ch][v] += band[ch][v];
        });
        const tone::ByteMap identity = tone::BrightnessMap(0);
        const std::uint64_t pixels =
            static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        for (std::size_t ch = 0; ch < 3; ++ch)
            pivot[ch] = tone::MeanAfter(histogram[ch], identity, pixels);
    }
    const double factor = tone::ContrastFactor(amount);
    const std::array<tone::ByteMap, 3> map = {tone::ContrastMap(factor, pivot[0]),
                                              tone::ContrastMap(factor, pivot[1]),
                                              tone::ContrastMap(factor, pivot[2])};
    ForRowBands(height, rowBytes, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            std::uint8_t* p = bits + static_cast<std::size_t>(k) * rowBytes;
            for (int x = 0; x < width; ++x, p += 3) {
                p[0] = map[0][p[0]];
                p[1] = map[1][p[1]];
                p[2] = map[2][p[2]];
            }
        }
    });
}

}  // namespace pyrolux

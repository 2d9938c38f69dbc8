#include "filters/threshold.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "filters/brightness.h"
#include "filters/output_picture.h"

namespace pyrolux {

void BlackAndWhite(const TBitmap& picture, TBitmap& work) {
    const std::uint8_t* in = PrepareOutput32(picture, work);
    std::uint8_t* out = work.Bits();
    // A 32-bit raster is one run of pixels: blue, green, red, fourth byte, no padding.
    const std::size_t pixels = work.ImageSize() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t word;
        std::memcpy(&word, in + 4 * i, 4);
        const bool white = ThresholdBrightness(static_cast<std::uint8_t>(word >> 16),
                                               static_cast<std::uint8_t>(word >> 8),
                                               static_cast<std::uint8_t>(word)) >= 128;
        word = (word & 0xFF000000u) | (white ? 0x00FFFFFFu : 0);
        std::memcpy(out + 4 * i, &word, 4);
    }
}

}  // namespace pyrolux

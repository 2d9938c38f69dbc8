#include "filters/adjust_brightness.h"

#include <cstddef>

#include "filters/row_bands.h"
#include "filters/tone_rows.h"

namespace pyrolux {

void AdjustBrightness(TBitmap& picture, int amount) {
    if (picture.PixelFormat() != TPixelFormat::pf24bit || amount == 0 || picture.Empty()) return;
    const tone::ByteMap map = tone::BrightnessMap(amount);
    const std::size_t rowBytes = picture.RowBytes();
    const std::size_t colourBytes = 3 * static_cast<std::size_t>(picture.Width());
    std::uint8_t* bits = picture.Bits();
    ForRowBands(picture.Height(), colourBytes, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            std::uint8_t* p = bits + static_cast<std::size_t>(k) * rowBytes;
            for (std::size_t i = 0; i < colourBytes; ++i) p[i] = map[p[i]];
        }
    });
}

}  // namespace pyrolux

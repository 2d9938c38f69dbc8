#include "filters/gamma.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "filters/row_bands.h"

namespace pyrolux {

void AdjustGamma(TBitmap& picture, double gamma) {
    const TPixelFormat format = picture.PixelFormat();
    if ((format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit) || gamma == 1 ||
        picture.Empty())
        return;
    std::array<std::uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v)
        map[static_cast<std::size_t>(v)] =
            static_cast<std::uint8_t>(std::nearbyint(255 * std::pow(v / 255.0, 1 / gamma)));
    const std::size_t stride = format == TPixelFormat::pf32bit ? 4 : 3;
    const std::size_t rowBytes = picture.RowBytes();
    const int width = picture.Width();
    std::uint8_t* bits = picture.Bits();
    ForRowBands(picture.Height(), rowBytes, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            std::uint8_t* p = bits + static_cast<std::size_t>(k) * rowBytes;
            for (int x = 0; x < width; ++x, p += stride) {
                p[0] = map[p[0]];
                p[1] = map[p[1]];
                p[2] = map[p[2]];
            }
        }
    });
}

}  // namespace pyrolux

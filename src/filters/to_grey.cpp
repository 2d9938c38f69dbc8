#include "filters/to_grey.h"

#include <cmath>

#include "filters/row_bands.h"

namespace pyrolux {

std::uint8_t GreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The exact value is n / 1000. The extended-precision sum is within 1e-15 of it, so
    // it rounds the same way unless n / 1000 lies exactly halfway between two integers;
    // only then does the extended sum itself decide (it may fall either side of the half).
    const int n = 299 * red + 587 * green + 114 * blue;
    if (n % 1000 != 500) return static_cast<std::uint8_t>((n + 500) / 1000);
    const long double g = 0.299L * red + 0.587L * green + 0.114L * blue;
    return static_cast<std::uint8_t>(std::nearbyint(g));  // ties to even
}

void GreyRows(std::uint8_t* bits, std::size_t rowBytes, int width, int stride, int begin, int end) {
    for (int k = begin; k < end; ++k) {
        std::uint8_t* p = bits + static_cast<std::size_t>(k) * rowBytes;
        for (int x = 0; x < width; ++x, p += stride)
            p[0] = p[1] = p[2] = GreyLevel(p[2], p[1], p[0]);
    }
}

void ToGrey(TBitmap& picture) {
    if (picture.PixelFormat() != TPixelFormat::pf24bit || picture.Empty()) return;
    std::uint8_t* bits = picture.Bits();
    const std::size_t rowBytes = picture.RowBytes();
    const int width = picture.Width();
    ForRowBands(picture.Height(), rowBytes,
                [&](int begin, int end) { GreyRows(bits, rowBytes, width, 3, begin, end); });
}

}  // namespace pyrolux

#include "filters/scatter.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace pyrolux {

namespace {

int Jitter(int v, int r, TRandomGenerator& random) {
    if (random.Random(2) == 0)
        return v + static_cast<int>(random.Random(static_cast<std::uint32_t>(r)));
    return v - static_cast<int>(random.Random(static_cast<std::uint32_t>(r)));
}

}  // namespace

void ScatterPixels(TBitmap& picture, int rx, int ry, TColor background, TRandomGenerator& random) {
    if (picture.PixelFormat() != TPixelFormat::pf24bit) return;
    random.Reseed();
    const TBitmap copy = picture;
    const int width = picture.Width();
    const int height = picture.Height();
    const std::uint8_t fill[3] = {BlueOf(background), GreenOf(background), RedOf(background)};
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(height));
    std::vector<const std::uint8_t*> from(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<std::size_t>(y)] = picture.ScanLine(y);
        from[static_cast<std::size_t>(y)] = copy.ScanLine(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(rows[static_cast<std::size_t>(y)] + 3 * x, fill, 3);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int nx = Jitter(x, rx, random);
            const int ny = Jitter(y, ry, random);
            if (nx < 0 || nx >= width - 1 || ny < 0 || ny >= height - 1) continue;
            std::memcpy(rows[static_cast<std::size_t>(y)] + 3 * x,
                        from[static_cast<std::size_t>(ny)] + 3 * nx, 3);
            std::memcpy(rows[static_cast<std::size_t>(ny)] + 3 * nx,
                        from[static_cast<std::size_t>(y)] + 3 * x, 3);
        }
}

}  // namespace pyrolux

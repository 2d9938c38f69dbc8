#include "filters/mosaic.h"

#include <algorithm>
#include <cstdint>

namespace pyrolux {

void Mosaic(TBitmap& picture, int cw, int ch) {
    if (picture.PixelFormat() != TPixelFormat::pf24bit || picture.Empty() || cw < 1 || ch < 1)
        return;
    const int width = picture.Width();
    const int height = picture.Height();
    for (int bx = 0; bx <= (width - 1) / cw; ++bx) {
        const int x0 = cw * bx;
        const int x1 = std::min(cw * (bx + 1), width - 1);
        for (int by = 0; by <= (height - 1) / ch; ++by) {
            const int y0 = ch * by;
            const int y1 = std::min(ch * (by + 1), height - 1);
            std::uint64_t sum[3] = {0, 0, 0};
            for (int y = y0; y <= y1; ++y) {
                const std::uint8_t* p = picture.ScanLine(y) + 3 * x0;
                for (int x = x0; x <= x1; ++x, p += 3) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            const std::uint64_t count =
                static_cast<std::uint64_t>(x1 - x0 + 1) * static_cast<std::uint64_t>(y1 - y0 + 1);
            const std::uint8_t mean[3] = {static_cast<std::uint8_t>(sum[0] / count),
                                          static_cast<std::uint8_t>(sum[1] / count),
                                          static_cast<std::uint8_t>(sum[2] / count)};
            for (int y = y0; y <= y1; ++y) {
                std::uint8_t* p = picture.ScanLine(y) + 3 * x0;
                for (int x = x0; x <= x1; ++x, p += 3) {
                    p[0] = mean[0];
                    p[1] = mean[1];
                    p[2] = mean[2];
                }
            }
        }
    }
}

}  // namespace pyrolux

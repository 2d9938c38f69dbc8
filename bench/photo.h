/*
 * Computes a synthetic picture from sine waves and a noise generator with a fixed seed, so each
 * call with the same size gives the same pixels.
 */
#pragma once
// The benchmarks' photo: smooth gradients and soft shapes, as in a photograph, plus
// sensor-like noise, at 32 bits per pixel.

#include <cmath>
#include <cstdint>

#include "image/bitmap.h"

namespace pyrolux::bench {

inline TBitmap MakePhoto(int width, int height) {
    TBitmap photo(width, height, TPixelFormat::pf32bit);
    std::uint32_t noise = 2463534242u;  // xorshift32
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = photo.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double shade = 0.5 + 0.35 * std::sin(x / 410.0) * std::cos(y / 290.0) +
                                 0.15 * std::sin((x + 2 * y) / 97.0);
            // From -12 to 12, drawn once per pixel and added to all three colours.
            const int grain = static_cast<int>(noise % 25) - 12;
            auto channel = [&](double tint) {
                // Shade runs from 0 to 1, so tint 1.1 with grain 12 can reach 292. Without the
                // clamp the cast would wrap that to 36, a dark speck in a highlight.
                const int v = static_cast<int>(255 * shade * tint) + grain;
                return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            p[0] = channel(0.85);
            p[1] = channel(1.0);
            p[2] = channel(1.1);
            p[3] = 0;
        }
    }
    return photo;
}

}  // namespace pyrolux::bench

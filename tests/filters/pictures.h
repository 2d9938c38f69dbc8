#pragma once
// Small 32-bit test pictures for the filter tests.

#include <cstdint>
#include <random>
#include <vector>

#include "image/bitmap.h"

namespace pyrolux::testing_pictures {

// Every pixel blue, green, red as given, the fourth byte `fourth`.
inline TBitmap Uniform(int width, int height, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue, std::uint8_t fourth = 0) {
    TBitmap bitmap(width, height, TPixelFormat::pf32bit);
    std::uint8_t* p = bitmap.Bits();
    for (std::size_t i = 0; i < bitmap.ImageSize(); i += 4) {
        p[i] = blue;
        p[i + 1] = green;
        p[i + 2] = red;
        p[i + 3] = fourth;
    }
    return bitmap;
}

inline TBitmap Grey(int width, int height, std::uint8_t level) {
    return Uniform(width, height, level, level, level);
}

// Random bytes, the fourth byte included, from a fixed seed.
inline TBitmap Noise(int width, int height, unsigned seed) {
    TBitmap bitmap(width, height, TPixelFormat::pf32bit);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uint8_t* p = bitmap.Bits();
    for (std::size_t i = 0; i < bitmap.ImageSize(); ++i)
        p[i] = static_cast<std::uint8_t>(byte(random));
    return bitmap;
}

// A picture given by picture rows (row 0 at the top) of grey levels.
inline TBitmap GreyRows(const std::vector<std::vector<int>>& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    TBitmap bitmap(width, height, TPixelFormat::pf32bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
        }
    return bitmap;
}

// The blue bytes of the picture by picture rows, which for a black-and-white result are
// its dots.
inline std::vector<std::vector<int>> BlueRows(const TBitmap& bitmap) {
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            rows[static_cast<std::size_t>(y)].push_back(bitmap.ScanLine(y)[4 * x]);
    return rows;
}

// The result of a filter that writes a work picture (filter(picture, work)), in a
// fresh work picture.
template <typename Filter>
TBitmap Filtered(Filter filter, const TBitmap& picture) {
    TBitmap work;
    filter(picture, work);
    return work;
}

inline std::vector<std::uint8_t> Raster(const TBitmap& bitmap) {
    return {bitmap.Bits(), bitmap.Bits() + bitmap.ImageSize()};
}

// Fraction of pixels whose blue, green and red are all 255.
inline double WhiteShare(const TBitmap& bitmap) {
    std::size_t white = 0;
    const std::uint8_t* p = bitmap.Bits();
    for (std::size_t i = 0; i < bitmap.ImageSize(); i += 4)
        if (p[i] == 255 && p[i + 1] == 255 && p[i + 2] == 255) ++white;
    return static_cast<double>(white) / static_cast<double>(bitmap.ImageSize() / 4);
}

}  // namespace pyrolux::testing_pictures

#include "filters/tone_rows.h"

#include <algorithm>
#include <cmath>

namespace pyrolux::tone {

namespace {

inline std::uint8_t Clamp(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One pixel at column x whose diagonal neighbours may each stand in for the centre.
// up and down are the neighbouring rows, null where that row does not count.
inline void SharpenPixel(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down,
                         std::uint8_t* out, int x, int width, int stride, int amount) {
    const bool left = x - 1 >= 1;
    const bool right = x + 1 <= width - 1;
    const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(stride);
    const std::size_t s = static_cast<std::size_t>(stride);
    for (std::size_t ch = 0; ch < s; ++ch) {
        const int c = row[at + ch];
        const int ul = up && left ? up[at - s + ch] : c;
        const int ur = up && right ? up[at + s + ch] : c;
        const int dl = down && left ? down[at - s + ch] : c;
        const int dr = down && right ? down[at + s + ch] : c;
        out[at + ch] = Clamp((128 * c + amount * (4 * c - ul - ur - dl - dr)) / 128);
    }
}

// Columns 2 .. width - 2, where both diagonal columns count, as one run of bytes: the
// channels of a pixel, the fourth byte of a 32-bit pixel included, have their diagonal
// neighbours `stride` bytes before and after them. Up and Down say whether those rows
// count.
template <bool Up, bool Down>
void SharpenInterior(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down,
                     std::uint8_t* out, std::size_t begin, std::size_t end, std::size_t stride,
                     int amount) {
    for (std::size_t i = begin; i < end; ++i) {
        const int c = row[i];
        const int ul = Up ? up[i - stride] : c;
        const int ur = Up ? up[i + stride] : c;
        const int dl = Down ? down[i - stride] : c;
        const int dr = Down ? down[i + stride] : c;
        out[i] = Clamp((128 * c + amount * (4 * c - ul - ur - dl - dr)) / 128);
    }
}

}  // namespace

ByteMap BrightnessMap(int amount) {
    ByteMap map{};
    for (int v = 0; v < 256; ++v) map[static_cast<std::size_t>(v)] = Clamp(v + amount);
    return map;
}

double ContrastFactor(int amount) {
    if (amount > 0) return amount / 10.0 + 1;
    return 1 - std::sqrt(static_cast<double>(-amount)) / 10;
}

ByteMap ContrastMap(double factor, int pivot) {
    ByteMap map{};
    for (int v = 0; v < 256; ++v)
        map[static_cast<std::size_t>(v)] =
            Clamp(pivot + static_cast<int>(std::trunc(static_cast<double>(v - pivot) * factor)));
    return map;
}

ChannelHistogram Histogram(const std::uint8_t* bits, std::size_t rowBytes, int width, int height,
                           int stride) {
    ChannelHistogram h{};
    const std::size_t s = static_cast<std::size_t>(stride);
    for (int k = 0; k < height; ++k) {
        const std::uint8_t* p = bits + static_cast<std::size_t>(k) * rowBytes;
        for (int x = 0; x < width; ++x, p += s) {
            ++h[0][p[0]];
            ++h[1][p[1]];
            ++h[2][p[2]];
        }
    }
    return h;
}

int MeanAfter(const std::array<std::uint64_t, 256>& histogram, const ByteMap& map,
              std::uint64_t pixels) {
    std::uint64_t sum = 0;
    for (std::size_t v = 0; v < 256; ++v) sum += histogram[v] * map[v];
    return pixels == 0 ? 0 : static_cast<int>(sum / pixels);
}

void SharpenRowOf(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down,
                  std::uint8_t* out, int width, int stride, int amount) {
    for (int x = 0; x < std::min(width, 2); ++x)
        SharpenPixel(up, row, down, out, x, width, stride, amount);
    if (width - 1 >= 2) {
        const std::size_t s = static_cast<std::size_t>(stride);
        const std::size_t begin = 2 * s;
        const std::size_t end = static_cast<std::size_t>(width - 1) * s;
        if (up && down) SharpenInterior<true, true>(up, row, down, out, begin, end, s, amount);
        else if (up) SharpenInterior<true, false>(up, row, down, out, begin, end, s, amount);
        else if (down) SharpenInterior<false, true>(up, row, down, out, begin, end, s, amount);
        else SharpenInterior<false, false>(up, row, down, out, begin, end, s, amount);
        SharpenPixel(up, row, down, out, width - 1, width, stride, amount);
    }
}

void SharpenRow(const std::uint8_t* in, std::uint8_t* out, std::size_t rowBytes, int width,
                int height, int stride, int amount, int k) {
    const std::uint8_t* row = in + static_cast<std::size_t>(k) * rowBytes;
    SharpenRowOf(NeighbourAbove(k, height) ? row + rowBytes : nullptr, row,
                 NeighbourBelow(k) ? row - rowBytes : nullptr, out, width, stride, amount);
}

void SharpenRows(const std::uint8_t* in, std::uint8_t* out, std::size_t rowBytes, int width,
                 int height, int stride, int amount, int begin, int end) {
    for (int k = begin; k < end; ++k)
        SharpenRow(in, out + static_cast<std::size_t>(k) * rowBytes, rowBytes, width, height,
                   stride, amount, k);
}

}  // namespace pyrolux::tone

// The conversion makes one pass over the raster, row by row from the bottom, and keeps
// a single row of shares instead of a cell for every pixel. For each row, a first loop
// adds every pixel's brightness to the shares that the row below passed up to it. A
// second loop then walks the row: it takes each pixel's value, writes its dot, and
// passes its shares on, to the right in a local and to the next row up in the same
// array, right behind the pixel being read (the shares still open for the two next-row
// pixels just behind the current one are kept in locals).
//
// The second loop is inherently serial: every pixel waits for the share of its left
// neighbour. Everything a value leads to (its dot and its four shares) is therefore
// read from tables indexed by the value, so that the wait is one addition and one load.

#include "filters/dither.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/brightness.h"
#include "filters/output_picture.h"

namespace pyrolux {

namespace {

// The values the walk meets are bounded: if no error so far exceeds 127 in size, the
// four shares reaching a pixel add up to at most 55 + 23 + 39 + 7 = 124 in size (the
// 7/16, 3/16, 5/16 and 1/16 of 127, truncated), so its value v lies in -124..379, and
// its own error (v, or v - 255 from 128 on) again in -127..127. The first pixel's
// error is its brightness or brightness - 255, inside that range too.
constexpr int kLowestValue = -128;
constexpr int kHighestValue = 383;
constexpr std::size_t kValues = kHighestValue - kLowestValue + 1;

// What a pixel of value v leads to. Shares are (n e) div 16 of its error e, truncated
// toward zero; `dot` is all ones for white (v >= 128) and 0 for black.
struct Outcome {
    std::array<std::int32_t, kValues> right{}, upLeft{}, up{}, upRight{};
    std::array<std::uint32_t, kValues> dot{};
};

constexpr Outcome MakeOutcome() {
    Outcome t;
    for (int v = kLowestValue; v <= kHighestValue; ++v) {
        const auto i = static_cast<std::size_t>(v - kLowestValue);
        const bool white = v >= 128;
        const int e = v - (white ? 255 : 0);
        t.right[i] = (7 * e) / 16;
        t.upLeft[i] = (3 * e) / 16;
        t.up[i] = (5 * e) / 16;
        t.upRight[i] = e / 16;
        t.dot[i] = white ? 0xFFFFFFFFu : 0;
    }
    return t;
}

constexpr Outcome kOutcome = MakeOutcome();

// The tables shifted so that they are indexed by the value itself.
constexpr const std::int32_t* kRight = kOutcome.right.data() - kLowestValue;
constexpr const std::int32_t* kUpLeft = kOutcome.upLeft.data() - kLowestValue;
constexpr const std::int32_t* kUp = kOutcome.up.data() - kLowestValue;
constexpr const std::int32_t* kUpRight = kOutcome.upRight.data() - kLowestValue;
constexpr const std::uint32_t* kDot = kOutcome.dot.data() - kLowestValue;

inline std::uint32_t LoadPixel(const std::uint8_t* p) {
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

inline void StorePixel(std::uint8_t* p, std::uint32_t word) {
    std::memcpy(p, &word, 4);
}

// The walk itself, for any source of brightness and any sink of dots: level(k, x) gives
// the dot brightness of pixel x of memory row k, store(k, x, dot) takes its dot (all
// ones for white, 0 for black). Rows are visited from k = 0, each from x = 0.
template <typename Level, typename Store>
void DiffuseRows(std::size_t width, int height, Level level, Store store) {
    // shares[1 + x] belongs to pixel x; shares[0] takes the up-left share of pixel 0,
    // which falls outside the picture and is never read.
    std::vector<std::int32_t> shares(width + 1, 0);
    std::int32_t* const up = shares.data() + 1;
    for (int k = 0; k < height; ++k) {
        for (std::size_t x = 0; x < width; ++x) up[x] += level(k, x);
        std::ptrdiff_t fromLeft = 0;  // the share of pixel x - 1 for pixel x
        std::int32_t upBehind = 0;    // gathered so far for pixel x - 1 of the next row
        std::int32_t upHere = 0;      // gathered so far for pixel x of the next row
        for (std::size_t x = 0; x < width; ++x) {
            const std::ptrdiff_t v = up[x] + fromLeft;
            fromLeft = kRight[v];
            store(k, x, kDot[v]);
            up[x - 1] = upBehind + kUpLeft[v];  // pixel x - 1 of the next row is complete
            upBehind = upHere + kUp[v];
            upHere = kUpRight[v];
        }
        // The shares to the right of the last pixel, in this row and the next, fall
        // outside the picture.
        up[width - 1] = upBehind;
    }
}

}  // namespace

void DitherToDots(const TBitmap& picture, TBitmap& work) {
    const std::uint8_t* in = PrepareOutput32(picture, work);
    if (work.Empty()) return;
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(work.Width());
    std::uint8_t* out = work.Bits();  // memory row 0 is the bottom picture row
    DiffuseRows(
        static_cast<std::size_t>(work.Width()), work.Height(),
        [&](int k, std::size_t x) {
            const std::uint8_t* p = in + static_cast<std::size_t>(k) * rowBytes + 4 * x;
            return DotBrightness(p[2], p[1], p[0]);
        },
        [&](int k, std::size_t x, std::uint32_t dot) {
            const std::size_t at = static_cast<std::size_t>(k) * rowBytes + 4 * x;
            StorePixel(out + at, (LoadPixel(in + at) & 0xFF000000u) | (dot & 0x00FFFFFFu));
        });
}

void DitherLevels(const std::uint8_t* levels, TBitmap& work) {
    if (work.PixelFormat() != TPixelFormat::pf32bit || work.Empty()) return;
    const std::size_t w = static_cast<std::size_t>(work.Width());
    std::uint8_t* out = work.Bits();
    DiffuseRows(
        w, work.Height(), [&](int k, std::size_t x) { return levels[static_cast<std::size_t>(k) * w + x]; },
        [&](int k, std::size_t x, std::uint32_t dot) {
            StorePixel(out + (static_cast<std::size_t>(k) * w + x) * 4, dot & 0x00FFFFFFu);
        });
}

}  // namespace pyrolux

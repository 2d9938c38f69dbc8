// The geometric operations walk raw rows: the quarter and half turns copy three bytes a
// pixel through tables of row addresses, and only the general rotation computes
// coordinates per pixel.

#include "image/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/error.h"

namespace pyrolux {

namespace {

constexpr std::size_t kPixel = 3;  // bytes of a 24-bit pixel

// Addresses of the picture rows, row 0 (the top row) first.
std::vector<std::uint8_t*> RowTable(TBitmap& bitmap) {
    std::vector<std::uint8_t*> rows(static_cast<std::size_t>(bitmap.Height()));
    std::uint8_t* bottom = bitmap.Bits();
    const std::size_t step = bitmap.RowBytes();
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = bottom + (rows.size() - 1 - y) * step;
    return rows;
}

inline void Copy3(std::uint8_t* dst, const std::uint8_t* src) { std::memcpy(dst, src, kPixel); }

inline void Swap3(std::uint8_t* a, std::uint8_t* b) {
    std::uint8_t t[kPixel];
    std::memcpy(t, a, kPixel);
    std::memcpy(a, b, kPixel);
    std::memcpy(b, t, kPixel);
}

// Reverses the order of the first `width` pixels of a row.
void ReverseRow(std::uint8_t* row, int width) {
    if (width < 2) return;
    std::uint8_t* left = row;
    std::uint8_t* right = row + static_cast<std::size_t>(width - 1) * kPixel;
    for (; left < right; left += kPixel, right -= kPixel) Swap3(left, right);
}

void MirrorLeftRight(TBitmap& bitmap) {
    for (std::uint8_t* row : RowTable(bitmap)) ReverseRow(row, bitmap.Width());
}

void MirrorTopBottom(TBitmap& bitmap) {
    const std::vector<std::uint8_t*> rows = RowTable(bitmap);
    const std::size_t bytes = static_cast<std::size_t>(bitmap.Width()) * kPixel;
    for (std::size_t i = 0, j = rows.size() - 1; i < j; ++i, --j)
        std::swap_ranges(rows[i], rows[i] + bytes, rows[j]);
}

// Destination pixel (x, y) := source (W - 1 - x, H - 1 - y), in place: the rows are
// swapped pairwise from the outside in, each pair reversed on the way.
void HalfTurn(TBitmap& bitmap) {
    const std::vector<std::uint8_t*> rows = RowTable(bitmap);
    const int w = bitmap.Width();
    for (std::size_t i = 0, j = rows.size() - 1; i <= j; ++i, --j) {
        if (i == j) {
            ReverseRow(rows[i], w);
            break;
        }
        std::uint8_t* top = rows[i];
        std::uint8_t* bottom = rows[j] + static_cast<std::size_t>(w) * kPixel;
        for (int x = 0; x < w; ++x) {
            bottom -= kPixel;
            Swap3(top, bottom);
            top += kPixel;
        }
    }
}

// Clockwise: destination (x, y) := source (y, H - 1 - x).
// Anticlockwise: destination (x, y) := source (W - 1 - y, x).
// Destination pixel x always comes from one source row, found once in a table; the copy
// runs in square tiles so that the rows it reads stay in the cache.
void QuarterTurn(TBitmap& bitmap, bool clockwise) {
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    TBitmap turned(h, w, TPixelFormat::pf24bit);
    if (turned.Empty()) {
        bitmap.Swap(turned);
        return;
    }
    const std::vector<std::uint8_t*> source = RowTable(bitmap);
    std::vector<const std::uint8_t*> rowForX(static_cast<std::size_t>(h));
    for (int x = 0; x < h; ++x)
        rowForX[static_cast<std::size_t>(x)] =
            source[static_cast<std::size_t>(clockwise ? h - 1 - x : x)];
    const std::vector<std::uint8_t*> dest = RowTable(turned);

    constexpr int kTile = 32;
    for (int y0 = 0; y0 < w; y0 += kTile) {
        const int y1 = std::min(y0 + kTile, w);
        for (int x0 = 0; x0 < h; x0 += kTile) {
            const int x1 = std::min(x0 + kTile, h);
            for (int y = y0; y < y1; ++y) {
                const std::size_t column =
                    static_cast<std::size_t>(clockwise ? y : w - 1 - y) * kPixel;
                std::uint8_t* d =
                    dest[static_cast<std::size_t>(y)] + static_cast<std::size_t>(x0) * kPixel;
                for (int x = x0; x < x1; ++x, d += kPixel)
                    Copy3(d, rowForX[static_cast<std::size_t>(x)] + column);
            }
        }
    }
    bitmap.Swap(turned);
}

// Nearest integer, halves to even (the default rounding mode, which the program never
// changes).
inline long long Nearest(long double v) { return std::llrint(v); }

// Any angle: the four corners turned about (0, 0) give the new size; each destination
// pixel takes the source pixel found by the inverse turn, rounded to the nearest one, or
// the background where there is none. Sines and cosines are computed in extended
// precision and kept as doubles; products and sums are formed in extended precision
// before rounding. A coordinate that lands near a half is rounded by that precision,
// so it is fixed here rather than left to the compiler's choice of arithmetic.
void GeneralRotation(TBitmap& bitmap, TColor background, double angle) {
    constexpr long double kPi = std::numbers::pi_v<long double>;
    const long double a = static_cast<long double>(angle) * kPi / 180;
    const double cosA = static_cast<double>(std::cos(a));
    const double sinA = static_cast<double>(std::sin(a));
    const long double b = -static_cast<long double>(angle) * kPi / 180;
    const double cosB = static_cast<double>(std::cos(b));
    const double sinB = static_cast<double>(std::sin(b));

    const int w = bitmap.Width();
    const int h = bitmap.Height();
    long long minX = 0, maxX = 0, minY = 0, maxY = 0;
    const long double lw = w;
    const long double lh = h;
    const long double corners[4][2] = {{0, 0}, {lw, 0}, {lw, lh}, {0, lh}};
    for (int i = 0; i < 4; ++i) {
        const long double x = corners[i][0];
        const long double y = corners[i][1];
        const long long tx = Nearest(x * cosA - y * sinA);
        const long long ty = Nearest(x * sinA + y * cosA);
        if (i == 0 || tx < minX) minX = tx;
        if (i == 0 || tx > maxX) maxX = tx;
        if (i == 0 || ty < minY) minY = ty;
        if (i == 0 || ty > maxY) maxY = ty;
    }
    const long long newW = maxX - minX;
    const long long newH = maxY - minY;
    if (newW > kMaxBitmapPixels || newH > kMaxBitmapPixels || newW * newH > kMaxBitmapPixels)
        throw Error("Invalid picture size");

    TBitmap turned(static_cast<int>(newW), static_cast<int>(newH), TPixelFormat::pf24bit);
    const std::vector<std::uint8_t*> source = RowTable(bitmap);
    const std::vector<std::uint8_t*> dest = RowTable(turned);
    const std::uint8_t fill[kPixel] = {BlueOf(background), GreenOf(background), RedOf(background)};
    for (long long r = 0; r < newH; ++r) {
        const long double y = static_cast<long double>(r + minY);
        const long double ySinB = y * sinB;
        const long double yCosB = y * cosB;
        std::uint8_t* d = dest[static_cast<std::size_t>(r)];
        for (long long n = 0; n < newW; ++n, d += kPixel) {
            const long double x = static_cast<long double>(n + minX);
            const long long sx = Nearest(x * cosB - ySinB);
            const long long sy = Nearest(x * sinB + yCosB);
            if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                Copy3(d,
                      source[static_cast<std::size_t>(sy)] + static_cast<std::size_t>(sx) * kPixel);
            else Copy3(d, fill);
        }
    }
    bitmap.Swap(turned);
}

}  // namespace

void MirrorBitmap(TBitmap& bitmap, TMirrorDirection direction) {
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    if (bitmap.Empty()) return;
    if (direction == TMirrorDirection::LeftRight) MirrorLeftRight(bitmap);
    else MirrorTopBottom(bitmap);
}

void RotateBitmap(TBitmap& bitmap, TColor background, double angle) {
    if (!std::isfinite(angle)) throw Error("Invalid floating point operation");
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    if (angle == std::trunc(angle)) {
        if (angle == 0 || angle == 360 || angle == 720 || angle == -360) return;
        if (angle == 90 || angle == 270) {
            QuarterTurn(bitmap, angle == 90);
            return;
        }
        if (angle == 180) {
            if (!bitmap.Empty()) HalfTurn(bitmap);
            return;
        }
    }
    GeneralRotation(bitmap, background, angle);
}

void InvertBitmap(TBitmap& bitmap) {
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    // At 32 bits the rows are exactly 4 x width bytes and follow each other, so the
    // whole raster is the pixels of every row.
    std::uint8_t* p = bitmap.Bits();
    const std::size_t size = bitmap.ImageSize();
    for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<std::uint8_t>(255 - p[i]);
}

}  // namespace pyrolux

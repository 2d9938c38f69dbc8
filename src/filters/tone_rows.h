#pragma once
// The row work shared by the tone primitives and the dot-correction recompute: the
// per-byte tables of brightness and contrast, the channel sums behind the automatic
// contrast pivot, and the diagonal sharpening kernel. Internal to the filter library.
//
// Rows are memory rows: row 0 is the lowest address, the bottom picture row, and rows
// lie rowBytes apart. Pixels are `stride` bytes (3 or 4), blue, green, red first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pyrolux::tone {

using ByteMap = std::array<std::uint8_t, 256>;

// byte + amount, clamped to 0..255.
ByteMap BrightnessMap(int amount);

// The contrast factor: amount / 10 + 1 above 0, 1 - sqrt(-amount) / 10 below.
double ContrastFactor(int amount);

// pivot + trunc((byte - pivot) x factor), clamped to 0..255.
ByteMap ContrastMap(double factor, int pivot);

// How many times each value occurs in each channel (blue, green, red) over the pixels
// of the rows.
using ChannelHistogram = std::array<std::array<std::uint64_t, 256>, 3>;
ChannelHistogram Histogram(const std::uint8_t* bits, std::size_t rowBytes, int width, int height,
                           int stride);

// The automatic pivot of one channel: the mean of map[value] over the histogram,
// truncated toward zero.
int MeanAfter(const std::array<std::uint64_t, 256>& histogram, const ByteMap& map,
              std::uint64_t pixels);

// Sharpens the memory rows begin .. end - 1 of the picture `in` into `out` (another
// raster of the same layout). Each channel becomes
//   (128 c + amount (4 c - ul - ur - dl - dr)) / 128, truncated toward zero and clamped,
// from the centre c and its four diagonal neighbours, where a neighbour in picture
// column 0 or row 0 (the top row, memory row height - 1), or outside the picture, counts
// as the centre itself. With stride 4 the fourth byte is sharpened like a channel (the
// callers keep it 0 throughout, and 0 stays 0).
void SharpenRows(const std::uint8_t* in, std::uint8_t* out, std::size_t rowBytes, int width,
                 int height, int stride, int amount, int begin, int end);

// SharpenRows of the single memory row k, written to `out` (one row of the same layout).
void SharpenRow(const std::uint8_t* in, std::uint8_t* out, std::size_t rowBytes, int width,
                int height, int stride, int amount, int k);

// Whether the memory rows above (k + 1) and below (k - 1) of memory row k act as its
// neighbours.
constexpr bool NeighbourAbove(int k, int height) { return k + 1 <= height - 2; }
constexpr bool NeighbourBelow(int k) { return k - 1 >= 0; }

// The same from three rows given: the row, and the rows above and below it, null where
// they do not act as neighbours.
void SharpenRowOf(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down,
                  std::uint8_t* out, int width, int stride, int amount);

}  // namespace pyrolux::tone

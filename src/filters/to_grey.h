#pragma once
// Grey shades.

#include <cstddef>
#include <cstdint>

#include "image/bitmap.h"

namespace pyrolux {

// Turns every pixel of a 24-bit picture grey: blue, green and red all become
// 0.299 red + 0.587 green + 0.114 blue, computed in extended precision and rounded to
// the nearest integer, ties to even. A picture at another pixel format is left
// unchanged.
void ToGrey(TBitmap& picture);

// The grey level of one pixel, as ToGrey computes it.
std::uint8_t GreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// ToGrey on the memory rows begin .. end - 1 of a raster with `stride` bytes a pixel
// (3 or 4; a fourth byte is kept). For the filters that work at 32 bits.
void GreyRows(std::uint8_t* bits, std::size_t rowBytes, int width, int stride, int begin, int end);

}  // namespace pyrolux

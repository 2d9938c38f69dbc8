#pragma once
// The dot conversion: Floyd-Steinberg error diffusion to pure black and white.

#include <cstdint>

#include "image/bitmap.h"

namespace pyrolux {

// Makes `work` an independent copy of `picture` turned into black and white dots, at
// 32 bits per pixel (a picture of another format is converted first). `work` may be
// `picture` itself; a work picture that already has the picture's size at 32 bits
// keeps its raster, which is overwritten.
//
// Each pixel starts at its dot brightness (filters/brightness.h). The rows are visited
// in memory order, from the bottom picture row upwards, each from left to right. A
// value of 128 or more becomes white (255), a lower one black (0), and the error
// e = value - result is passed on as (7 e) div 16 to the right neighbour and as
// (3 e) div 16, (5 e) div 16 and e div 16 to the pixels at x - 1, x and x + 1 of the
// next row in memory, which is the picture row above; div truncates toward zero, and
// shares that fall outside the picture are lost. Blue, green and red get the result;
// the fourth byte keeps the picture's. The same picture always gives the same dots.
//
// A large picture is walked on two threads where there are cores for them, two rows
// each at a time, each pair a little behind the pair below. The dots are the same.
void DitherToDots(const TBitmap& picture, TBitmap& work);
// The same on `threads` threads (for tests: neither the picture's size nor the number of
// cores decides).
void DitherToDotsOnThreads(const TBitmap& picture, TBitmap& work, int threads);

// The same walk for a picture of which only the dot brightness of every pixel is known:
// `levels` holds one byte a pixel, memory row 0 first, work.Width() bytes a row. `work`,
// a 32-bit picture of the size, receives the dots, its fourth bytes 0. For callers that
// have the brightness already.
void DitherLevels(const std::uint8_t* levels, TBitmap& work);
void DitherLevelsOnThreads(const std::uint8_t* levels, TBitmap& work, int threads);

}  // namespace pyrolux

#pragma once
// The sharpness primitive of the tone adjustments: a 3 x 3 kernel over the diagonals.

#include "image/bitmap.h"

namespace pyrolux {

// Convolves a 24-bit picture with the kernel
//     -amount   0          -amount
//      0        4 amount + 128   0
//     -amount   0          -amount
// divided by 128 (truncated toward zero) and clamped to 0..255, every channel alike.
// All reads are from the picture as it was. A neighbour in column 0 or row 0 (the top
// row), or outside the picture, counts as the centre pixel itself: row 0 and column 0
// never act as neighbours, while the last row and column do. A negative amount blurs
// the diagonals into the centre; amount 0 gives an exact copy. A picture at another
// pixel format is left unchanged.
void Sharpen(TBitmap& picture, int amount);

}  // namespace pyrolux

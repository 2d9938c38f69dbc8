#pragma once
// The brightness primitive of the tone adjustments.

#include "image/bitmap.h"

namespace pyrolux {

// Adds `amount` to every colour byte (blue, green and red alike) of a 24-bit picture,
// clamping to 0..255; the padding bytes at the ends of the rows are not touched. The
// amount is in byte levels, unscaled: +200 turns almost everything white. A picture at
// another pixel format, and amount 0, are left unchanged.
void AdjustBrightness(TBitmap& picture, int amount);

}  // namespace pyrolux

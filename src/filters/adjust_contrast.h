#pragma once
// The contrast primitive of the tone adjustments.

#include "image/bitmap.h"

namespace pyrolux {

// Stretches (amount > 0) or flattens (amount < 0) every channel of a 24-bit picture
// about a pivot: c := pivot + trunc((c - pivot) x f), clamped to 0..255, with the
// factor f = amount / 10 + 1 for a positive amount (1.1 .. 11 for 1 .. 100) and
// f = 1 - sqrt(-amount) / 10 for a negative one (0 at -100, where every pixel takes the
// pivot colour). With fixedPivot every channel pivots on 128; otherwise each channel
// pivots on its own mean over the picture, truncated toward zero. Amount 0, and a
// picture at another pixel format, are left unchanged.
void AdjustContrast(TBitmap& picture, int amount, bool fixedPivot);

}  // namespace pyrolux

#pragma once
// "Крестик 4": Floyd-Steinberg error diffusion with the 4 x 4 ordered threshold.

#include "image/bitmap.h"

namespace pyrolux {

// The dot conversion of DitherToDots, except that a value becomes white when it is at
// least the T4 entry of its column and memory row (filters/ordered_tables.h). A picture
// already in black and white stays as it is: no error arises, and 255 reaches every
// entry. See DiffusionWalk.
void OrderedDiffusion(const TBitmap& picture, TBitmap& work);

}  // namespace pyrolux

#pragma once
// "Точечный разброс": Floyd-Steinberg error diffusion with a random threshold.

#include "core/random.h"
#include "image/bitmap.h"

namespace pyrolux {

// The dot conversion of DitherToDots, except that a value becomes white when it is at
// least random.Random(256), one draw per pixel in the order of the walk. See
// DiffusionWalk.
void RandomDiffusion(const TBitmap& picture, TBitmap& work, TRandomGenerator& random);

}  // namespace pyrolux

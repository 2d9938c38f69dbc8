#pragma once
// The black-and-white conversion: a fixed threshold on each pixel's brightness.

#include "image/bitmap.h"

namespace pyrolux {

// Makes `work` an independent copy of `picture` at 32 bits per pixel (a picture of
// another format is converted first) in which blue, green and red of each pixel are
// 255 where its threshold brightness (filters/brightness.h) is 128 or more, 0 elsewhere;
// the fourth byte keeps the picture's. `work` may be `picture` itself; a work picture
// that already has the picture's size at 32 bits keeps its raster, which is overwritten.
void BlackAndWhite(const TBitmap& picture, TBitmap& work);

}  // namespace pyrolux

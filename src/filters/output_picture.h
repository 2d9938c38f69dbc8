#pragma once
// The output picture of a filter that reads a 32-bit picture and writes every byte of
// a picture of the same size.

#include <cstdint>

#include "image/bitmap.h"

namespace pyrolux {

// Prepares `work` to receive the filter's result for `picture`, and returns the raster
// the filter reads, laid out like work's (memory row 0 the bottom row, 4 x width bytes
// a row). A work picture that already has the picture's size at 32 bits is kept as it
// is, and the picture's own raster is returned: the filter overwrites every pixel of
// work, so a copy would be wasted. Otherwise work becomes a copy of the picture,
// converted to 32 bits, and its own raster is returned, to be converted in place.
// `work` may be `picture` itself.
const std::uint8_t* PrepareOutput32(const TBitmap& picture, TBitmap& work);

}  // namespace pyrolux

#pragma once
// Whether a picture holds colour. A post-processor receives one byte of each pixel,
// the blue one (or blue and green in 16-bit mode): right for the black-and-white,
// grey and dotted pictures the filters make, where the three bytes agree, and rarely
// what was meant for a colour photo.

#include "image/bitmap.h"

namespace pyrolux {

// True when some pixel's red, green and blue differ.
bool PictureHasColour(const TBitmap& picture);

}  // namespace pyrolux

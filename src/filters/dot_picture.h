#pragma once
// The pre-processing of "Точечная картина": the picture pushed to strong contrast and
// sharpened hard, ready to be turned into dots.

#include "image/bitmap.h"

namespace pyrolux {

// Converts the picture to 24 bits, runs AdjustContrast with amount 255 about the fixed
// pivot 128 (factor 26.5) and Sharpen with amount 255 (corners -255, centre 1148,
// divisor 128), and converts it back to 32 bits.
void PrepareDotPicture(TBitmap& picture);

}  // namespace pyrolux

#pragma once
// "Точечный мутно": a random threshold for every pixel.

#include "core/random.h"
#include "image/bitmap.h"

namespace pyrolux {

// `work` becomes the picture in black and white dots: white where the pixel's threshold
// brightness is at least random.Random(256), one draw per pixel in memory order (from
// the bottom row up, each row left to right). See ThresholdWalk.
void RandomThreshold(const TBitmap& picture, TBitmap& work, TRandomGenerator& random);

}  // namespace pyrolux

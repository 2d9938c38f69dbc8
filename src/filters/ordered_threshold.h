#pragma once
// "Крестик 1", "Крестик 2", "Крестик 3": ordered thresholds from a fixed table.

#include "image/bitmap.h"

namespace pyrolux {

enum class TCrossPattern {
    Cross2,  // 2 x 2, "Крестик 1"
    Cross3,  // 3 x 3, "Крестик 2"
    Cross4,  // 4 x 4, "Крестик 3"
};

// `work` becomes the picture in black and white dots: white where the pixel's threshold
// brightness is at least the pattern's table entry for its column and memory row
// (filters/ordered_tables.h). See ThresholdWalk.
void OrderedThreshold(const TBitmap& picture, TBitmap& work, TCrossPattern pattern);

// The table entry of the pattern at column x, memory row k.
int CrossThreshold(TCrossPattern pattern, int x, int k);

}  // namespace pyrolux

#pragma once
// Whole-picture geometric operations: mirroring, rotation and inversion.
//
// Mirroring and rotation work at 24 bits per pixel: they convert the picture to 24 bits
// and leave it there (the commands that call them convert back to 32). Coordinates are
// picture coordinates: x to the right, y downwards, (0, 0) the top-left pixel; a
// positive angle turns the picture clockwise as seen on the screen.

#include "image/bitmap.h"

namespace pyrolux {

enum class TMirrorDirection {
    LeftRight,  // pixel i of a row changes place with pixel W - 1 - i
    TopBottom,  // row i changes place with row H - 1 - i
};

// Converts the picture to 24 bits and mirrors it in place.
void MirrorBitmap(TBitmap& bitmap, TMirrorDirection direction);

// Converts the picture to 24 bits and turns it by `angle` degrees about its top-left
// corner, the result shifted so that it starts at (0, 0):
// - 0, 360, 720 and -360 leave it as it is;
// - 90 and 270 are exact quarter turns (W x H becomes H x W), 180 an exact half turn;
// - any other angle, fractional or not (-90 and 450 among them), takes the general
//   rotation: the picture grows to hold the turned corners, every pixel takes the
//   nearest source pixel of the inverse turn, and pixels without one get `background`.
// A non-finite angle raises "Invalid floating point operation".
void RotateBitmap(TBitmap& bitmap, TColor background, double angle);

// Replaces every byte of the picture's pixels, the fourth byte of each included, by 255
// minus its value. The picture is converted to 32 bits first if it is not already.
void InvertBitmap(TBitmap& bitmap);

}  // namespace pyrolux

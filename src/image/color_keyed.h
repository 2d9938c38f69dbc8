#pragma once
// DrawColorKeyed: a picture drawn over another with one colour left out, as the element
// tool stamps its clip-art and frames. Every pixel of the element that equals the key
// colour exactly (red, green and blue; nothing near it counts) leaves the destination
// as it was; every other pixel replaces the destination's pixel. So an element drawn
// in black on white, drawn with a white key, leaves only its drawing on the picture.

#include "image/bitmap.h"
#include "image/canvas.h"

namespace pyrolux {

// Draws `element` with its top-left pixel at `at` of `destination`, keyed on `key` (a
// colour value; its top byte is ignored). What falls outside the destination is cut
// off. The element may have any readable pixel format; the destination must have 24 or
// 32 bits ("Drawing needs a 24- or 32-bit picture" otherwise), and a 32-bit pixel that
// is replaced gets a fourth byte of 0, as everything the drawing surface writes.
void DrawColorKeyed(TBitmap& destination, TPoint at, TColor key, const TBitmap& element);

}  // namespace pyrolux

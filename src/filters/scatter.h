#pragma once
// Pixel scatter ("Слабый разброс", "Мутное стекло").

#include "core/random.h"
#include "image/bitmap.h"

namespace pyrolux {

// Shuffles the pixels of a 24-bit picture over short distances. First the generator is
// reseeded (random.Reseed()); the picture is copied and filled with `background`. Then,
// for every picture row y from the top and every column x from the left, the target
// nx = Jitter(x, rx), ny = Jitter(y, ry) is drawn, where Jitter(v, r) draws Random(2)
// and gives v + Random(r) when that is 0, v - Random(r) otherwise; when
// 0 <= nx < width - 1 and 0 <= ny < height - 1 the copy's pixel (nx, ny) goes to (x, y)
// and the copy's pixel (x, y) to (nx, ny). Pixels that no exchange reaches keep the
// background; the last column and row are never targets. A picture at another format
// is left unchanged, and the generator is not touched.
void ScatterPixels(TBitmap& picture, int rx, int ry, TColor background, TRandomGenerator& random);

}  // namespace pyrolux

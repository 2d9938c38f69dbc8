#pragma once
// "Мозайка": the picture in cells of one colour each.

#include "image/bitmap.h"

namespace pyrolux {

// Paints a 24-bit picture in cells. For every cell column bx from 0 to
// (width - 1) div cw, and within it every cell row by from 0 to (height - 1) div ch, the
// cell spans columns cw bx .. min(cw (bx + 1), width - 1) and rows
// ch by .. min(ch (by + 1), height - 1), both ends included; it is filled with the mean
// of red, green and blue (each truncated) over its pixels as the picture holds them at
// that moment. Cells thus overlap their right and lower neighbours by one column and
// one row, which the later cell paints over: the visible cells are cw x ch pixels. A
// picture at another format, or a cell size below 1, is left unchanged.
void Mosaic(TBitmap& picture, int cw, int ch);

}  // namespace pyrolux

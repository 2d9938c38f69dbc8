#pragma once
// "Найти границы": boundaries between colours drawn in a grey level.

#include <cstdint>
#include <optional>
#include <string_view>

#include "image/bitmap.h"

namespace pyrolux {

// The grey level from the answer of the input box: an empty answer (also what
// cancelling gives) is 255; an integer (as StrToInt reads it) gives its low 8 bits, so
// 300 is 44 and -1 is 255; anything else gives nullopt: no change is to be made.
std::optional<std::uint8_t> EdgeLevelFromAnswer(std::string_view answer);

// Marks the colour boundaries of a 24-bit picture in grey level g. A copy of the
// picture reduced to 8 bits with the fixed half-tone palette decides which pixels
// differ (their palette indices differ). For every row y from 0 (top) to height - 2 and
// column x from 0 to width - 3 (x = 0 always), with a the copy's row y and b its row
// y + 1: where a[x + 1] differs from a[x], the first such boundary met sets `first` to
// a[x + 1] and marks (x, y); later ones mark (x + 1, y) when a[x] is `first`, else
// (x, y); the same follows for b[x] against a[x], marking (x, y + 1) in place of
// (x + 1, y). Marking sets blue, green and red to g, in the picture itself. On a picture
// one pixel wide there is no pixel to the right to compare with. A picture at another
// format is left unchanged.
void MarkEdges(TBitmap& picture, std::uint8_t g);

}  // namespace pyrolux

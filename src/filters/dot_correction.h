#pragma once
// The dot-correction recompute: brightness, contrast and sharpness applied once, in that
// order, to the base picture, then turned into dots or grey shades. It runs at every
// slider move, so it is built for speed: brightness and contrast are per-byte tables
// and fold into one, the passes split the rows across the cores, and the rasters are
// kept from one recompute to the next. The result is byte for byte that of the plain
// sequence: copy, 24 bits, AdjustBrightness, AdjustContrast (automatic pivot),
// Sharpen, 32 bits, then DitherToDots, or 24 bits, ToGrey and 32 bits.

#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace pyrolux {

// The three slider values: brightness -200..200, contrast and sharpness -100..100.
struct TToneCorrection {
    int brightness = 0;
    int contrast = 0;
    int sharpness = 0;
};

// `out` becomes the corrected copy of `picture` at 32 bits, its fourth bytes 0 (as
// after the passage through 24 bits). `scratch` is a raster the routine may use and
// keep, to save allocating it again next time. `out` may be `picture`.
void CorrectTone(const TBitmap& picture, const TToneCorrection& correction, TBitmap& out,
                 TBitmap& scratch);

// The recompute of the dot-correction panel, with its scratch rasters.
class TDotCorrection {
public:
    // `work` becomes the corrected `source` turned into dots (grey false) or grey shades
    // (grey true). `work` must not be `source`.
    void Recompute(const TBitmap& source, const TToneCorrection& correction, bool grey,
                   TBitmap& work);

private:
    std::vector<std::uint8_t> levels_;  // the dot brightness of the corrected pixels
};

}  // namespace pyrolux

#pragma once
// The gamma step before the dots: lifts (gamma > 1) or deepens (gamma < 1) the mid-tones
// and keeps black and white.

#include "image/bitmap.h"

namespace pyrolux {

constexpr double kMinGamma = 0.2;
constexpr double kMaxGamma = 5;

// Every colour byte c of a 24- or 32-bit picture becomes 255 (c / 255)^(1 / gamma),
// rounded to the nearest integer (halves to even); the fourth byte of a 32-bit picture
// and the row padding are kept. Gamma 1 leaves the picture as it is. The caller keeps
// gamma within kMinGamma .. kMaxGamma; a picture at another format is left unchanged.
void AdjustGamma(TBitmap& picture, double gamma);

}  // namespace pyrolux

#pragma once
// The two walks behind the dot filters, with the threshold (and, for diffusion, the
// kernel) as parameters: a plain threshold per pixel, and error diffusion with a
// threshold per pixel. Both visit the pixels in memory order, from the bottom picture
// row upwards, each row from left to right, and write `work` as DitherToDots does: an
// independent copy of the picture at 32 bits whose blue, green and red are 0 or 255,
// the fourth byte kept. `work` may be the picture itself.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "image/bitmap.h"

namespace pyrolux {

// Fills the thresholds of the pixels 0 .. width - 1 of memory row k. Called once for
// every row, in the walk's order, so a filler that draws random numbers draws them in
// the order of the walk.
using TRowThresholds = std::function<void(int k, std::span<int> thresholds)>;

// White where the pixel's threshold brightness (76, 150, 30) reaches its threshold.
void ThresholdWalk(const TBitmap& picture, TBitmap& work, const TRowThresholds& thresholds);

// One share of a pixel's error: (weight x error) div divisor, truncated toward zero,
// to the pixel dx columns to the right and dk memory rows further (dk = 1 is the
// picture row above).
struct TDiffusionShare {
    int dx;
    int dk;
    int weight;
};

struct TDiffusionKernel {
    int divisor;
    std::vector<TDiffusionShare> shares;  // dk 0 only with dx > 0; |dx| <= 2, dk <= 2
};

// Floyd-Steinberg: 7, 3, 5 and 1 sixteenths.
const TDiffusionKernel& FloydSteinbergKernel();

// Error diffusion from the pixels' dot brightness (76, 151, 29): a value v becomes white
// (255) when v >= its threshold, black (0) otherwise, and each share of the error
// e = v - result is computed from e by itself; shares that fall outside the picture are
// lost. Values are not clamped.
void DiffusionWalk(const TBitmap& picture, TBitmap& work, const TDiffusionKernel& kernel,
                   const TRowThresholds& thresholds);

}  // namespace pyrolux

#pragma once
// Error diffusion with the kernels that engravers know from other programs: Atkinson,
// Jarvis-Judice-Ninke, Stucki and Sierra. They walk like the Floyd-Steinberg dots
// (bottom row first, left to right, threshold 128, shares truncated one by one, shares
// outside the picture lost); "the row below" of the kernels' usual drawings is the next
// memory row, the picture row above.

#include "filters/dot_walks.h"
#include "image/bitmap.h"

namespace pyrolux {

enum class TDotKernel {
    Atkinson,           // 1/8 to six neighbours: 3/4 of the error passed on
    JarvisJudiceNinke,  // 48ths over three rows
    Stucki,             // 42nds over three rows
    Sierra,             // 32nds over three rows
};

const TDiffusionKernel& DotKernel(TDotKernel kind);

// `work` becomes the picture in black and white dots by the kernel.
void KernelDots(const TBitmap& picture, TBitmap& work, TDotKernel kind);

}  // namespace pyrolux

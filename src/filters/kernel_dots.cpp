#include "filters/kernel_dots.h"

#include <algorithm>

namespace pyrolux {

const TDiffusionKernel& DotKernel(TDotKernel kind) {
    static const TDiffusionKernel atkinson{
        8, {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}};
    static const TDiffusionKernel jjn{48,
                                      {{1, 0, 7},
                                       {2, 0, 5},
                                       {-2, 1, 3},
                                       {-1, 1, 5},
                                       {0, 1, 7},
                                       {1, 1, 5},
                                       {2, 1, 3},
                                       {-2, 2, 1},
                                       {-1, 2, 3},
                                       {0, 2, 5},
                                       {1, 2, 3},
                                       {2, 2, 1}}};
    static const TDiffusionKernel stucki{42,
                                         {{1, 0, 8},
                                          {2, 0, 4},
                                          {-2, 1, 2},
                                          {-1, 1, 4},
                                          {0, 1, 8},
                                          {1, 1, 4},
                                          {2, 1, 2},
                                          {-2, 2, 1},
                                          {-1, 2, 2},
                                          {0, 2, 4},
                                          {1, 2, 2},
                                          {2, 2, 1}}};
    static const TDiffusionKernel sierra{32,
                                         {{1, 0, 5},
                                          {2, 0, 3},
                                          {-2, 1, 2},
                                          {-1, 1, 4},
                                          {0, 1, 5},
                                          {1, 1, 4},
                                          {2, 1, 2},
                                          {-1, 2, 2},
                                          {0, 2, 3},
                                          {1, 2, 2}}};
    switch (kind) {
        case TDotKernel::Atkinson: return atkinson;
        case TDotKernel::JarvisJudiceNinke: return jjn;
        case TDotKernel::Stucki: return stucki;
        case TDotKernel::Sierra: break;
    }
    return sierra;
}

void KernelDots(const TBitmap& picture, TBitmap& work, TDotKernel kind) {
    DiffusionWalk(picture, work, DotKernel(kind),
                  [](int, std::span<int> t) { std::fill(t.begin(), t.end(), 128); });
}

}  // namespace pyrolux

#include "filters/ordered_diffusion.h"

#include <cstddef>

#include "filters/dot_walks.h"
#include "filters/ordered_threshold.h"

namespace pyrolux {

void OrderedDiffusion(const TBitmap& picture, TBitmap& work) {
    DiffusionWalk(picture, work, FloydSteinbergKernel(), [](int k, std::span<int> t) {
        for (std::size_t x = 0; x < t.size(); ++x)
            t[x] = CrossThreshold(TCrossPattern::Cross4, static_cast<int>(x), k);
    });
}

}  // namespace pyrolux

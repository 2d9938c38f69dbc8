#include "filters/random_diffusion.h"

#include "filters/dot_walks.h"

namespace pyrolux {

void RandomDiffusion(const TBitmap& picture, TBitmap& work, TRandomGenerator& random) {
    DiffusionWalk(picture, work, FloydSteinbergKernel(), [&](int, std::span<int> t) {
        for (int& threshold : t) threshold = static_cast<int>(random.Random(256));
    });
}

}  // namespace pyrolux

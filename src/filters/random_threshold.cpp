#include "filters/random_threshold.h"

#include "filters/dot_walks.h"

namespace pyrolux {

void RandomThreshold(const TBitmap& picture, TBitmap& work, TRandomGenerator& random) {
    ThresholdWalk(picture, work, [&](int, std::span<int> t) {
        for (int& threshold : t) threshold = static_cast<int>(random.Random(256));
    });
}

}  // namespace pyrolux

#include "filters/ordered_threshold.h"

#include <cstddef>

#include "filters/dot_walks.h"
#include "filters/ordered_tables.h"

namespace pyrolux {

int CrossThreshold(TCrossPattern pattern, int x, int k) {
    auto at = [&](const auto& table, int n) {
        const int index = x % n + n * (k % n);
        return table[static_cast<std::size_t>(index)];
    };
    switch (pattern) {
        case TCrossPattern::Cross2: return at(kCrossTable2, 2);
        case TCrossPattern::Cross3: return at(kCrossTable3, 3);
        case TCrossPattern::Cross4: break;
    }
    return at(kCrossTable4, 4);
}

void OrderedThreshold(const TBitmap& picture, TBitmap& work, TCrossPattern pattern) {
    ThresholdWalk(picture, work, [&](int k, std::span<int> t) {
        for (std::size_t x = 0; x < t.size(); ++x)
            t[x] = CrossThreshold(pattern, static_cast<int>(x), k);
    });
}

}  // namespace pyrolux

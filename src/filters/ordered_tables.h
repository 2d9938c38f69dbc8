#pragma once
// The ordered-threshold ("cross") tables, indexed by column x and memory row k: entry
// (x mod n) + n (k mod n). Counting rows from the bottom anchors the patterns at the
// bottom-left pixel. T4 is the 4 x 4 Bayer matrix scaled by 16 with 15 added.

#include <array>

namespace pyrolux {

constexpr std::array<int, 4> kCrossTable2 = {32, 160, 222, 96};
constexpr std::array<int, 9> kCrossTable3 = {198, 255, 141, 56, 28, 113, 170, 85, 226};
constexpr std::array<int, 16> kCrossTable4 = {15, 143, 47, 175, 207, 79,  239, 111,
                                              63, 191, 31, 159, 255, 127, 223, 95};

}  // namespace pyrolux

#pragma once
// The two integer brightness measures of a pixel, both 0..255. Error-diffusing filters
// use the dot measure, plain thresholds the threshold measure; the weights differ in the
// green and blue parts, so the two can disagree on a mid-tone pixel.

#include <cstdint>

namespace pyrolux {

// (76 R + 151 G + 29 B) shifted right by 8.
constexpr int DotBrightness(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (76 * red + 151 * green + 29 * blue) >> 8;
}

// (76 R + 150 G + 30 B) shifted right by 8.
constexpr int ThresholdBrightness(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (76 * red + 150 * green + 30 * blue) >> 8;
}

}  // namespace pyrolux

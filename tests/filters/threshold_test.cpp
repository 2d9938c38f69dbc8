#include "filters/threshold.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filters/dither.h"
#include "pictures.h"

namespace pyrolux {
namespace {

using namespace testing_pictures;

TBitmap Threshold(const TBitmap& picture) { return Filtered(BlackAndWhite, picture); }

TEST(BlackAndWhiteTest, UniformPicturesOnEitherSideOfTheThreshold) {
    struct Case {
        const char* why;
        std::uint8_t red, green, blue;
        int expected;
    };
    const Case cases[] = {
        {"white", 255, 255, 255, 255},
        {"black", 0, 0, 0, 0},
        {"brightness 128 is white", 128, 128, 128, 255},
        {"brightness 127 is black", 127, 127, 127, 0},
        // Weights 76, 150, 30: these two sit on the other side under 76, 151, 29.
        {"blue-heavy 128", 112, 112, 249, 255},
        {"green 127", 0, 218, 0, 0},
        {"full green 149", 0, 255, 0, 255},
        {"full red 75", 255, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TBitmap result = Threshold(Uniform(3, 2, c.red, c.green, c.blue, 0x77));
        for (std::size_t i = 0; i < result.ImageSize(); i += 4) {
            const std::uint8_t* p = result.Bits() + i;
            ASSERT_THAT(std::vector<int>({p[0], p[1], p[2], p[3]}),
                        testing::ElementsAre(c.expected, c.expected, c.expected, 0x77))
                << c.why;
        }
    }
}

TEST(BlackAndWhiteTest, EachPixelByItself) {
    const TBitmap picture = Noise(23, 11, 5);
    const TBitmap result = Threshold(picture);
    for (std::size_t i = 0; i < picture.ImageSize(); i += 4) {
        const std::uint8_t* in = picture.Bits() + i;
        const int t = (76 * in[2] + 150 * in[1] + 30 * in[0]) >> 8;
        const int v = t >= 128 ? 255 : 0;
        const std::uint8_t* out = result.Bits() + i;
        ASSERT_THAT(std::vector<int>({out[0], out[1], out[2], out[3]}),
                    testing::ElementsAre(v, v, v, in[3]));
    }
}

TEST(BlackAndWhiteTest, DisagreesWithTheDotsOnAMidTone) {
    // Threshold brightness 128, dot brightness 127, and one pixel: no error to spread.
    const TBitmap pixel = Uniform(1, 1, 112, 112, 249);
    TBitmap dots;
    DitherToDots(pixel, dots);
    EXPECT_EQ(255, Threshold(pixel).Bits()[0]);
    EXPECT_EQ(0, dots.Bits()[0]);
}

}  // namespace
}  // namespace pyrolux

// What the filters that write a work picture share: the picture stays as it is, the
// work picture may be the picture itself, and nothing the work picture held before (its
// content, size or format) shows in the result.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filters/dither.h"
#include "filters/threshold.h"
#include "pictures.h"

namespace pyrolux {
namespace {

using namespace testing_pictures;

struct Filter {
    const char* name;
    void (*run)(const TBitmap& picture, TBitmap& work);
};

const Filter kFilters[] = {
    {"DitherToDots", DitherToDots},
    {"BlackAndWhite", BlackAndWhite},
};

TEST(FilterOutputTest, LeavesThePictureAloneOrWorksInPlace) {
    for (const Filter& filter : kFilters) {
        SCOPED_TRACE(filter.name);
        TBitmap picture = Noise(31, 17, 99);
        const std::vector<std::uint8_t> before = Raster(picture);
        const TBitmap expected = Filtered(filter.run, picture);
        EXPECT_EQ(before, Raster(picture));
        filter.run(picture, picture);
        EXPECT_EQ(Raster(expected), Raster(picture));
    }
}

TEST(FilterOutputTest, IntoAWorkPictureOfAnyShape) {
    for (const Filter& filter : kFilters) {
        SCOPED_TRACE(filter.name);
        const TBitmap picture = Noise(21, 13, 42);
        const TBitmap expected = Filtered(filter.run, picture);
        TBitmap sameSize = Noise(21, 13, 43);
        TBitmap otherSize = Noise(5, 30, 44);
        TBitmap otherFormat(21, 13, TPixelFormat::pf24bit);
        for (TBitmap* work : {&sameSize, &otherSize, &otherFormat}) {
            filter.run(picture, *work);
            EXPECT_EQ(TPixelFormat::pf32bit, work->PixelFormat());
            EXPECT_EQ(21, work->Width());
            EXPECT_EQ(13, work->Height());
            EXPECT_EQ(Raster(expected), Raster(*work));
        }
    }
}

}  // namespace
}  // namespace pyrolux

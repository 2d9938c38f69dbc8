#include "filters/sharpen.h"

#include <cstddef>

#include "filters/row_bands.h"
#include "filters/tone_rows.h"

namespace pyrolux {

void Sharpen(TBitmap& picture, int amount) {
    if (picture.PixelFormat() != TPixelFormat::pf24bit || picture.Empty()) return;
    // Every read is from the unchanged picture, every write goes to the copy, which
    // then takes the picture's place (padding bytes and all).
    TBitmap sharpened = picture;
    const std::uint8_t* in = picture.Bits();
    std::uint8_t* out = sharpened.Bits();
    const std::size_t rowBytes = picture.RowBytes();
    const int width = picture.Width();
    const int height = picture.Height();
    ForRowBands(height, rowBytes, [&](int begin, int end) {
        tone::SharpenRows(in, out, rowBytes, width, height, 3, amount, begin, end);
    });
    picture.Swap(sharpened);
}

}  // namespace pyrolux

#pragma once
// JPEG files, decoded by libjpeg at full size with its default settings.
//
// The result is a pf32bit picture, the program's working format (bytes blue, green, red
// and a fourth byte 0), so the loaders' conversion to 32 bits has nothing left to do. It
// is in the orientation that the photo's EXIF data asks for, so a picture taken with the
// camera on its side comes out upright. Grey files give grey pictures; CMYK and YCCK
// files (also the inverted CMYK that files with an Adobe marker hold) are converted to
// RGB.
//
// A file that is not a JPEG picture, or is damaged beyond what the decoder repairs,
// raises pyrolux::Error with the decoder's own message (e.g. "Not a JPEG file: starts
// with 0x42 0x4d"); see jpeg_guard.h for which damage is repaired and which is an error.
// A picture of more than maxPixels pixels (at most kMaxBitmapPixels) is refused before
// decoding starts.

#include <cstdint>
#include <filesystem>
#include <span>

#include "image/bitmap.h"

namespace pyrolux {

TBitmap DecodeJpeg(std::span<const std::uint8_t> data, std::int64_t maxPixels = kMaxBitmapPixels);

// A reduced picture for a preview: libjpeg decodes at 1/2, 1/4 or 1/8 of the size
// (scale_denom), the smallest scale whose longer side still reaches `box` pixels, which
// costs a fraction of the full decoding. The declared size is checked against maxPixels
// first, as DecodeJpeg checks it. width and height are the picture's full upright size.
struct TJpegPreview {
    TBitmap picture;
    int width = 0;
    int height = 0;
};
TJpegPreview DecodeJpegPreview(std::span<const std::uint8_t> data, int box,
                               std::int64_t maxPixels = kMaxBitmapPixels);
TBitmap LoadJpegFile(const std::filesystem::path& path);

}  // namespace pyrolux

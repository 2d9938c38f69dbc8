#pragma once
// JPEG files, decoded by libjpeg at full size with its default settings.
//
// The result is a pf24bit picture (bytes blue, green, red) in the orientation that the
// photo's EXIF data asks for, so a picture taken with the camera on its side comes out
// upright. Grey files give grey 24-bit pictures; CMYK and YCCK files (also the inverted
// CMYK that files with an Adobe marker hold) are converted to RGB.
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
TBitmap LoadJpegFile(const std::filesystem::path& path);

}  // namespace pyrolux

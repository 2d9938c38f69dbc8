// Feeds arbitrary bytes to the JPEG decoder (and so to the EXIF reader). It must give
// a picture or raise pyrolux::Error: never crash, exit, or touch memory it does not own.
// Pictures are limited to kFuzzPixels, as a header of a few bytes may declare one of
// hundreds of megabytes.
#include <cstddef>
#include <cstdint>

#include "core/error.h"
#include "image/jpeg.h"

constexpr std::int64_t kFuzzPixels = std::int64_t{1} << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const pyrolux::TBitmap picture = pyrolux::DecodeJpeg({data, size}, kFuzzPixels);
        // Every row of the picture was written by the decoder, every fourth byte is 0.
        if (picture.PixelFormat() != pyrolux::TPixelFormat::pf32bit || picture.Empty())
            __builtin_trap();
        for (std::size_t i = 3; i < picture.ImageSize(); i += 4)
            if (picture.Bits()[i] != 0) __builtin_trap();
    } catch (const pyrolux::Error&) {
    }
    return 0;
}

// Feeds arbitrary bytes to the BMP reader. It must give a picture or raise
// pyrolux::Error: never crash, read outside the data or allocate without bound. A
// picture it gives must come back unchanged from the writer and the reader.
//
// Pictures are limited to kFuzzPixels: a few bytes of run-length data may declare a
// picture of hundreds of megabytes, and allocating those would slow the search down
// a hundredfold without reaching other code.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/error.h"
#include "image/bmp.h"

namespace {

constexpr std::int64_t kFuzzPixels = std::int64_t{1} << 22;

bool Same(const pyrolux::TBitmap& a, const pyrolux::TBitmap& b) {
    const pyrolux::TSectionHeader& ha = a.SectionHeader();
    const pyrolux::TSectionHeader& hb = b.SectionHeader();
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           a.PixelFormat() == b.PixelFormat() && ha.bitCount == hb.bitCount &&
           ha.redMask == hb.redMask && ha.greenMask == hb.greenMask && ha.blueMask == hb.blueMask &&
           a.Palette() == b.Palette() && a.ImageSize() == b.ImageSize() &&
           std::memcmp(a.Bits(), b.Bits(), a.ImageSize()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pyrolux::TBitmap picture;
    try {
        picture = pyrolux::ReadBmp({data, size}, kFuzzPixels);
    } catch (const pyrolux::Error&) {
        return 0;
    }
    if (!Same(picture, pyrolux::ReadBmp(pyrolux::WriteBmp(picture)))) __builtin_trap();
    return 0;
}

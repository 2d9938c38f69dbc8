#include "gcode/picture_colour.h"

#include <cstdint>

namespace pyrolux {

bool PictureHasColour(const TBitmap& picture) {
    if (picture.Empty()) return false;
    if (picture.PixelFormat() != TPixelFormat::pf32bit) {
        TBitmap copy = picture;
        copy.SetPixelFormat(TPixelFormat::pf32bit);
        return PictureHasColour(copy);
    }
    // Rows of a 32-bit picture follow each other without padding.
    const std::uint8_t* p = picture.Bits();
    const std::uint8_t* end = p + static_cast<std::size_t>(picture.Width()) * picture.Height() * 4;
    for (; p != end; p += 4)
        if (p[0] != p[1] || p[1] != p[2]) return true;
    return false;
}

}  // namespace pyrolux

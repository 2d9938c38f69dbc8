#include "quickPixel/palette_handle.h"

namespace pyrolux {

TPaletteHandle::TPaletteHandle(const TLogPalette& palette) {
    entries_.reserve(palette.palNumEntries);
    for (int i = 0; i < palette.palNumEntries && i < 256; ++i) {
        const TPaletteEntry& e = palette.palPalEntry[i];
        TRGBQuad q;
        q.rgbRed = e.peRed;
        q.rgbGreen = e.peGreen;
        q.rgbBlue = e.peBlue;
        q.rgbReserved = e.peFlags;
        entries_.push_back(q);
    }
    ++alive_;
}

TPaletteHandle::~TPaletteHandle() { --alive_; }

}  // namespace pyrolux

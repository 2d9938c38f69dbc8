#pragma once
// The logical palette that the pixel accessor keeps, and the palette object it makes
// from it: our counterpart of the window system's palette handle, which answers
// "which entry is nearest to this colour".

#include <atomic>
#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace pyrolux {

// One entry of a logical palette: red, green, blue and a flags byte, in this order.
struct TPaletteEntry {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
};

// A logical palette: version, number of entries in use and room for 256 entries.
struct TLogPalette {
    std::uint16_t palVersion = 0;
    std::uint16_t palNumEntries = 0;
    TPaletteEntry palPalEntry[256] = {};
};

// A palette made from the first palNumEntries entries of a logical palette. It counts
// the nearest-colour lookups asked of it, and the class counts the palettes alive, so
// that the accessor's caching and its releasing of palettes can be checked.
class TPaletteHandle {
public:
    explicit TPaletteHandle(const TLogPalette& palette);
    ~TPaletteHandle();
    TPaletteHandle(const TPaletteHandle&) = delete;
    TPaletteHandle& operator=(const TPaletteHandle&) = delete;

    // The index of the entry nearest to the colour (red, green and blue only).
    int NearestIndex(TColor color) {
        ++lookups_;
        return NearestPaletteIndex(entries_, color);
    }

    int Entries() const { return static_cast<int>(entries_.size()); }
    // How many times NearestIndex was asked.
    std::int64_t Lookups() const { return lookups_; }
    // How many palettes exist at this moment.
    static int Alive() { return alive_.load(); }

private:
    std::vector<TRGBQuad> entries_;
    std::int64_t lookups_ = 0;
    static inline std::atomic<int> alive_{0};
};

}  // namespace pyrolux

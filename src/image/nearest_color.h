#pragma once
// Nearest-colour search in a palette, for the conversions to the palette formats.
// Internal to the image library.

#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace pyrolux {

// Finds, for any colour, the palette entry of least squared distance over red, green
// and blue, the first such entry on a tie: the same answer as NearestPaletteIndex, in
// a few comparisons instead of one per entry.
//
// The colour cube is cut into 16 x 16 x 16 cells. For each cell the constructor keeps
// only the entries that can be nearest to some colour of the cell: an entry whose
// least distance to the cell exceeds the smallest greatest distance of any entry to
// the cell is beaten everywhere in the cell by that entry. Entries stay in index
// order, so the first-on-a-tie rule holds. (libjpeg's inverse colour map in jquant2.c
// prunes the same way.)
class TNearestColor {
public:
    explicit TNearestColor(const std::vector<TRGBQuad>& palette);

    int Find(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;
    int Find(TColor color) const { return Find(RedOf(color), GreenOf(color), BlueOf(color)); }

private:
    static constexpr int kCellBits = 4;
    static constexpr int kCellsPerAxis = 256 >> kCellBits;

    std::vector<TRGBQuad> palette_;
    // The candidates of cell c are candidates_[cellStart_[c] .. cellStart_[c + 1]).
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint8_t> candidates_;
};

// The palettes that the conversions give: 16 colours for 4 bits, black (entry 0) and
// white (entry 1) for 1 bit, and HalftonePalette() for 8 bits.
const std::vector<TRGBQuad>& Palette16();
const std::vector<TRGBQuad>& MonochromePalette();
// The palette a conversion to the format makes; empty for the formats without one.
const std::vector<TRGBQuad>& DefaultPaletteFor(TPixelFormat format);

// Matchers for HalftonePalette() and Palette16(), built on first use.
const TNearestColor& HalftoneMatcher();
const TNearestColor& Palette16Matcher();
// The matcher of a palette whose colours are those of HalftonePalette() or Palette16()
// (the flags bytes do not count), or nullptr for any other palette.
const TNearestColor* FixedPaletteMatcher(const std::vector<TRGBQuad>& palette);

}  // namespace pyrolux

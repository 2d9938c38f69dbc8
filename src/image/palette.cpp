// The half-tone palette and the nearest-colour lookup (placeholder).
#include "image/bitmap.h"

namespace pyrolux {

const std::vector<TRGBQuad>& HalftonePalette() {
    static const std::vector<TRGBQuad> palette(256);
    return palette;
}

int NearestPaletteIndex(const std::vector<TRGBQuad>& palette, TColor color) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = long{palette[i].rgbRed} - RedOf(color);
        const long dg = long{palette[i].rgbGreen} - GreenOf(color);
        const long db = long{palette[i].rgbBlue} - BlueOf(color);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace pyrolux

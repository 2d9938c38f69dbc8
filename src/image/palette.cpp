// The fixed palettes of the palette formats and the nearest-colour search.
//
// The half-tone palette has 256 entries:
//   0..9      the first ten static system colours: black, the six dark primaries and
//             secondaries (128), silver (192, 192, 192), money green (192, 220, 192),
//             sky blue (166, 202, 240);
//   10..225   a 6 x 6 x 6 colour cube, levels 0, 51, 102, ..., 255; entry
//             10 + 36 r + 6 g + b has red 51 r, green 51 g, blue 51 b;
//   226..245  twenty greys between the cube's levels, 255 k / 21 rounded (k = 1..20),
//             so that grey pictures keep more shades than the cube's six;
//   246..255  the last ten static system colours: cream (255, 251, 240), medium grey
//             (160, 160, 164), grey (128), the six pure primaries and secondaries,
//             white.
// The cube repeats eight static colours (black, white, the pure primaries and
// secondaries); the nearest-colour search takes the first entry on a tie, so black is
// found as entry 0 and the others in the cube (white as entry 225).
#include <algorithm>
#include <cstdlib>

#include "image/bitmap.h"
#include "image/nearest_color.h"

namespace pyrolux {

namespace {

constexpr TRGBQuad Quad(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    TRGBQuad q;
    q.rgbRed = r;
    q.rgbGreen = g;
    q.rgbBlue = b;
    return q;
}

std::vector<TRGBQuad> MakeHalftonePalette() {
    std::vector<TRGBQuad> p = {
        Quad(0, 0, 0),       Quad(128, 0, 0),     Quad(0, 128, 0),   Quad(128, 128, 0),
        Quad(0, 0, 128),     Quad(128, 0, 128),   Quad(0, 128, 128), Quad(192, 192, 192),
        Quad(192, 220, 192), Quad(166, 202, 240),
    };
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back(Quad(static_cast<std::uint8_t>(51 * r),
                                 static_cast<std::uint8_t>(51 * g),
                                 static_cast<std::uint8_t>(51 * b)));
    for (int k = 1; k <= 20; ++k) {
        const auto v = static_cast<std::uint8_t>((255 * k + 10) / 21);  // rounded
        p.push_back(Quad(v, v, v));
    }
    const TRGBQuad last[] = {
        Quad(255, 251, 240), Quad(160, 160, 164), Quad(128, 128, 128), Quad(255, 0, 0),
        Quad(0, 255, 0),     Quad(255, 255, 0),   Quad(0, 0, 255),     Quad(255, 0, 255),
        Quad(0, 255, 255),   Quad(255, 255, 255),
    };
    p.insert(p.end(), std::begin(last), std::end(last));
    return p;
}

long SquaredDistance(const TRGBQuad& q, int r, int g, int b) {
    const long dr = long{q.rgbRed} - r;
    const long dg = long{q.rgbGreen} - g;
    const long db = long{q.rgbBlue} - b;
    return dr * dr + dg * dg + db * db;
}

int LinearNearest(const std::vector<TRGBQuad>& palette, int r, int g, int b) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long d = SquaredDistance(palette[i], r, g, b);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool SamePalette(const std::vector<TRGBQuad>& a, const std::vector<TRGBQuad>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].rgbRed != b[i].rgbRed || a[i].rgbGreen != b[i].rgbGreen ||
            a[i].rgbBlue != b[i].rgbBlue)
            return false;
    return true;
}

// Least and greatest distance along one axis from a value to the range lo..hi.
int AxisMin(int v, int lo, int hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0); }
int AxisMax(int v, int lo, int hi) { return std::max(std::abs(v - lo), std::abs(v - hi)); }

}  // namespace

const std::vector<TRGBQuad>& HalftonePalette() {
    static const std::vector<TRGBQuad> palette = MakeHalftonePalette();
    return palette;
}

const std::vector<TRGBQuad>& Palette16() {
    static const std::vector<TRGBQuad> palette = {
        Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
        Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
        Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
        Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255),
    };
    return palette;
}

const std::vector<TRGBQuad>& MonochromePalette() {
    static const std::vector<TRGBQuad> palette = {Quad(0, 0, 0), Quad(255, 255, 255)};
    return palette;
}

const std::vector<TRGBQuad>& DefaultPaletteFor(TPixelFormat format) {
    static const std::vector<TRGBQuad> none;
    switch (format) {
        case TPixelFormat::pf1bit: return MonochromePalette();
        case TPixelFormat::pf4bit: return Palette16();
        case TPixelFormat::pf8bit: return HalftonePalette();
        default: return none;
    }
}

const TNearestColor& HalftoneMatcher() {
    static const TNearestColor matcher(HalftonePalette());
    return matcher;
}

const TNearestColor& Palette16Matcher() {
    static const TNearestColor matcher(Palette16());
    return matcher;
}

TNearestColor::TNearestColor(const std::vector<TRGBQuad>& palette)
    : palette_(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min<std::size_t>(palette.size(), 256))) {
    constexpr int side = 1 << kCellBits;
    cellStart_.reserve(kCellsPerAxis * kCellsPerAxis * kCellsPerAxis + 1);
    std::vector<long> least(palette_.size());
    for (int cr = 0; cr < kCellsPerAxis; ++cr)
        for (int cg = 0; cg < kCellsPerAxis; ++cg)
            for (int cb = 0; cb < kCellsPerAxis; ++cb) {
                const int r0 = cr * side, g0 = cg * side, b0 = cb * side;
                const int r1 = r0 + side - 1, g1 = g0 + side - 1, b1 = b0 + side - 1;
                long bound = -1;  // the smallest greatest distance of an entry to the cell
                for (std::size_t i = 0; i < palette_.size(); ++i) {
                    const TRGBQuad& q = palette_[i];
                    const long mr = AxisMin(q.rgbRed, r0, r1), mg = AxisMin(q.rgbGreen, g0, g1),
                               mb = AxisMin(q.rgbBlue, b0, b1);
                    least[i] = mr * mr + mg * mg + mb * mb;
                    const long xr = AxisMax(q.rgbRed, r0, r1), xg = AxisMax(q.rgbGreen, g0, g1),
                               xb = AxisMax(q.rgbBlue, b0, b1);
                    const long greatest = xr * xr + xg * xg + xb * xb;
                    if (bound < 0 || greatest < bound) bound = greatest;
                }
                cellStart_.push_back(static_cast<std::uint32_t>(candidates_.size()));
                for (std::size_t i = 0; i < palette_.size(); ++i)
                    if (least[i] <= bound) candidates_.push_back(static_cast<std::uint8_t>(i));
            }
    cellStart_.push_back(static_cast<std::uint32_t>(candidates_.size()));
}

int TNearestColor::Find(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    const int cell = ((red >> kCellBits) * kCellsPerAxis + (green >> kCellBits)) * kCellsPerAxis +
                     (blue >> kCellBits);
    const std::uint32_t end = cellStart_[static_cast<std::size_t>(cell) + 1];
    int best = 0;
    long bestDistance = -1;
    for (std::uint32_t c = cellStart_[static_cast<std::size_t>(cell)]; c < end; ++c) {
        const int i = candidates_[c];
        const long d = SquaredDistance(palette_[static_cast<std::size_t>(i)], red, green, blue);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

const TNearestColor* FixedPaletteMatcher(const std::vector<TRGBQuad>& palette) {
    if (SamePalette(palette, HalftonePalette())) return &HalftoneMatcher();
    if (SamePalette(palette, Palette16())) return &Palette16Matcher();
    return nullptr;
}

int NearestPaletteIndex(const std::vector<TRGBQuad>& palette, TColor color) {
    // The fixed palettes, which nearly every palette picture of the program carries,
    // go through their matchers; any other palette is searched entry by entry.
    if (const TNearestColor* matcher = FixedPaletteMatcher(palette)) return matcher->Find(color);
    return LinearNearest(palette, RedOf(color), GreenOf(color), BlueOf(color));
}

}  // namespace pyrolux

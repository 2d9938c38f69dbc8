#include "quickPixel/quick_pixels.h"

#include <cstddef>
#include <cstring>

#include "core/error.h"

namespace pyrolux {

namespace {

// Start of picture row y.
inline std::uint8_t* RowOf(const TQuickPixels& q, int y) {
    return q.FirstRow + static_cast<std::ptrdiff_t>(y) * q.RowStep;
}

inline std::uint16_t LoadWord(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline void StoreWord(std::uint8_t* p, unsigned word) {
    p[0] = static_cast<std::uint8_t>(word);
    p[1] = static_cast<std::uint8_t>(word >> 8);
}

// A 5-bit or 6-bit component widened to 8 bits by repeating its top bits below it.
inline unsigned Widen5(unsigned v) { return (v << 3) | (v >> 2); }
inline unsigned Widen6(unsigned v) { return (v << 2) | (v >> 4); }

inline TColor EntryColor(const TPaletteEntry& e) {
    return static_cast<TColor>(e.peRed) | (static_cast<TColor>(e.peGreen) << 8) |
           (static_cast<TColor>(e.peBlue) << 16) | (static_cast<TColor>(e.peFlags) << 24);
}

// The palette index for a colour, asking the palette only when the colour differs from
// the one asked last.
inline std::uint32_t PaletteIndex(TQuickPixels& q, TColor color) {
    color &= 0xFFFFFF;
    if (color != q.CachedColor) {
        q.CachedColor = color;
        q.CachedIndex = static_cast<std::uint32_t>(q.PaletteHandle->NearestIndex(color));
    }
    return q.CachedIndex;
}

TColor Read32(const TQuickPixels& q, int x, int y) {
    const std::uint8_t* p = RowOf(q, y) + 4 * static_cast<std::ptrdiff_t>(x);
    return RGBColor(p[2], p[1], p[0]);
}

void Write32(TQuickPixels& q, int x, int y, TColor color) {
    std::uint8_t* p = RowOf(q, y) + 4 * static_cast<std::ptrdiff_t>(x);
    p[0] = BlueOf(color);
    p[1] = GreenOf(color);
    p[2] = RedOf(color);
    p[3] = 0;
}

TColor Read24(const TQuickPixels& q, int x, int y) {
    const std::uint8_t* p = RowOf(q, y) + 3 * static_cast<std::ptrdiff_t>(x);
    return RGBColor(p[2], p[1], p[0]);
}

void Write24(TQuickPixels& q, int x, int y, TColor color) {
    std::uint8_t* p = RowOf(q, y) + 3 * static_cast<std::ptrdiff_t>(x);
    p[0] = BlueOf(color);
    p[1] = GreenOf(color);
    p[2] = RedOf(color);
}

TColor Read16(const TQuickPixels& q, int x, int y) {
    const unsigned w = LoadWord(RowOf(q, y) + 2 * static_cast<std::ptrdiff_t>(x));
    return static_cast<TColor>(Widen5(w >> 11) | (Widen6((w >> 5) & 0x3F) << 8) |
                               (Widen5(w & 0x1F) << 16));
}

void Write16(TQuickPixels& q, int x, int y, TColor color) {
    StoreWord(RowOf(q, y) + 2 * static_cast<std::ptrdiff_t>(x),
              ((RedOf(color) >> 3u) << 11) | ((GreenOf(color) >> 2u) << 5) | (BlueOf(color) >> 3u));
}

TColor Read15(const TQuickPixels& q, int x, int y) {
    const unsigned w = LoadWord(RowOf(q, y) + 2 * static_cast<std::ptrdiff_t>(x));
    return static_cast<TColor>(Widen5((w >> 10) & 0x1F) | (Widen5((w >> 5) & 0x1F) << 8) |
                               (Widen5(w & 0x1F) << 16));
}

void Write15(TQuickPixels& q, int x, int y, TColor color) {
    StoreWord(RowOf(q, y) + 2 * static_cast<std::ptrdiff_t>(x),
              ((RedOf(color) >> 3u) << 10) | ((GreenOf(color) >> 3u) << 5) | (BlueOf(color) >> 3u));
}

TColor Read8(const TQuickPixels& q, int x, int y) {
    return EntryColor(q.Palette.palPalEntry[RowOf(q, y)[x]]);
}

void Write8(TQuickPixels& q, int x, int y, TColor color) {
    RowOf(q, y)[x] = static_cast<std::uint8_t>(PaletteIndex(q, color));
}

TColor Read4(const TQuickPixels& q, int x, int y) {
    const std::uint8_t b = RowOf(q, y)[x >> 1];
    return EntryColor(q.Palette.palPalEntry[(x & 1) ? (b & 0x0F) : (b >> 4)]);
}

void Write4(TQuickPixels& q, int x, int y, TColor color) {
    const unsigned index = PaletteIndex(q, color) & 0x0F;
    std::uint8_t& b = RowOf(q, y)[x >> 1];
    b = static_cast<std::uint8_t>((x & 1) ? ((b & 0xF0) | index) : ((b & 0x0F) | (index << 4)));
}

TColor Read1(const TQuickPixels& q, int x, int y) {
    const bool set = RowOf(q, y)[x >> 3] & (0x80 >> (x & 7));
    return EntryColor(q.Palette.palPalEntry[set ? 1 : 0]);
}

void Write1(TQuickPixels& q, int x, int y, TColor color) {
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    std::uint8_t& b = RowOf(q, y)[x >> 3];
    b = static_cast<std::uint8_t>(PaletteIndex(q, color) ? (b | bit) : (b & ~bit));
}

struct Routines {
    int bits;
    TPixelReader::Code read;
    TPixelWriter::Code write;
};

constexpr Routines kRoutines[] = {
    {1, Read1, Write1},    {4, Read4, Write4},    {8, Read8, Write8},    {15, Read15, Write15},
    {16, Read16, Write16}, {24, Read24, Write24}, {32, Read32, Write32},
};

// The depth whose routines serve a custom layout, from its section header; 0 for none.
// Bit fields are accepted only where they mean the same bits as a plain format, so
// that no other mask set is read with its colours in the wrong places.
int CustomDepth(const TSectionHeader& h) {
    const bool fields = h.compression == BI_BITFIELDS;
    if (h.bitCount == 16) {
        if (h.compression == BI_RGB) return 15;
        if (fields && h.redMask == 0xF800 && h.greenMask == 0x07E0 && h.blueMask == 0x001F)
            return 16;
        if (fields && h.redMask == 0x7C00 && h.greenMask == 0x03E0 && h.blueMask == 0x001F)
            return 15;
    }
    if (h.bitCount == 32) {
        if (h.compression == BI_RGB) return 32;
        if (fields && h.redMask == 0xFF0000 && h.greenMask == 0x00FF00 && h.blueMask == 0x0000FF)
            return 32;
    }
    return 0;
}

int DepthOf(const TBitmap& bitmap) {
    switch (bitmap.PixelFormat()) {
        case TPixelFormat::pf1bit: return 1;
        case TPixelFormat::pf4bit: return 4;
        case TPixelFormat::pf8bit: return 8;
        case TPixelFormat::pf15bit: return 15;
        case TPixelFormat::pf16bit: return 16;
        case TPixelFormat::pf24bit: return 24;
        case TPixelFormat::pf32bit: return 32;
        case TPixelFormat::pfCustom: return CustomDepth(bitmap.SectionHeader());
        case TPixelFormat::pfDevice: return 0;
    }
    return 0;
}

}  // namespace

void TQuickPixels::Attach(TBitmap& bitmap) {
    BitsPerPixel = 0;
    Bitmap = &bitmap;
    Width = bitmap.Width();
    Height = bitmap.Height();
    PixelFormat = bitmap.PixelFormat();

    const int depth = DepthOf(bitmap);
    for (const Routines& r : kRoutines) {
        if (r.bits != depth) continue;
        BitsPerPixel = r.bits;
        ReadPixel = {r.read, this};
        WritePixel = {r.write, this};
    }
    if (BitsPerPixel < 1) throw Error("Bitmap format is not supported");

    PaletteHandle.reset();
    if (BitsPerPixel <= 8) {
        const int count = 1 << BitsPerPixel;
        const std::vector<TRGBQuad>& table = bitmap.Palette();
        Palette = TLogPalette{};
        Palette.palVersion = 0x300;
        Palette.palNumEntries = static_cast<std::uint16_t>(count);
        // A colour table shorter than the depth needs leaves the missing entries black.
        for (int i = 0; i < count && i < static_cast<int>(table.size()); ++i) {
            const TRGBQuad& q = table[static_cast<std::size_t>(i)];
            Palette.palPalEntry[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, q.rgbReserved};
        }
        PaletteHandle = std::make_unique<TPaletteHandle>(Palette);
        CachedColor = kNoCachedColor;
    }

    try {
        FirstRow = bitmap.ScanLine(0);
        RowStep = static_cast<std::int32_t>(bitmap.ScanLine(1) - FirstRow);
    } catch (...) {
        // The routines would address rows of a picture that has none to spare.
        BitsPerPixel = 0;
        throw;
    }
}

}  // namespace pyrolux

#pragma once
// TQuickPixels: reads and writes single pixels of a TBitmap by column and row (row 0
// at the top), for loops that visit pixels one by one, such as the G-code generator.
//
// Attach binds the accessor to a bitmap and picks, once, the reader and writer for its
// bit depth; a read or write then costs one indirect call, with no test of the depth
// and no range check. Callers keep 0 <= x < Width and 0 <= y < Height, and attach
// again after the bitmap has changed size or format, been given another picture, or
// before using the accessor on another bitmap.
//
//   bits  pixel x of a row          written from the colour       read back as
//    32   4 bytes at 4x             blue, green, red, 0           blue, green, red
//    24   3 bytes at 3x             blue, green, red              blue, green, red
//    16   word at 2x, r5 g6 b5      r div 8, g div 4, b div 8     widened: 8v + v div 4,
//                                                                 green 4g + g div 16
//    15   word at 2x, 0 r5 g5 b5    r, g, b div 8, bit 15 clear   widened: 8v + v div 4
//     8   byte x                    nearest palette index         palette entry
//     4   byte x div 2, even x in   nearest index, other half     palette entry
//         the high half-byte        kept
//     1   byte x div 8, bit         bit set for a non-zero index  entry 1 if set, else 0
//         128 shr (x mod 8)
//
// Colours are TColor values (red in bits 0-7); only their low three bytes are written.
// A palette entry is returned with its flags byte in the top byte. The writers of the
// palette formats remember the last colour looked up, so runs of one colour cost one
// lookup.

#include <cstdint>
#include <memory>

#include "image/bitmap.h"
#include "quickPixel/palette_handle.h"

namespace pyrolux {

class TQuickPixels;

// A reading routine bound to the accessor it serves, in the manner of a method pointer.
struct TPixelReader {
    using Code = TColor (*)(const TQuickPixels& pixels, int x, int y);
    Code code = nullptr;
    const TQuickPixels* self = nullptr;
    TColor operator()(int x, int y) const { return code(*self, x, y); }
};

// A writing routine bound to the accessor it serves.
struct TPixelWriter {
    using Code = void (*)(TQuickPixels& pixels, int x, int y, TColor color);
    Code code = nullptr;
    TQuickPixels* self = nullptr;
    void operator()(int x, int y, TColor color) const { code(*self, x, y, color); }
};

// The colour no lookup has produced yet: CachedColor after an attach. Looked-up colours
// are masked to their low three bytes, so none of them can equal it.
constexpr TColor kNoCachedColor = 0x7FFFFFF;

class TQuickPixels {
public:
    // Every field starts at 0; nothing may be read or written before the first Attach.
    TQuickPixels() = default;
    // Releases the palette.
    virtual ~TQuickPixels() = default;
    // The routines are bound to this object, so it is neither copied nor moved.
    TQuickPixels(const TQuickPixels&) = delete;
    TQuickPixels& operator=(const TQuickPixels&) = delete;

    // Binds the accessor to the bitmap. Fails with "Bitmap format is not supported" for a
    // format without routines (BitsPerPixel stays 0), and with the bitmap's
    // "Scan line index out of range" for a picture less than two rows high, since the
    // row step is measured between rows 0 and 1. After a failure BitsPerPixel is 0 and
    // the accessor must not be used until an attach succeeds.
    void Attach(TBitmap& bitmap);

    // The fields are public for reading; only Attach and the routines change them.
    TBitmap* Bitmap = nullptr;  // attached last; not owned
    std::int32_t Width = 0;     // size at the time of attaching
    std::int32_t Height = 0;
    std::int32_t BitsPerPixel = 0;     // 1, 4, 8, 15, 16, 24 or 32; 0 when not attached
    std::uint8_t* FirstRow = nullptr;  // address of picture row 0 (the top row)
    std::int32_t RowStep = 0;          // from row 0 to row 1; negative for bottom-up rows
    TPixelFormat PixelFormat = TPixelFormat::pfDevice;  // format at the time of attaching
    TLogPalette Palette;  // the bitmap's colour table, for 1, 4 and 8 bits
    std::unique_ptr<TPaletteHandle> PaletteHandle;  // made from Palette; null when none
    std::uint32_t CachedIndex = 0;                  // palette index found for CachedColor
    TColor CachedColor = 0;   // last colour looked up; kNoCachedColor for none
    TPixelWriter WritePixel;  // WritePixel(x, y, color)
    TPixelReader ReadPixel;   // ReadPixel(x, y) -> color
};

}  // namespace pyrolux

#pragma once
// TBitmap: the program's raster picture, laid out like a Windows device-independent
// bitmap (DIB), because every picture routine of the program relies on that layout.
//
//   format    bits  pixel layout (bytes in memory order)            palette
//   pf1bit      1   8 pixels a byte, leftmost pixel in bit 7         2 entries
//   pf4bit      4   2 pixels a byte, even x in the high half-byte   16 entries
//   pf8bit      8   1 byte: palette index                          256 entries
//   pf15bit    16   little-endian word: 0 rrrrr ggggg bbbbb           -
//   pf16bit    16   little-endian word: rrrrr gggggg bbbbb            -
//   pf24bit    24   blue, green, red                                  -
//   pf32bit    32   blue, green, red, fourth byte without meaning      -
//   pfCustom   16/32 described by the section header (bit count, compression and
//                   the red, green and blue masks), e.g. 16-bit bit fields with
//                   other masks, or 32-bit bit fields
//
// Rows are stored bottom-up: the lowest address holds the bottom row of the picture.
// Every row is padded to a multiple of 4 bytes, so a 32-bit row is exactly 4 x width
// bytes. ScanLine(y) addresses picture row y, row 0 being the top row; a row outside
// the picture raises the row-index range error "Scan line index out of range".
//
// Copies are deep: copying a bitmap gives an independent raster.
//
// Colours handed to and from the bitmap (palette entries, fills) use the TColor layout:
// red in bits 0-7, green in 8-15, blue in 16-23.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pyrolux {

class TCanvas;

enum class TPixelFormat : std::uint8_t {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom,
};

// A colour value in the TColor layout: 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
// The menu colour of the window system, used as the view's background.
constexpr TColor clMenu = 0xF0F0F0;

constexpr std::uint8_t RedOf(TColor c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(TColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(TColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }
constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}

// One palette entry, in the byte order of a DIB colour table.
struct TRGBQuad {
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
    friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// Compression values of the section header, as in a BMP file.
enum : std::uint32_t {
    BI_RGB = 0,
    BI_RLE8 = 1,
    BI_RLE4 = 2,
    BI_BITFIELDS = 3,
};

// The part of the DIB section header that describes the pixel layout.
struct TSectionHeader {
    int bitCount = 0;  // bits per pixel: 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = BI_RGB;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};

// Pictures larger than this many pixels are refused (about 16 bytes a pixel would be
// needed by the filters at most); no real photo comes near it.
constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 28;

class TBitmap {
public:
    TBitmap();
    // An empty picture of the given size and format; pixels start at 0 (black for the
    // direct formats, palette entry 0 for the palette formats), palettes as made by
    // SetPixelFormat.
    TBitmap(int width, int height, TPixelFormat format);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    TBitmap(TBitmap&& other) noexcept;
    TBitmap& operator=(TBitmap&& other) noexcept;
    ~TBitmap();

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Changes the size. The part of the old picture that fits stays at the top left;
    // new pixels are white. A negative size or one above kMaxBitmapPixels is an error.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }

    TPixelFormat PixelFormat() const { return format_; }
    // Converts the pixels to the new format: from any format the picture can hold to
    // any but pfDevice and pfCustom. To 24 and 32 bits colours are kept exactly
    // (32 -> 24 drops the fourth byte, 24 -> 32 writes it 0); to 8 bits pixels take the
    // nearest colour of HalftonePalette(), to 4 bits of a fixed 16-colour palette, to
    // 1 bit black (entry 0) or white (entry 1), whichever is nearer; to 15 and 16 bits
    // each channel keeps its top bits. The same format keeps everything. An unsupported
    // conversion ("Unsupported pixel format conversion", or "Bitmap format is not
    // supported" for an unreadable custom layout) leaves the picture unchanged.
    void SetPixelFormat(TPixelFormat format);

    // Makes this picture a custom-format picture with the given header, size and
    // zeroed pixels (used by the BMP reader for bit-field layouts). bitCount must be
    // 16 or 32.
    void SetCustomFormat(const TSectionHeader& header, int width, int height);

    // The section header that describes the pixel layout (for every format, not only
    // custom ones).
    const TSectionHeader& SectionHeader() const { return header_; }
    int BitsPerPixel() const { return header_.bitCount; }

    // Bytes per stored row (padded to a multiple of 4).
    std::size_t RowBytes() const { return rowBytes_; }
    static std::size_t RowBytesFor(int width, int bitsPerPixel);

    // Address of picture row y (0 = top). Raises "Scan line index out of range" when y
    // is outside 0..Height()-1.
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;

    // The whole raster, starting at the lowest address (the bottom row).
    std::uint8_t* Bits() { return bits_.data(); }
    const std::uint8_t* Bits() const { return bits_.data(); }
    std::size_t ImageSize() const { return bits_.size(); }

    // The colour table: 2, 16 or 256 entries for the palette formats, empty otherwise.
    std::vector<TRGBQuad>& Palette() { return palette_; }
    const std::vector<TRGBQuad>& Palette() const { return palette_; }

    // The drawing surface bound to this picture (see canvas.h). Its pen, brush and font
    // belong to this object: copying or swapping pictures leaves them where they are.
    TCanvas& Canvas();

    // Swaps the whole content (size, format, pixels, palette) with another picture.
    void Swap(TBitmap& other) noexcept;

private:
    friend class TCanvas;
    // Gives the picture the format, header, size and a zeroed raster (the palette stays
    // as it is). Checks the size and allocates before anything changes, so a failure
    // leaves the picture as it was.
    void Reset(TPixelFormat format, const TSectionHeader& header, int width, int height);

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    TSectionHeader header_;
    std::size_t rowBytes_ = 0;
    std::vector<std::uint8_t> bits_;
    std::vector<TRGBQuad> palette_;
    std::unique_ptr<TCanvas> canvas_;
};

// The section header that a non-custom format implies (bit count, BI_RGB, or
// BI_BITFIELDS with the 5-6-5 masks for pf16bit).
TSectionHeader HeaderForFormat(TPixelFormat format);

// The fixed 256-colour half-tone palette used wherever a picture is reduced to 8 bits.
const std::vector<TRGBQuad>& HalftonePalette();

// The index of the palette entry nearest to the colour (least squared distance over
// red, green and blue; the first such entry on a tie).
int NearestPaletteIndex(const std::vector<TRGBQuad>& palette, TColor color);

}  // namespace pyrolux

#pragma once
// Reading and writing stored raster rows of every pixel format as blue, green, red
// bytes. Internal to the image library: the format conversions and the drawing surface
// are built on it, so that each works on whole rows and never calls per pixel through
// a format switch.

#include <array>
#include <cstdint>
#include <vector>

#include "image/bitmap.h"

namespace pyrolux {

class TNearestColor;

class TRowCodec {
public:
    // The layout of pictures with this format, header and palette. A custom layout is
    // read when it has 16 or 32 bits and either BI_RGB (5-5-5 words, or blue, green,
    // red, fourth byte) or BI_BITFIELDS with contiguous masks inside the pixel; any
    // other layout raises "Bitmap format is not supported".
    TRowCodec(TPixelFormat format, const TSectionHeader& header,
              const std::vector<TRGBQuad>& palette);
    explicit TRowCodec(const TBitmap& bitmap);

    // Decodes the pixels x .. x + count - 1 of a stored row into `out`, either 3 bytes
    // a pixel (blue, green, red) or 4 (blue, green, red, 0), as outBytes says.
    void Decode(const std::uint8_t* row, int x, int count, std::uint8_t* out, int outBytes) const;

    // Encodes `count` blue, green, red triples into the pixels x .. x + count - 1 of a
    // stored row. The palette formats store the nearest palette entry; pixels that
    // share a byte with the ones written keep their bits.
    void Encode(const std::uint8_t* bgr, int x, int count, std::uint8_t* row) const;

private:
    enum class Kind {
        Palette1,
        Palette4,
        Palette8,
        Words555,
        Words565,
        Fields16,
        Fields32,
        Bgr24,
        Bgrx32
    };

    // One colour channel of a bit-field layout.
    struct Field {
        std::uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
        std::array<std::uint8_t, 256> widen{};  // n-bit value to 8 bits, for n <= 8
        std::uint8_t Decode(std::uint32_t word) const;
        std::uint32_t Encode(std::uint8_t value) const;
    };
    static Field MakeField(std::uint32_t mask, int wordBits);

    std::uint8_t NearestIndex(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const;

    Kind kind_ = Kind::Bgr24;
    Field red_, green_, blue_;
    // Palette entries as blue, green, red triples, 256 of them (missing ones black).
    std::array<std::uint8_t, 256 * 3> paletteBgr_{};
    std::vector<TRGBQuad> palette_;
    const TNearestColor* matcher_ = nullptr;  // for the fixed palettes
    bool monochrome_ = false;                 // the black and white palette
};

}  // namespace pyrolux

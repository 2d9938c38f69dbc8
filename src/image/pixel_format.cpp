// Pixel-format conversions of TBitmap.
//
// Any readable format (1, 4 and 8 bits with their palette, 15, 16, 24, 32 bits and the
// custom 16- and 32-bit layouts, see pixel_rows.h) converts to any non-custom format:
//   - to 24 or 32 bits every pixel keeps its colour (32 -> 24 drops the fourth byte,
//     24 -> 32 writes it as 0; palette and bit-field pixels are widened to 8 bits);
//   - to 15 or 16 bits each channel keeps its top 5 (green of 16 bits: 6) bits;
//   - to 8 bits each pixel becomes the nearest entry of the half-tone palette, to
//     4 bits the nearest of the 16-colour palette, to 1 bit black (entry 0) or white
//     (entry 1), whichever is nearer.
// Rows are converted one at a time, through a row of blue, green, red bytes when the
// target is not 24 or 32 bits. The new raster is built beside the old one, so a failed
// conversion leaves the picture as it was.
//
// 24 <-> 32 bits, which every mirror and rotation of a photo runs twice, converts in
// place instead: on a large picture the cost of a fresh raster is mostly the first
// touch of its memory, and in place the raster keeps its allocation from one
// conversion to the next.
#include <cstring>
#include <vector>

#include "core/error.h"
#include "image/bitmap.h"
#include "image/nearest_color.h"
#include "image/pixel_rows.h"

namespace pyrolux {

namespace {

// 24 -> 32 bits within one buffer that already has room for the 32-bit raster, from
// the last byte down: a 32-bit pixel never starts below its 24-bit source, so each
// write lands on bytes that have been read already.
void Expand24To32(std::uint8_t* bits, int width, int height, std::size_t rowBytes24) {
    const std::size_t w = static_cast<std::size_t>(width);
    for (std::size_t k = static_cast<std::size_t>(height); k-- > 0;) {
        const std::uint8_t* src = bits + k * rowBytes24;
        std::uint8_t* dst = bits + k * 4 * w;
        for (std::size_t x = w; x-- > 0;) {
            const std::uint8_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
            dst[4 * x] = b;
            dst[4 * x + 1] = g;
            dst[4 * x + 2] = r;
            dst[4 * x + 3] = 0;
        }
    }
}

// 32 -> 24 bits in place, from the first byte up: a 24-bit pixel never ends past the
// start of the next 32-bit source pixel. The row padding is cleared once the row has
// been read.
void Pack32To24(std::uint8_t* bits, int width, int height, std::size_t rowBytes24) {
    const std::size_t w = static_cast<std::size_t>(width);
    for (std::size_t k = 0; k < static_cast<std::size_t>(height); ++k) {
        const std::uint8_t* src = bits + k * 4 * w;
        std::uint8_t* dst = bits + k * rowBytes24;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint8_t b = src[4 * x], g = src[4 * x + 1], r = src[4 * x + 2];
            dst[3 * x] = b;
            dst[3 * x + 1] = g;
            dst[3 * x + 2] = r;
        }
        std::memset(dst + 3 * w, 0, rowBytes24 - 3 * w);
    }
}

}  // namespace

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    if (format == TPixelFormat::pfDevice || format == TPixelFormat::pfCustom)
        throw Error("Unsupported pixel format conversion");

    if ((format_ == TPixelFormat::pf24bit && format == TPixelFormat::pf32bit) ||
        (format_ == TPixelFormat::pf32bit && format == TPixelFormat::pf24bit)) {
        const TSectionHeader header = HeaderForFormat(format);
        const std::size_t rowBytes = RowBytesFor(width_, header.bitCount);
        const std::size_t size = rowBytes * static_cast<std::size_t>(height_);
        if (format == TPixelFormat::pf32bit) {
            bits_.resize(size);
            Expand24To32(bits_.data(), width_, height_, rowBytes_);
        } else {
            Pack32To24(bits_.data(), width_, height_, rowBytes);
            bits_.resize(size);
        }
        format_ = format;
        header_ = header;
        rowBytes_ = rowBytes;
        palette_.clear();
        return;
    }

    const TSectionHeader header = HeaderForFormat(format);
    std::vector<TRGBQuad> palette = DefaultPaletteFor(format);
    const std::size_t rowBytes = RowBytesFor(width_, header.bitCount);
    std::vector<std::uint8_t> bits(rowBytes * static_cast<std::size_t>(height_));

    if (!Empty()) {
        const TRowCodec from(*this);
        const TRowCodec to(format, header, palette);
        const int targetBytes = header.bitCount / 8;
        std::vector<std::uint8_t> bgr;
        if (targetBytes != 3 && targetBytes != 4) bgr.resize(3 * static_cast<std::size_t>(width_));
        for (int k = 0; k < height_; ++k) {
            const std::uint8_t* src = bits_.data() + static_cast<std::size_t>(k) * rowBytes_;
            std::uint8_t* dst = bits.data() + static_cast<std::size_t>(k) * rowBytes;
            if (bgr.empty()) {
                from.Decode(src, 0, width_, dst, targetBytes);
            } else {
                from.Decode(src, 0, width_, bgr.data(), 3);
                to.Encode(bgr.data(), 0, width_, dst);
            }
        }
    }

    format_ = format;
    header_ = header;
    rowBytes_ = rowBytes;
    bits_.swap(bits);
    palette_.swap(palette);
}

}  // namespace pyrolux

#include "image/bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/error.h"
#include "image/canvas.h"
#include "image/nearest_color.h"

namespace pyrolux {

TSectionHeader HeaderForFormat(TPixelFormat format) {
    TSectionHeader h;
    switch (format) {
        case TPixelFormat::pf1bit: h.bitCount = 1; break;
        case TPixelFormat::pf4bit: h.bitCount = 4; break;
        case TPixelFormat::pf8bit: h.bitCount = 8; break;
        case TPixelFormat::pf15bit: h.bitCount = 16; break;
        case TPixelFormat::pf16bit:
            h.bitCount = 16;
            h.compression = BI_BITFIELDS;
            h.redMask = 0xF800;
            h.greenMask = 0x07E0;
            h.blueMask = 0x001F;
            break;
        case TPixelFormat::pf24bit: h.bitCount = 24; break;
        case TPixelFormat::pf32bit: h.bitCount = 32; break;
        case TPixelFormat::pfDevice:
        case TPixelFormat::pfCustom: throw Error("Invalid pixel format");
    }
    return h;
}

namespace {

void CheckSize(int width, int height) {
    if (width < 0 || height < 0 || static_cast<std::int64_t>(width) * height > kMaxBitmapPixels)
        throw Error("Invalid picture size");
}

// The pixels of a resized picture: white, with the part of the old picture that fits
// copied in at the top-left corner.
void FillWhiteAndCopy(TBitmap& picture, const TBitmap& old) {
    if (picture.Empty()) return;
    const int width = picture.Width(), height = picture.Height();
    const std::size_t rowBytes = picture.RowBytes();
    const TSectionHeader& header = picture.SectionHeader();

    // New pixels are white. One white row is made and copied into every row, so that
    // the padding at the end of a row stays 0.
    const int bpp = header.bitCount;
    std::vector<std::uint8_t> white(rowBytes, 0);
    const std::size_t usedBytes =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp) + 7) / 8;
    if (bpp <= 8) {
        // The palette formats take the entry nearest to white.
        const int index = NearestPaletteIndex(picture.Palette(), clWhite);
        std::uint8_t fill = static_cast<std::uint8_t>(index);
        if (bpp == 4) fill = static_cast<std::uint8_t>((index << 4) | index);
        if (bpp == 1) fill = index ? 0xFF : 0x00;
        std::fill(white.begin(), white.begin() + static_cast<std::ptrdiff_t>(usedBytes), fill);
    } else {
        // Exactly the colour bits: the mask bits of a bit-field layout, 0x7FFF for
        // 5-5-5 words, blue, green and red (not the fourth byte) of 32 bits.
        std::uint32_t all = 0x00FFFFFF;
        if (header.compression == BI_BITFIELDS)
            all = header.redMask | header.greenMask | header.blueMask;
        else if (bpp == 16) all = 0x7FFF;
        const std::size_t step = static_cast<std::size_t>(bpp / 8);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x)
            for (std::size_t b = 0; b < step; ++b)
                white[x * step + b] = static_cast<std::uint8_t>(all >> (8 * b));
    }
    for (int y = 0; y < height; ++y) std::memcpy(picture.ScanLine(y), white.data(), rowBytes);

    const int rows = std::min(height, old.Height());
    const int columns = std::min(width, old.Width());
    if (columns == 0) return;
    const std::size_t bytes =
        (static_cast<std::size_t>(columns) * static_cast<std::size_t>(bpp)) / 8;
    // Bits of kept pixels in a byte shared with new ones (1 and 4 bits a pixel).
    const int rest =
        static_cast<int>((static_cast<std::size_t>(columns) * static_cast<std::size_t>(bpp)) % 8);
    for (int y = 0; y < rows; ++y) {
        std::memcpy(picture.ScanLine(y), old.ScanLine(y), bytes);
        if (rest) {
            const std::uint8_t mask = static_cast<std::uint8_t>(0xFF00 >> rest);
            std::uint8_t& dst = picture.ScanLine(y)[bytes];
            dst = static_cast<std::uint8_t>((dst & ~mask) | (old.ScanLine(y)[bytes] & mask));
        }
    }
}

}  // namespace

std::size_t TBitmap::RowBytesFor(int width, int bitsPerPixel) {
    const std::size_t bits =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel);
    return ((bits + 31) / 32) * 4;
}

TBitmap::TBitmap() : header_(HeaderForFormat(TPixelFormat::pf24bit)) {}

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
    Reset(format, HeaderForFormat(format), width, height);  // HeaderForFormat checks the format
    // The palette a conversion to this format would make.
    palette_ = DefaultPaletteFor(format);
}

TBitmap::TBitmap(const TBitmap& other)
    : width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      header_(other.header_),
      rowBytes_(other.rowBytes_),
      bits_(other.bits_),
      palette_(other.palette_) {}

// Copies first, then swaps: a failed copy (out of memory) leaves this picture whole.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this != &other) {
        TBitmap copy(other);
        Swap(copy);
    }
    return *this;
}

// The moved-from picture is left empty at 24 bits, ready for use. The empty picture
// allocates nothing and its format is valid, so nothing here throws.
TBitmap::TBitmap(TBitmap&& other) noexcept : TBitmap() {  // NOLINT(bugprone-exception-escape)
    Swap(other);
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
    if (this != &other) Swap(other);
    return *this;
}

TBitmap::~TBitmap() = default;

// The canvas stays with its bitmap object: swapping exchanges the pictures, not the
// drawing surfaces bound to them.
void TBitmap::Swap(TBitmap& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(format_, other.format_);
    std::swap(header_, other.header_);
    std::swap(rowBytes_, other.rowBytes_);
    bits_.swap(other.bits_);
    palette_.swap(other.palette_);
}

void TBitmap::Reset(TPixelFormat format, const TSectionHeader& header, int width, int height) {
    CheckSize(width, height);
    const std::size_t rowBytes = RowBytesFor(width, header.bitCount);
    std::vector<std::uint8_t> bits(rowBytes * static_cast<std::size_t>(height), 0);
    format_ = format;
    header_ = header;
    width_ = width;
    height_ = height;
    rowBytes_ = rowBytes;
    bits_.swap(bits);
}

void TBitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    // The new picture is made beside this one and swapped in at the end.
    TBitmap resized;
    resized.Reset(format_, header_, width, height);
    resized.palette_ = palette_;
    FillWhiteAndCopy(resized, *this);
    Swap(resized);
}

void TBitmap::SetCustomFormat(const TSectionHeader& header, int width, int height) {
    if (header.bitCount != 16 && header.bitCount != 32) throw Error("Invalid pixel format");
    Reset(TPixelFormat::pfCustom, header, width, height);
    palette_.clear();
}

std::uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_) throw Error("Scan line index out of range");
    return bits_.data() + static_cast<std::size_t>(height_ - 1 - y) * rowBytes_;
}

const std::uint8_t* TBitmap::ScanLine(int y) const {
    if (y < 0 || y >= height_) throw Error("Scan line index out of range");
    return bits_.data() + static_cast<std::size_t>(height_ - 1 - y) * rowBytes_;
}

TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

}  // namespace pyrolux

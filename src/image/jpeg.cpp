#include "image/jpeg.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/file_reading.h"
#include "image/bmp.h"
#include "image/exif.h"
#include "image/jpeg_guard.h"

namespace pyrolux {

namespace {

// Owns one libjpeg session and turns a failed guarded call into our exception.
class JpegDecoder {
public:
    JpegDecoder() = default;
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
    ~JpegDecoder() { JpegDestroy(session_); }

    TJpegSession& session() { return session_; }
    jpeg_decompress_struct& cinfo() { return session_.cinfo; }
    void Check(bool ok) const {
        if (!ok) throw Error(session_.message);
    }

private:
    TJpegSession session_{};
};

// The orientation of the first EXIF segment; 1 when there is none.
int OrientationOf(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        const int orientation = ExifOrientation({m->data, m->data_length});
        if (orientation != 0) return orientation;
    }
    return 1;
}

// Where decoded pixel (x, y) of a width x height picture lands in the upright picture:
// at byte offset origin + x * xStep + y * yStep from its Bits(). Every orientation is a
// linear map of the coordinates, so three points fix it.
struct Placement {
    std::ptrdiff_t origin;
    std::ptrdiff_t xStep;
    std::ptrdiff_t yStep;
};

Placement PlacementFor(int orientation, const TBitmap& upright, std::ptrdiff_t width,
                       std::ptrdiff_t height) {
    // (row, column) in the upright picture, row 0 at the top.
    auto cell = [&](std::ptrdiff_t x,
                    std::ptrdiff_t y) -> std::pair<std::ptrdiff_t, std::ptrdiff_t> {
        switch (orientation) {
            case 2: return {y, width - 1 - x};
            case 3: return {height - 1 - y, width - 1 - x};
            case 4: return {height - 1 - y, x};
            case 5: return {x, y};
            case 6: return {x, height - 1 - y};
            case 7: return {width - 1 - x, height - 1 - y};
            case 8: return {width - 1 - x, y};
            default: return {y, x};
        }
    };
    const auto rowBytes = static_cast<std::ptrdiff_t>(upright.RowBytes());
    const std::ptrdiff_t rows = upright.Height();
    auto offset = [&](std::pair<std::ptrdiff_t, std::ptrdiff_t> rc) {
        return (rows - 1 - rc.first) * rowBytes + 4 * rc.second;  // rows stored bottom-up
    };
    const std::ptrdiff_t origin = offset(cell(0, 0));
    return {origin, offset(cell(1, 0)) - origin, offset(cell(0, 1)) - origin};
}

// Spreads `count` decoded rows of `components` bytes a pixel from the strip into the
// picture, converting each pixel with `convert`. It works in tiles of kTile columns by
// the batch's rows, so that a quarter turn, which makes columns of rows, still reads
// and writes memory that is close together.
template <typename Convert>
void PlaceRows(const std::uint8_t* strip, std::size_t stripRow, int components, JDIMENSION count,
               JDIMENSION width, std::uint8_t* first, const Placement& p, Convert convert) {
    constexpr JDIMENSION kTile = 16;
    for (JDIMENSION x0 = 0; x0 < width; x0 += kTile) {
        const JDIMENSION x1 = std::min(width, x0 + kTile);
        for (JDIMENSION j = 0; j < count; ++j) {
            const std::uint8_t* src = strip + j * stripRow;
            std::uint8_t* dst = first + static_cast<std::ptrdiff_t>(j) * p.yStep;
            for (JDIMENSION x = x0; x < x1; ++x)
                convert(src + static_cast<std::size_t>(x) * components,
                        dst + static_cast<std::ptrdiff_t>(x) * p.xStep);
        }
    }
}

// a * b / 255, rounded: the light left by two inks, each given as the share of
// light it lets through (255 = no ink).
inline std::uint8_t Scale(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// libjpeg fills the fourth byte of its BGRX pixels with 0xFF; the program's 32-bit
// pictures hold 0 there. Clears it in the `count` rows of `width` pixels. Blocks of a
// fixed number of pixels let the compiler vectorise the masking even at -O2, whose cost
// model refuses a loop of unknown length.
void ClearFourthBytes(JSAMPROW const* rows, JDIMENSION count, JDIMENSION width) {
    constexpr std::uint8_t kKeep[4] = {0xFF, 0xFF, 0xFF, 0x00};
    std::uint32_t keep;
    std::memcpy(&keep, kKeep, sizeof keep);
    constexpr JDIMENSION kBlock = 8;
    for (JDIMENSION j = 0; j < count; ++j) {
        std::uint8_t* const row = rows[j];
        JDIMENSION x = 0;
        for (; x + kBlock <= width; x += kBlock) {
            std::uint32_t block[kBlock];
            std::memcpy(block, row + 4 * std::size_t{x}, sizeof block);
            for (std::uint32_t& pixel : block) pixel &= keep;
            std::memcpy(row + 4 * std::size_t{x}, block, sizeof block);
        }
        for (; x < width; ++x) row[4 * std::size_t{x} + 3] = 0;
    }
}

// Rows decoded at a time when they pass through the strip: a quarter turn then writes
// 64 neighbouring pixels of each upright row at once.
constexpr JDIMENSION kBatchRows = 64;

}  // namespace

namespace {

// The declared size of a decoded file, and whether its EXIF orientation turned it.
struct Declared {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    bool transposed = false;
};

// Decodes the picture, scaled by 1 / (the denominator `scale` picks for the declared
// size: 1, 2, 4 or 8).
template <typename PickDenominator>
TBitmap Decode(std::span<const std::uint8_t> data, std::int64_t maxPixels, PickDenominator scale,
               Declared& declared) {
    JpegDecoder decoder;
    jpeg_decompress_struct& cinfo = decoder.cinfo();
    decoder.Check(JpegReadHeader(decoder.session(), data.data(), data.size()));

    const std::int64_t pixels = std::int64_t{cinfo.image_width} * cinfo.image_height;
    if (pixels > std::min(maxPixels, kMaxBitmapPixels))
        throw Error("JPEG image is too large (" + std::to_string(cinfo.image_width) + " x " +
                    std::to_string(cinfo.image_height) + " pixels)");
    declared.width = cinfo.image_width;
    declared.height = cinfo.image_height;
    cinfo.scale_num = 1;
    cinfo.scale_denom = scale(cinfo.image_width, cinfo.image_height);
    // libjpeg converts grey, YCbCr and RGB itself to BGRX, four bytes a pixel, which is
    // the layout of a pf32bit row; four-component files come as CMYK (YCCK converted by
    // libjpeg) and are converted here.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    const int orientation = OrientationOf(cinfo);
    decoder.Check(JpegStartDecompress(decoder.session()));

    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    const int components = cinfo.output_components;
    const bool transposed = orientation >= 5;
    declared.transposed = transposed;
    TBitmap upright(static_cast<int>(transposed ? height : width),
                    static_cast<int>(transposed ? width : height), TPixelFormat::pf32bit);
    const Placement p = PlacementFor(orientation, upright, width, height);
    std::uint8_t* const bits = upright.Bits();

    // Rows that land unchanged (upright, or only flipped top to bottom) are decoded
    // straight into the picture; the others pass through a strip of a few rows, from
    // which only blue, green and red are copied: the picture's fourth bytes stay 0.
    const bool direct = !cmyk && p.xStep == 4;
    const std::size_t stripRow =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
    std::vector<std::uint8_t> strip(direct ? 0 : stripRow * kBatchRows);
    // Adobe's CMYK files store the components inverted (255 = no ink).
    const std::uint8_t flip = cinfo.saw_Adobe_marker ? 0x00 : 0xFF;
    std::array<JSAMPROW, kBatchRows> rows{};

    while (cinfo.output_scanline < height) {
        const JDIMENSION y = cinfo.output_scanline;
        const JDIMENSION want = std::min(kBatchRows, height - y);
        std::uint8_t* const first = bits + p.origin + static_cast<std::ptrdiff_t>(y) * p.yStep;
        for (JDIMENSION j = 0; j < want; ++j)
            rows[j] = direct ? first + static_cast<std::ptrdiff_t>(j) * p.yStep
                             : strip.data() + j * stripRow;
        // libjpeg hands out a row group or so a call; the batch is filled in full.
        JDIMENSION got = 0;
        while (got < want) {
            JDIMENSION lines = 0;
            decoder.Check(
                JpegReadScanlines(decoder.session(), rows.data() + got, want - got, lines));
            if (lines == 0) throw Error("Premature end of JPEG file");  // never with memory input
            // Cleared while the rows just decoded are still in the cache.
            if (direct) ClearFourthBytes(rows.data() + got, lines, width);
            got += lines;
        }
        if (direct) continue;
        if (cmyk) {
            PlaceRows(strip.data(), stripRow, 4, got, width, first, p,
                      [flip](const std::uint8_t* s, std::uint8_t* d) {
                          const unsigned k = s[3] ^ flip;
                          d[0] = Scale(s[2] ^ flip, k);
                          d[1] = Scale(s[1] ^ flip, k);
                          d[2] = Scale(s[0] ^ flip, k);
                      });
        } else {
            PlaceRows(strip.data(), stripRow, 4, got, width, first, p,
                      [](const std::uint8_t* s, std::uint8_t* d) {
                          d[0] = s[0];
                          d[1] = s[1];
                          d[2] = s[2];
                      });
        }
    }
    return upright;
}

}  // namespace

TBitmap DecodeJpeg(std::span<const std::uint8_t> data, std::int64_t maxPixels) {
    Declared declared;
    return Decode(
        data, maxPixels, [](JDIMENSION, JDIMENSION) { return 1u; }, declared);
}

TJpegPreview DecodeJpegPreview(std::span<const std::uint8_t> data, int box,
                               std::int64_t maxPixels) {
    Declared declared;
    TJpegPreview preview;
    preview.picture = Decode(
        data, maxPixels,
        [box](JDIMENSION w, JDIMENSION h) {
            // The smallest picture that still covers the box, to be scaled down smoothly.
            const JDIMENSION longer = std::max(w, h);
            unsigned denominator = 8;
            while (denominator > 1 &&
                   longer / denominator < static_cast<JDIMENSION>(std::max(box, 1)))
                denominator /= 2;
            return denominator;
        },
        declared);
    // The picture is upright; so is its full size.
    preview.width = static_cast<int>(declared.transposed ? declared.height : declared.width);
    preview.height = static_cast<int>(declared.transposed ? declared.width : declared.height);
    return preview;
}

TBitmap LoadJpegFile(const std::filesystem::path& path) {
    const std::string bytes = ReadWholeFile(path, FileKind::Picture);
    return DecodeJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace pyrolux

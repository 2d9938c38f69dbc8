#include "image/bmp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/atomic_file.h"
#include "core/error.h"
#include "core/file_reading.h"

namespace pyrolux {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kCoreHeaderSize = 12;

[[noreturn]] void Invalid(const std::string& why) {
    throw Error("Bitmap image is not valid: " + why);
}

std::uint32_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t Le32(const std::uint8_t* p) {
    return Le16(p) | (Le16(p + 2) << 16);
}

// The header variants: the OS/2 core header (12 bytes, 16-bit sizes, RGB triples),
// BITMAPINFOHEADER and its longer versions, and the OS/2 2.x header, which has the
// BITMAPINFOHEADER layout but may stop after any field from the 16th byte on.
enum class HeaderKind { core, windows, os2v2 };

// The fields of the bitmap header, whichever variant the file uses.
struct BmpLayout {
    HeaderKind kind = HeaderKind::windows;
    std::uint32_t headerSize = 0;
    std::uint32_t offBits = 0;     // as the file header says; 0 is common
    std::uint32_t colorsUsed = 0;  // biClrUsed
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive; topDown tells the row order
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = BI_RGB;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue (BI_BITFIELDS only)
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;  // 3 for the OS/2 core header (RGB triples)
    std::size_t paletteCount = 0;      // entries to read, already limited to the file
    std::size_t pixelOffset = 0;
};

// A mask is usable when its bits are one contiguous run inside the pixel.
bool ValidMask(std::uint32_t mask, int bitCount) {
    if (mask == 0) return true;
    if (bitCount == 16 && mask > 0xFFFF) return false;
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

BmpLayout ReadHeader(std::span<const std::uint8_t> data) {
    if (data.size() < kFileHeaderSize + 4) Invalid("the file is too short");
    if (data[0] != 'B' || data[1] != 'M') Invalid("the file does not start with \"BM\"");
    BmpLayout layout;
    layout.offBits = Le32(&data[10]);
    const std::uint32_t size = layout.headerSize = Le32(&data[14]);
    if (size == kCoreHeaderSize)
        layout.kind = HeaderKind::core;
    else if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124)
        layout.kind = HeaderKind::windows;
    else if (size >= 16 && size <= 64)
        layout.kind = HeaderKind::os2v2;
    else
        Invalid("unknown header size " + std::to_string(size));
    if (data.size() - kFileHeaderSize < size) Invalid("the header is truncated");

    const std::uint8_t* h = &data[kFileHeaderSize];
    if (layout.kind == HeaderKind::core) {
        layout.width = Le16(h + 4);
        layout.height = Le16(h + 6);
        layout.bitCount = static_cast<int>(Le16(h + 10));
        layout.paletteEntrySize = 3;
        return layout;
    }
    auto field32 = [&](std::uint32_t at) { return at + 4 <= size ? Le32(h + at) : 0u; };
    layout.width = static_cast<std::int32_t>(Le32(h + 4));
    layout.height = static_cast<std::int32_t>(Le32(h + 8));
    layout.bitCount = static_cast<int>(Le16(h + 14));
    layout.compression = field32(16);
    layout.colorsUsed = field32(32);
    if (layout.height < 0) {
        layout.topDown = true;
        layout.height = -layout.height;
    }
    return layout;
}

void CheckPicture(const BmpLayout& layout, std::int64_t maxPixels) {
    if (layout.width <= 0) Invalid("the width is " + std::to_string(layout.width));
    if (layout.height == 0) Invalid("the height is 0");
    if (layout.width * layout.height > std::min(maxPixels, kMaxBitmapPixels))
        Invalid("the picture is too large (" + std::to_string(layout.width) + " x " +
                std::to_string(layout.height) + " pixels)");

    // Compression 3 and 4 of OS/2 2.x are Huffman and 24-bit run lengths, not bit fields.
    const std::uint32_t c = layout.compression;
    const bool knownCompression = c == BI_RGB || c == BI_RLE8 || c == BI_RLE4 ||
                                  (c == BI_BITFIELDS && layout.kind == HeaderKind::windows);
    if (!knownCompression) Invalid("compression " + std::to_string(c) + " is not supported");
    const int bits = layout.bitCount;
    const bool bitsOk = c == BI_RLE8       ? bits == 8
                        : c == BI_RLE4     ? bits == 4
                        : c == BI_BITFIELDS ? bits == 16 || bits == 32
                                            : bits == 1 || bits == 4 || bits == 8 || bits == 16 ||
                                                  bits == 24 || bits == 32;
    if (!bitsOk)
        Invalid(std::to_string(bits) + " bits per pixel with compression " + std::to_string(c) +
                " are not supported");
}

// Reads the bit-field masks: a 40-byte header is followed by them, the longer ones
// hold them. Returns where the colour table starts.
std::size_t ReadMasks(BmpLayout& layout, std::span<const std::uint8_t> data) {
    std::size_t tableStart = kFileHeaderSize + layout.headerSize;
    if (layout.compression != BI_BITFIELDS) return tableStart;
    const std::uint8_t* m = &data[kFileHeaderSize + 40];
    if (layout.headerSize == kInfoHeaderSize) {
        if (data.size() < tableStart + 12) Invalid("the colour masks are truncated");
        m = &data[tableStart];
        tableStart += 12;
    }
    for (int i = 0; i < 3; ++i) layout.masks[i] = Le32(m + 4 * i);
    const auto [r, g, b] = layout.masks;
    const int bits = layout.bitCount;
    const bool ok = ValidMask(r, bits) && ValidMask(g, bits) && ValidMask(b, bits) &&
                    (r | g | b) != 0 && (r & g) == 0 && (r & b) == 0 && (g & b) == 0;
    if (!ok) Invalid("the colour masks are not valid");
    return tableStart;
}

// Finds the colour table and the pixels. For 1, 4 and 8 bits the table is the palette
// (biClrUsed entries, all 2^bits when 0); for the direct formats it is an optional
// table that is skipped.
void LocateTableAndPixels(BmpLayout& layout, std::span<const std::uint8_t> data, std::size_t tableStart) {
    const std::uint64_t entry = layout.paletteEntrySize;
    const int bits = layout.bitCount;
    std::uint64_t tableEntries = layout.colorsUsed;
    if (bits <= 8) {
        const std::uint64_t full = std::uint64_t{1} << bits;
        tableEntries = layout.colorsUsed == 0 ? full : std::min<std::uint64_t>(layout.colorsUsed, full);
    }
    std::uint64_t pixelOffset = layout.offBits;
    if (layout.offBits == 0) {
        // Some writers leave the offset 0: the pixels follow the colour table.
        pixelOffset = tableStart + tableEntries * entry;
        if (pixelOffset > data.size()) Invalid("the colour table is truncated");
    } else {
        if (layout.offBits < tableStart) Invalid("the pixel data offset lies inside the header");
        if (layout.offBits > data.size()) Invalid("the pixel data offset lies beyond the end of the file");
        // A table that would overlap the pixels is cut where the pixels begin.
        tableEntries = std::min<std::uint64_t>(tableEntries, (layout.offBits - tableStart) / entry);
    }
    layout.paletteOffset = tableStart;
    layout.paletteCount = bits <= 8 ? static_cast<std::size_t>(tableEntries) : 0;
    layout.pixelOffset = static_cast<std::size_t>(pixelOffset);
}

BmpLayout ParseHeaders(std::span<const std::uint8_t> data, std::int64_t maxPixels) {
    BmpLayout layout = ReadHeader(data);
    CheckPicture(layout, maxPixels);
    const std::size_t tableStart = ReadMasks(layout, data);
    LocateTableAndPixels(layout, data, tableStart);
    return layout;
}

TPixelFormat FormatOf(const BmpLayout& layout) {
    const auto [r, g, b] = layout.masks;
    switch (layout.bitCount) {
        case 1: return TPixelFormat::pf1bit;
        case 4: return TPixelFormat::pf4bit;
        case 8: return TPixelFormat::pf8bit;
        case 24: return TPixelFormat::pf24bit;
        case 16:
            if (layout.compression == BI_RGB) return TPixelFormat::pf15bit;
            if (r == 0x7C00 && g == 0x03E0 && b == 0x001F) return TPixelFormat::pf15bit;
            if (r == 0xF800 && g == 0x07E0 && b == 0x001F) return TPixelFormat::pf16bit;
            return TPixelFormat::pfCustom;
        default:  // 32
            if (layout.compression == BI_RGB) return TPixelFormat::pf32bit;
            if (r == 0xFF0000 && g == 0x00FF00 && b == 0x0000FF) return TPixelFormat::pf32bit;
            return TPixelFormat::pfCustom;
    }
}

// An empty picture of the file's size and layout, with the file's palette.
TBitmap MakeBitmap(const BmpLayout& layout, std::span<const std::uint8_t> data) {
    const int width = static_cast<int>(layout.width);
    const int height = static_cast<int>(layout.height);
    const TPixelFormat format = FormatOf(layout);
    if (format == TPixelFormat::pfCustom) {
        TBitmap bitmap;
        bitmap.SetCustomFormat({layout.bitCount, layout.compression, layout.masks[0],
                                layout.masks[1], layout.masks[2]},
                               width, height);
        return bitmap;
    }
    TBitmap bitmap(width, height, format);
    if (layout.bitCount <= 8) {
        std::vector<TRGBQuad>& palette = bitmap.Palette();
        palette.assign(std::size_t{1} << layout.bitCount, TRGBQuad{});
        for (std::size_t i = 0; i < layout.paletteCount; ++i) {
            const std::uint8_t* e = &data[layout.paletteOffset + i * layout.paletteEntrySize];
            palette[i] = {e[0], e[1], e[2], layout.paletteEntrySize == 4 ? e[3] : std::uint8_t{0}};
        }
    }
    return bitmap;
}

// The picture row that the file's row number `stored` holds.
int PictureRow(const BmpLayout& layout, std::int64_t stored) {
    return static_cast<int>(layout.topDown ? stored : layout.height - 1 - stored);
}

// Uncompressed rows must all be in the file (the last one may lack its padding); this
// is checked before the picture is allocated, so a lying header costs nothing.
void CheckRowsPresent(const BmpLayout& layout, std::span<const std::uint8_t> data) {
    const std::size_t rowBytes = TBitmap::RowBytesFor(static_cast<int>(layout.width), layout.bitCount);
    const std::size_t available = data.size() - layout.pixelOffset;
    const std::size_t height = static_cast<std::size_t>(layout.height);
    const std::size_t lastRow =
        (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bitCount) + 7) / 8;
    if (available / rowBytes < height - 1 || available - (height - 1) * rowBytes < lastRow)
        Invalid("the pixel data is truncated");
}

void ReadRows(const BmpLayout& layout, std::span<const std::uint8_t> data, TBitmap& bitmap) {
    const std::size_t rowBytes = bitmap.RowBytes();
    const std::size_t available = data.size() - layout.pixelOffset;
    const std::size_t height = static_cast<std::size_t>(layout.height);
    for (std::size_t row = 0; row < height; ++row) {
        const std::size_t at = row * rowBytes;
        std::memcpy(bitmap.ScanLine(PictureRow(layout, static_cast<std::int64_t>(row))),
                    &data[layout.pixelOffset + at], std::min(rowBytes, available - at));
    }
}

// Decodes BI_RLE8 or BI_RLE4 data into a zeroed 8- or 4-bit picture. The data is a
// sequence of byte pairs:
//   n > 0, v        a run of n pixels: v (RLE8), or v's high and low half-bytes in turn (RLE4)
//   0, 0            end of line: go on at the start of the next row
//   0, 1            end of the picture
//   0, 2, dx, dy    move dx pixels to the right and dy rows on
//   0, n >= 3       n literal pixels (bytes, or half-bytes from the high one), padded to
//                   an even number of bytes
// Pixels beyond the right edge are dropped (encoders pad odd rows of RLE4); a pixel
// beyond the last row is damage.
void DecodeRle(const BmpLayout& layout, std::span<const std::uint8_t> data, TBitmap& bitmap) {
    const bool rle4 = layout.compression == BI_RLE4;
    const std::span<const std::uint8_t> src = data.subspan(layout.pixelOffset);
    const std::int64_t width = layout.width;
    std::size_t pos = 0;
    std::int64_t x = 0;
    std::int64_t row = 0;
    auto line = [&]() -> std::uint8_t* {
        if (row >= layout.height) Invalid("the run-length data runs past the end of the picture");
        return bitmap.ScanLine(PictureRow(layout, row));
    };
    auto put = [&](std::uint8_t* pixels, std::uint8_t index) {
        if (x < width) {
            const std::size_t at = static_cast<std::size_t>(x);
            if (!rle4) {
                pixels[at] = index;
            } else if (at % 2 == 0) {
                pixels[at / 2] = static_cast<std::uint8_t>((pixels[at / 2] & 0x0F) | (index << 4));
            } else {
                pixels[at / 2] = static_cast<std::uint8_t>((pixels[at / 2] & 0xF0) | index);
            }
        }
        ++x;
    };
    while (true) {
        if (src.size() - pos < 2) {
            // Data that stops after the last row has lost nothing but its end code.
            if (row >= layout.height) return;
            Invalid("the run-length data is truncated");
        }
        const unsigned count = src[pos];
        const std::uint8_t value = src[pos + 1];
        pos += 2;
        if (count > 0) {
            std::uint8_t* pixels = line();
            for (unsigned i = 0; i < count; ++i) {
                const bool high = i % 2 == 0;
                put(pixels, rle4 ? static_cast<std::uint8_t>(high ? value >> 4 : value & 0x0F) : value);
            }
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (src.size() - pos < 2) Invalid("the run-length data is truncated");
            x += src[pos];
            row += src[pos + 1];
            pos += 2;
        } else {
            const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
            const std::size_t padded = bytes + bytes % 2;
            if (src.size() - pos < padded) Invalid("the run-length data is truncated");
            std::uint8_t* pixels = line();
            for (unsigned i = 0; i < value; ++i) {
                const std::uint8_t b = src[pos + (rle4 ? i / 2 : i)];
                put(pixels, rle4 ? static_cast<std::uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
            }
            pos += padded;
        }
    }
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// A run-length picture may rightly be larger than its data could paint (a delta or an
// early end code leaves the rest at index 0), but not without bound: up to this many
// pixels (64 MB at 32 bits) any size is taken; a larger one must be one that its data
// could paint with runs, 255 pixels for every two bytes, so that a file of a hundred
// bytes cannot cost gigabytes.
constexpr std::int64_t kRunLengthFreePixels = std::int64_t{4096} * 4096;

void CheckRunLengthSize(const BmpLayout& layout, std::span<const std::uint8_t> data) {
    const std::int64_t pixels = layout.width * layout.height;
    const std::int64_t paintable =
        static_cast<std::int64_t>((data.size() - layout.pixelOffset) / 2) * 255;
    if (pixels > kRunLengthFreePixels && pixels > paintable)
        Invalid("the picture is too large for its run-length data (" +
                std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                " pixels from " + std::to_string(data.size() - layout.pixelOffset) + " bytes)");
}

}  // namespace

TBitmap ReadBmp(std::span<const std::uint8_t> data, std::int64_t maxPixels) {
    const BmpLayout layout = ParseHeaders(data, maxPixels);
    const bool runLength = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
    if (runLength) CheckRunLengthSize(layout, data);
    else CheckRowsPresent(layout, data);
    TBitmap bitmap = MakeBitmap(layout, data);
    if (runLength)
        DecodeRle(layout, data, bitmap);
    else
        ReadRows(layout, data, bitmap);
    return bitmap;
}

TBitmap LoadBmpFile(const std::filesystem::path& path) {
    const std::string bytes = ReadWholeFile(path, FileKind::Picture);
    return ReadBmp({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

std::vector<std::uint8_t> WriteBmp(const TBitmap& bitmap) {
    if (bitmap.PixelFormat() == TPixelFormat::pfDevice) throw Error("Bitmap format is not supported");
    if (bitmap.Empty()) throw Error("An empty picture cannot be written as a bitmap");
    const TSectionHeader& header = bitmap.SectionHeader();
    const bool bitFields = header.compression == BI_BITFIELDS;
    const std::size_t paletteEntries = header.bitCount <= 8 ? std::size_t{1} << header.bitCount : 0;
    const std::size_t offBits = kFileHeaderSize + kInfoHeaderSize + (bitFields ? 12 : 0) + 4 * paletteEntries;
    const std::size_t imageSize = bitmap.RowBytes() * static_cast<std::size_t>(bitmap.Height());
    const std::size_t fileSize = offBits + imageSize;

    std::vector<std::uint8_t> out;
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(fileSize));
    Put32(out, 0);  // reserved
    Put32(out, static_cast<std::uint32_t>(offBits));

    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(bitmap.Width()));
    Put32(out, static_cast<std::uint32_t>(bitmap.Height()));  // positive: rows bottom-up
    Put16(out, 1);                                            // planes
    Put16(out, static_cast<std::uint32_t>(header.bitCount));
    Put32(out, bitFields ? BI_BITFIELDS : BI_RGB);
    Put32(out, static_cast<std::uint32_t>(imageSize));
    Put32(out, 0);  // horizontal resolution: unknown
    Put32(out, 0);  // vertical resolution: unknown
    Put32(out, 0);  // colours used: the whole palette
    Put32(out, 0);  // colours important: all
    if (bitFields) {
        Put32(out, header.redMask);
        Put32(out, header.greenMask);
        Put32(out, header.blueMask);
    }
    const std::vector<TRGBQuad>& palette = bitmap.Palette();
    for (std::size_t i = 0; i < paletteEntries; ++i) {
        const TRGBQuad e = i < palette.size() ? palette[i] : TRGBQuad{};
        out.insert(out.end(), {e.rgbBlue, e.rgbGreen, e.rgbRed, e.rgbReserved});
    }
    out.insert(out.end(), bitmap.Bits(), bitmap.Bits() + imageSize);
    return out;
}

void SaveBmpFile(const TBitmap& bitmap, const std::filesystem::path& path) {
    WriteFileBytes(path, WriteBmp(bitmap));
}

// The file is replaced in one step (a temporary file beside it, then a rename), so a
// failed save never destroys the picture that was there before.
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::string name = path.string();
    if (WriteProtected(path)) throw Error("Cannot create file \"" + name + "\": " + Reason(EACCES));
    try {
        ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::system_error& e) {
        throw Error("Cannot create file \"" + name + "\": " + e.code().message());
    }
}

}  // namespace pyrolux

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
#include "image/pixel_rows.h"

namespace pyrolux {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kCoreHeaderSize = 12;

[[noreturn]] void Invalid(const std::string& why) {
    throw Error("Bitmap image is not valid: " + why);
}

// Where the bytes of a BMP come from: memory, or a file read a part at a time, so that
// reading a file costs little more memory than its picture.
class BmpSource {
public:
    virtual ~BmpSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads up to `length` bytes from `offset` into `to`; returns how many it read,
    // fewer only where the data ends (a file may have shrunk since it was opened).
    virtual std::size_t Read(std::uint64_t offset, std::uint8_t* to, std::size_t length) const = 0;
};

class MemorySource final : public BmpSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint64_t Size() const override { return data_.size(); }
    std::size_t Read(std::uint64_t offset, std::uint8_t* to, std::size_t length) const override {
        if (offset >= data_.size()) return 0;
        const std::size_t n =
            std::min<std::size_t>(length, data_.size() - static_cast<std::size_t>(offset));
        std::memcpy(to, data_.data() + offset, n);
        return n;
    }

private:
    std::span<const std::uint8_t> data_;
};

class FileSource final : public BmpSource {
public:
    explicit FileSource(const TInputFile& file) : file_(file) {}
    std::uint64_t Size() const override { return file_.Size(); }
    std::size_t Read(std::uint64_t offset, std::uint8_t* to, std::size_t length) const override {
        return file_.ReadAt(offset, to, length);
    }

private:
    const TInputFile& file_;
};

// The headers, the bit-field masks and the colour table all lie in the first
// 14 + 124 + 12 + 256 x 4 bytes of a file: the headers are read from this many.
constexpr std::size_t kHeadBytes = 2048;

// The start of a file and the size of the whole.
struct BmpHead {
    std::vector<std::uint8_t> bytes;  // the first min(size, kHeadBytes) bytes
    std::uint64_t size = 0;
};

BmpHead ReadHead(const BmpSource& source) {
    BmpHead head;
    head.size = source.Size();
    head.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(head.size, kHeadBytes)));
    if (source.Read(0, head.bytes.data(), head.bytes.size()) < head.bytes.size())
        Invalid("the file is too short");
    return head;
}

std::uint32_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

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
    std::uint64_t pixelOffset = 0;
};

// A mask is usable when its bits are one contiguous run inside the pixel.
bool ValidMask(std::uint32_t mask, int bitCount) {
    if (mask == 0) return true;
    if (bitCount == 16 && mask > 0xFFFF) return false;
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

BmpLayout ReadHeader(const BmpHead& head) {
    const std::vector<std::uint8_t>& data = head.bytes;
    if (head.size < kFileHeaderSize + 4) Invalid("the file is too short");
    if (data[0] != 'B' || data[1] != 'M') Invalid("the file does not start with \"BM\"");
    BmpLayout layout;
    layout.offBits = Le32(&data[10]);
    const std::uint32_t size = layout.headerSize = Le32(&data[14]);
    if (size == kCoreHeaderSize) layout.kind = HeaderKind::core;
    else if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124)
        layout.kind = HeaderKind::windows;
    else if (size >= 16 && size <= 64) layout.kind = HeaderKind::os2v2;
    else Invalid("unknown header size " + std::to_string(size));
    if (head.size - kFileHeaderSize < size) Invalid("the header is truncated");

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
    const bool bitsOk = c == BI_RLE8        ? bits == 8
                        : c == BI_RLE4      ? bits == 4
                        : c == BI_BITFIELDS ? bits == 16 || bits == 32
                                            : bits == 1 || bits == 4 || bits == 8 || bits == 16 ||
                                                  bits == 24 || bits == 32;
    if (!bitsOk)
        Invalid(std::to_string(bits) + " bits per pixel with compression " + std::to_string(c) +
                " are not supported");
}

// Reads the bit-field masks: a 40-byte header is followed by them, the longer ones
// hold them. Returns where the colour table starts.
std::size_t ReadMasks(BmpLayout& layout, const BmpHead& head) {
    const std::vector<std::uint8_t>& data = head.bytes;
    std::size_t tableStart = kFileHeaderSize + layout.headerSize;
    if (layout.compression != BI_BITFIELDS) return tableStart;
    const std::uint8_t* m = &data[kFileHeaderSize + 40];
    if (layout.headerSize == kInfoHeaderSize) {
        if (head.size < tableStart + 12) Invalid("the colour masks are truncated");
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
void LocateTableAndPixels(BmpLayout& layout, const BmpHead& head, std::size_t tableStart) {
    const std::uint64_t entry = layout.paletteEntrySize;
    const int bits = layout.bitCount;
    std::uint64_t tableEntries = layout.colorsUsed;
    if (bits <= 8) {
        const std::uint64_t full = std::uint64_t{1} << bits;
        tableEntries =
            layout.colorsUsed == 0 ? full : std::min<std::uint64_t>(layout.colorsUsed, full);
    }
    std::uint64_t pixelOffset = layout.offBits;
    if (layout.offBits == 0) {
        // Some writers leave the offset 0: the pixels follow the colour table.
        pixelOffset = tableStart + tableEntries * entry;
        if (pixelOffset > head.size) Invalid("the colour table is truncated");
    } else {
        if (layout.offBits < tableStart) Invalid("the pixel data offset lies inside the header");
        if (layout.offBits > head.size)
            Invalid("the pixel data offset lies beyond the end of the file");
        // A table that would overlap the pixels is cut where the pixels begin.
        tableEntries = std::min<std::uint64_t>(tableEntries, (layout.offBits - tableStart) / entry);
    }
    layout.paletteOffset = tableStart;
    layout.paletteCount = bits <= 8 ? static_cast<std::size_t>(tableEntries) : 0;
    layout.pixelOffset = pixelOffset;
    // Both end inside the head: the table starts within its first 150 bytes and has at
    // most 256 entries, and it ends inside the file.
    if (layout.paletteOffset + layout.paletteCount * entry > head.bytes.size())
        Invalid("the colour table is truncated");
}

BmpLayout ParseHeaders(const BmpHead& head, std::int64_t maxPixels) {
    BmpLayout layout = ReadHeader(head);
    CheckPicture(layout, maxPixels);
    const std::size_t tableStart = ReadMasks(layout, head);
    LocateTableAndPixels(layout, head, tableStart);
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
TBitmap MakeBitmap(const BmpLayout& layout, const BmpHead& head) {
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
            const std::uint8_t* e = &head.bytes[layout.paletteOffset + i * layout.paletteEntrySize];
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
void CheckRowsPresent(const BmpLayout& layout, std::uint64_t fileSize) {
    const std::uint64_t rowBytes =
        TBitmap::RowBytesFor(static_cast<int>(layout.width), layout.bitCount);
    const std::uint64_t available = fileSize - layout.pixelOffset;
    const std::uint64_t height = static_cast<std::uint64_t>(layout.height);
    const std::uint64_t lastRow =
        (static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bitCount) +
         7) /
        8;
    if (available / rowBytes < height - 1 || available - (height - 1) * rowBytes < lastRow)
        Invalid("the pixel data is truncated");
}

// Reads the rows one at a time, straight into the picture.
void ReadRows(const BmpLayout& layout, const BmpSource& source, TBitmap& bitmap) {
    const std::uint64_t rowBytes = bitmap.RowBytes();
    const std::uint64_t available = source.Size() - layout.pixelOffset;
    const std::uint64_t height = static_cast<std::uint64_t>(layout.height);
    for (std::uint64_t row = 0; row < height; ++row) {
        const std::uint64_t at = row * rowBytes;
        const std::size_t wanted = static_cast<std::size_t>(std::min(rowBytes, available - at));
        std::uint8_t* line = bitmap.ScanLine(PictureRow(layout, static_cast<std::int64_t>(row)));
        // Fewer bytes than were checked for: the file has shrunk since it was opened.
        if (source.Read(layout.pixelOffset + at, line, wanted) < wanted)
            Invalid("the pixel data is truncated");
    }
}

// The run-length data, read a window at a time from `begin` to the end of the source.
class ByteWindow {
public:
    ByteWindow(const BmpSource& source, std::uint64_t begin)
        : source_(source), next_(begin), buffer_(kWindowBytes) {}

    // Makes the next n bytes (n <= kWindowBytes) available at At(); false where the
    // data ends before them.
    bool Has(std::size_t n) {
        if (end_ - pos_ >= n) return true;
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
        const std::size_t got = source_.Read(next_, buffer_.data() + end_, buffer_.size() - end_);
        next_ += got;
        end_ += got;
        return end_ - pos_ >= n;
    }
    const std::uint8_t* At() const { return buffer_.data() + pos_; }
    void Skip(std::size_t n) { pos_ += n; }

private:
    static constexpr std::size_t kWindowBytes = 64 * 1024;
    const BmpSource& source_;
    std::uint64_t next_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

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
void DecodeRle(const BmpLayout& layout, const BmpSource& source, TBitmap& bitmap) {
    const bool rle4 = layout.compression == BI_RLE4;
    ByteWindow in(source, layout.pixelOffset);
    const std::int64_t width = layout.width;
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
        if (!in.Has(2)) {
            // Data that stops after the last row has lost nothing but its end code.
            if (row >= layout.height) return;
            Invalid("the run-length data is truncated");
        }
        const unsigned count = in.At()[0];
        const std::uint8_t value = in.At()[1];
        in.Skip(2);
        if (count > 0) {
            std::uint8_t* pixels = line();
            for (unsigned i = 0; i < count; ++i) {
                const bool high = i % 2 == 0;
                put(pixels,
                    rle4 ? static_cast<std::uint8_t>(high ? value >> 4 : value & 0x0F) : value);
            }
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return;
        } else if (value == 2) {
            if (!in.Has(2)) Invalid("the run-length data is truncated");
            x += in.At()[0];
            row += in.At()[1];
            in.Skip(2);
        } else {
            const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
            const std::size_t padded = bytes + bytes % 2;
            if (!in.Has(padded)) Invalid("the run-length data is truncated");
            std::uint8_t* pixels = line();
            const std::uint8_t* literal = in.At();
            for (unsigned i = 0; i < value; ++i) {
                const std::uint8_t b = literal[rle4 ? i / 2 : i];
                put(pixels, rle4 ? static_cast<std::uint8_t>(i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
            }
            in.Skip(padded);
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

void CheckRunLengthSize(const BmpLayout& layout, std::uint64_t fileSize) {
    const std::int64_t pixels = layout.width * layout.height;
    const std::uint64_t dataBytes = fileSize - layout.pixelOffset;
    const std::int64_t paintable = static_cast<std::int64_t>(dataBytes / 2) * 255;
    if (pixels > kRunLengthFreePixels && pixels > paintable)
        Invalid("the picture is too large for its run-length data (" +
                std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                " pixels from " + std::to_string(dataBytes) + " bytes)");
}

}  // namespace

namespace {

// Reads uncompressed rows of another format straight into a 32-bit picture: each row
// goes into a picture one row high at the file's layout, and is converted from there
// as SetPixelFormat converts, so the picture is never held at both formats.
TBitmap ReadRowsAt32Bits(const BmpLayout& layout, const BmpHead& head, const BmpSource& source) {
    BmpLayout oneRow = layout;
    oneRow.height = 1;
    TBitmap row = MakeBitmap(oneRow, head);
    const TRowCodec codec(row);
    TBitmap bitmap(static_cast<int>(layout.width), static_cast<int>(layout.height),
                   TPixelFormat::pf32bit);
    const std::uint64_t rowBytes = row.RowBytes();
    const std::uint64_t available = source.Size() - layout.pixelOffset;
    for (std::int64_t stored = 0; stored < layout.height; ++stored) {
        const std::uint64_t at = static_cast<std::uint64_t>(stored) * rowBytes;
        const std::size_t wanted = static_cast<std::size_t>(std::min(rowBytes, available - at));
        if (source.Read(layout.pixelOffset + at, row.ScanLine(0), wanted) < wanted)
            Invalid("the pixel data is truncated");
        codec.Decode(row.ScanLine(0), 0, bitmap.Width(),
                     bitmap.ScanLine(PictureRow(layout, stored)), 4);
    }
    return bitmap;
}

TBitmap ReadBmpFrom(const BmpSource& source, std::int64_t maxPixels, bool at32Bits) {
    const BmpHead head = ReadHead(source);
    const BmpLayout layout = ParseHeaders(head, maxPixels);
    const bool runLength = layout.compression == BI_RLE8 || layout.compression == BI_RLE4;
    if (runLength) CheckRunLengthSize(layout, head.size);
    else CheckRowsPresent(layout, head.size);
    if (at32Bits && !runLength && FormatOf(layout) != TPixelFormat::pf32bit)
        return ReadRowsAt32Bits(layout, head, source);
    TBitmap bitmap = MakeBitmap(layout, head);
    if (runLength) DecodeRle(layout, source, bitmap);
    else ReadRows(layout, source, bitmap);
    // Run-length pictures are 4 or 8 bits a pixel, small beside their 32-bit form.
    if (at32Bits) bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    return bitmap;
}

}  // namespace

TBitmap ReadBmp(std::span<const std::uint8_t> data, std::int64_t maxPixels) {
    return ReadBmpFrom(MemorySource(data), maxPixels, false);
}

TBitmap LoadBmpFile(const std::filesystem::path& path) {
    const TInputFile file(path, FileKind::Picture);
    return ReadBmpFrom(FileSource(file), kMaxBitmapPixels, false);
}

TBitmap LoadBmpFileAt32Bits(const std::filesystem::path& path) {
    const TInputFile file(path, FileKind::Picture);
    return ReadBmpFrom(FileSource(file), kMaxBitmapPixels, true);
}

std::vector<std::uint8_t> WriteBmp(const TBitmap& bitmap) {
    if (bitmap.PixelFormat() == TPixelFormat::pfDevice)
        throw Error("Bitmap format is not supported");
    if (bitmap.Empty()) throw Error("An empty picture cannot be written as a bitmap");
    const TSectionHeader& header = bitmap.SectionHeader();
    const bool bitFields = header.compression == BI_BITFIELDS;
    const std::size_t paletteEntries = header.bitCount <= 8 ? std::size_t{1} << header.bitCount : 0;
    const std::size_t offBits =
        kFileHeaderSize + kInfoHeaderSize + (bitFields ? 12 : 0) + 4 * paletteEntries;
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
        ReplaceFileContent(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::system_error& e) {
        throw Error("Cannot create file \"" + name + "\": " + e.code().message());
    }
}

}  // namespace pyrolux

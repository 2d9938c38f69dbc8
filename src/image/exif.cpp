#include "image/exif.h"

#include <algorithm>
#include <array>

namespace pyrolux {

namespace {

constexpr std::array<std::uint8_t, 6> kExifHeader = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint32_t kOrientationTag = 0x0112;
constexpr std::uint32_t kTypeShort = 3;
constexpr std::uint32_t kTypeLong = 4;
constexpr std::size_t kEntrySize = 12;

// Reads the TIFF structure's numbers in its own byte order; callers check the bounds.
class TiffReader {
public:
    TiffReader(std::span<const std::uint8_t> data, bool littleEndian)
        : data_(data), little_(littleEndian) {}

    std::uint32_t U16(std::size_t at) const {
        const std::uint32_t a = data_[at], b = data_[at + 1];
        return little_ ? a | (b << 8) : (a << 8) | b;
    }
    std::uint32_t U32(std::size_t at) const {
        const std::uint32_t lo = U16(at + (little_ ? 0 : 2)), hi = U16(at + (little_ ? 2 : 0));
        return lo | (hi << 16);
    }

private:
    std::span<const std::uint8_t> data_;
    bool little_;
};

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> app1) {
    if (app1.size() < kExifHeader.size() ||
        !std::equal(kExifHeader.begin(), kExifHeader.end(), app1.begin()))
        return 0;
    const std::span<const std::uint8_t> tiff = app1.subspan(kExifHeader.size());
    if (tiff.size() < 8) return 1;
    bool little = false;
    if (tiff[0] == 'I' && tiff[1] == 'I') little = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    const TiffReader read(tiff, little);
    if (read.U16(2) != 42) return 1;

    const std::uint32_t ifd = read.U32(4);
    if (ifd > tiff.size() - 2) return 1;
    // Only the entries that really lie inside the segment are looked at.
    const std::size_t room = (tiff.size() - ifd - 2) / kEntrySize;
    const std::size_t entries = std::min<std::size_t>(read.U16(ifd), room);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = ifd + 2 + i * kEntrySize;
        if (read.U16(at) != kOrientationTag) continue;
        const std::uint32_t type = read.U16(at + 2);
        if (read.U32(at + 4) < 1) return 1;
        // A value of 4 bytes or less sits in the entry itself, left-aligned.
        const std::uint32_t value = type == kTypeShort  ? read.U16(at + 8)
                                    : type == kTypeLong ? read.U32(at + 8)
                                                        : 0;
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

}  // namespace pyrolux

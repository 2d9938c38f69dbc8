// Row decoders and encoders for every pixel format (see pixel_rows.h).
#include "image/pixel_rows.h"

#include <bit>
#include <cstring>

#include "core/error.h"
#include "image/nearest_color.h"

namespace pyrolux {

static_assert(std::endian::native == std::endian::little,
              "the raster words are read as little-endian integers");

namespace {

// Widens an n-bit value (n = 1..8) to 8 bits by repeating its bits from the top, so
// that 0 stays 0 and the largest value becomes 255: 5-bit v gives 8 v + v div 4.
std::uint8_t Widen(std::uint32_t value, int bits) {
    std::uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) {
        const int shift = 8 - filled - bits;
        out |= shift >= 0 ? value << shift : value >> -shift;
    }
    return static_cast<std::uint8_t>(out);
}

std::uint32_t LoadWord16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
}

std::uint32_t LoadWord32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void StoreWord16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void StoreWord32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Stores one decoded pixel in 3 or 4 bytes.
void Put(std::uint8_t* out, int outBytes, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    out[0] = b;
    out[1] = g;
    out[2] = r;
    if (outBytes == 4) out[3] = 0;
}

[[noreturn]] void NotSupported() { throw Error("Bitmap format is not supported"); }

}  // namespace

TRowCodec::Field TRowCodec::MakeField(std::uint32_t mask, int wordBits) {
    Field f;
    if (wordBits < 32 && (mask >> wordBits) != 0) NotSupported();
    f.mask = mask;
    if (mask == 0) return f;  // a channel without bits reads as 0
    f.shift = std::countr_zero(mask);
    f.bits = std::popcount(mask);
    if (std::countr_one(mask >> f.shift) != f.bits) NotSupported();  // not contiguous
    if (f.bits <= 8)
        for (std::uint32_t v = 0; v < (1u << f.bits); ++v) f.widen[v] = Widen(v, f.bits);
    return f;
}

std::uint8_t TRowCodec::Field::Decode(std::uint32_t word) const {
    if (bits == 0) return 0;
    const std::uint32_t v = (word & mask) >> shift;
    return bits <= 8 ? widen[v] : static_cast<std::uint8_t>(v >> (bits - 8));
}

std::uint32_t TRowCodec::Field::Encode(std::uint8_t value) const {
    if (bits == 0) return 0;
    std::uint32_t v;
    if (bits <= 8) {
        v = std::uint32_t{value} >> (8 - bits);
    } else {
        // Repeat the 8 bits downwards, as Widen does the other way.
        v = 0;
        for (int filled = 0; filled < bits; filled += 8) {
            const int s = bits - filled - 8;
            v |= s >= 0 ? std::uint32_t{value} << s : std::uint32_t{value} >> -s;
        }
    }
    return v << shift;
}

TRowCodec::TRowCodec(const TBitmap& bitmap)
    : TRowCodec(bitmap.PixelFormat(), bitmap.SectionHeader(), bitmap.Palette()) {}

TRowCodec::TRowCodec(TPixelFormat format, const TSectionHeader& header,
                     const std::vector<TRGBQuad>& palette) {
    switch (format) {
        case TPixelFormat::pf1bit: kind_ = Kind::Palette1; break;
        case TPixelFormat::pf4bit: kind_ = Kind::Palette4; break;
        case TPixelFormat::pf8bit: kind_ = Kind::Palette8; break;
        case TPixelFormat::pf15bit: kind_ = Kind::Words555; break;
        case TPixelFormat::pf16bit: kind_ = Kind::Words565; break;
        case TPixelFormat::pf24bit: kind_ = Kind::Bgr24; break;
        case TPixelFormat::pf32bit: kind_ = Kind::Bgrx32; break;
        case TPixelFormat::pfDevice: NotSupported();
        case TPixelFormat::pfCustom:
            if (header.bitCount == 16 && header.compression == BI_RGB) {
                kind_ = Kind::Words555;
            } else if (header.bitCount == 32 && header.compression == BI_RGB) {
                kind_ = Kind::Bgrx32;
            } else if ((header.bitCount == 16 || header.bitCount == 32) &&
                       header.compression == BI_BITFIELDS) {
                kind_ = header.bitCount == 16 ? Kind::Fields16 : Kind::Fields32;
                red_ = MakeField(header.redMask, header.bitCount);
                green_ = MakeField(header.greenMask, header.bitCount);
                blue_ = MakeField(header.blueMask, header.bitCount);
            } else {
                NotSupported();
            }
            break;
    }
    if (kind_ == Kind::Palette1 || kind_ == Kind::Palette4 || kind_ == Kind::Palette8) {
        palette_ = palette;
        for (std::size_t i = 0; i < palette.size() && i < 256; ++i) {
            paletteBgr_[3 * i] = palette[i].rgbBlue;
            paletteBgr_[3 * i + 1] = palette[i].rgbGreen;
            paletteBgr_[3 * i + 2] = palette[i].rgbRed;
        }
        matcher_ = FixedPaletteMatcher(palette);
        monochrome_ = palette == MonochromePalette();
    }
}

void TRowCodec::Decode(const std::uint8_t* row, int x, int count, std::uint8_t* out,
                       int outBytes) const {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    const std::size_t ob = static_cast<std::size_t>(outBytes);
    const std::size_t x0 = static_cast<std::size_t>(x);
    auto putIndex = [&](std::size_t i, unsigned index) {
        const std::uint8_t* e = &paletteBgr_[3 * index];
        Put(out + i * ob, outBytes, e[0], e[1], e[2]);
    };
    switch (kind_) {
        case Kind::Palette1:
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t p = x0 + i;
                putIndex(i, (row[p >> 3] >> (7 - (p & 7))) & 1u);
            }
            break;
        case Kind::Palette4:
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t p = x0 + i;
                const std::uint8_t byte = row[p >> 1];
                putIndex(i, (p & 1) ? byte & 0x0Fu : byte >> 4);
            }
            break;
        case Kind::Palette8:
            for (std::size_t i = 0; i < n; ++i) putIndex(i, row[x0 + i]);
            break;
        case Kind::Words555:
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t w = LoadWord16(row + 2 * (x0 + i));
                Put(out + i * ob, outBytes, Widen(w & 31, 5), Widen((w >> 5) & 31, 5),
                    Widen((w >> 10) & 31, 5));
            }
            break;
        case Kind::Words565:
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t w = LoadWord16(row + 2 * (x0 + i));
                Put(out + i * ob, outBytes, Widen(w & 31, 5), Widen((w >> 5) & 63, 6),
                    Widen((w >> 11) & 31, 5));
            }
            break;
        case Kind::Fields16:
        case Kind::Fields32:
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t w = kind_ == Kind::Fields16 ? LoadWord16(row + 2 * (x0 + i))
                                                                : LoadWord32(row + 4 * (x0 + i));
                Put(out + i * ob, outBytes, blue_.Decode(w), green_.Decode(w), red_.Decode(w));
            }
            break;
        case Kind::Bgr24: {
            const std::uint8_t* s = row + 3 * x0;
            if (outBytes == 3) {
                std::memcpy(out, s, 3 * n);
                break;
            }
            // A 4-byte load reads the next pixel's first byte too, so the last pixel,
            // which may end the row, goes byte by byte.
            std::size_t i = 0;
            for (; i + 1 < n; ++i) StoreWord32(out + 4 * i, LoadWord32(s + 3 * i) & 0x00FFFFFFu);
            for (; i < n; ++i) Put(out + 4 * i, 4, s[3 * i], s[3 * i + 1], s[3 * i + 2]);
            break;
        }
        case Kind::Bgrx32: {
            const std::uint8_t* s = row + 4 * x0;
            std::size_t i = 0;
            if (outBytes == 4) {
                for (; i < n; ++i) StoreWord32(out + 4 * i, LoadWord32(s + 4 * i) & 0x00FFFFFFu);
                break;
            }
            // The 4-byte store spills into the next pixel's place, which the next step
            // overwrites; the last pixel goes byte by byte.
            for (; i + 1 < n; ++i) std::memcpy(out + 3 * i, s + 4 * i, 4);
            for (; i < n; ++i) Put(out + 3 * i, 3, s[4 * i], s[4 * i + 1], s[4 * i + 2]);
            break;
        }
    }
}

std::uint8_t TRowCodec::NearestIndex(std::uint8_t blue, std::uint8_t green,
                                     std::uint8_t red) const {
    // Nearer white than black exactly when r + g + b > 382.5.
    if (monochrome_) return red + green + blue >= 383 ? 1 : 0;
    if (matcher_) return static_cast<std::uint8_t>(matcher_->Find(red, green, blue));
    return static_cast<std::uint8_t>(NearestPaletteIndex(palette_, RGBColor(red, green, blue)));
}

void TRowCodec::Encode(const std::uint8_t* bgr, int x, int count, std::uint8_t* row) const {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    const std::size_t x0 = static_cast<std::size_t>(x);
    switch (kind_) {
        case Kind::Palette1:
        case Kind::Palette4:
        case Kind::Palette8: {
            // Runs of one colour are looked up once.
            std::uint32_t lastColor = 0xFFFFFFFFu;
            std::uint8_t index = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* c = bgr + 3 * i;
                const std::uint32_t color =
                    std::uint32_t{c[0]} | (std::uint32_t{c[1]} << 8) | (std::uint32_t{c[2]} << 16);
                if (color != lastColor) {
                    index = NearestIndex(c[0], c[1], c[2]);
                    lastColor = color;
                }
                const std::size_t p = x0 + i;
                if (kind_ == Kind::Palette8) {
                    row[p] = index;
                } else if (kind_ == Kind::Palette4) {
                    std::uint8_t& byte = row[p >> 1];
                    byte = (p & 1) ? static_cast<std::uint8_t>((byte & 0xF0) | (index & 0x0F))
                                   : static_cast<std::uint8_t>((byte & 0x0F) | (index << 4));
                } else {
                    const auto bit = static_cast<std::uint8_t>(0x80u >> (p & 7));
                    std::uint8_t& byte = row[p >> 3];
                    byte = index ? static_cast<std::uint8_t>(byte | bit)
                                 : static_cast<std::uint8_t>(byte & ~bit);
                }
            }
            break;
        }
        case Kind::Words555:
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* c = bgr + 3 * i;
                StoreWord16(row + 2 * (x0 + i), (std::uint32_t{c[2]} >> 3) << 10 |
                                                    (std::uint32_t{c[1]} >> 3) << 5 |
                                                    (std::uint32_t{c[0]} >> 3));
            }
            break;
        case Kind::Words565:
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* c = bgr + 3 * i;
                StoreWord16(row + 2 * (x0 + i), (std::uint32_t{c[2]} >> 3) << 11 |
                                                    (std::uint32_t{c[1]} >> 2) << 5 |
                                                    (std::uint32_t{c[0]} >> 3));
            }
            break;
        case Kind::Fields16:
        case Kind::Fields32:
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* c = bgr + 3 * i;
                const std::uint32_t w =
                    blue_.Encode(c[0]) | green_.Encode(c[1]) | red_.Encode(c[2]);
                if (kind_ == Kind::Fields16) StoreWord16(row + 2 * (x0 + i), w);
                else StoreWord32(row + 4 * (x0 + i), w);
            }
            break;
        case Kind::Bgr24: std::memcpy(row + 3 * x0, bgr, 3 * n); break;
        case Kind::Bgrx32:
            for (std::size_t i = 0; i < n; ++i)
                Put(row + 4 * (x0 + i), 4, bgr[3 * i], bgr[3 * i + 1], bgr[3 * i + 2]);
            break;
    }
}

}  // namespace pyrolux

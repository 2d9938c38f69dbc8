#include "filters/dot_correction.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "filters/brightness.h"
#include "filters/dither.h"
#include "filters/row_bands.h"
#include "filters/to_grey.h"
#include "filters/tone_rows.h"

namespace pyrolux {

namespace {

// Gives the raster the size at 32 bits, keeping it when it has them already (its
// bytes are all overwritten by the caller).
void Fit32(TBitmap& bitmap, int width, int height) {
    if (bitmap.PixelFormat() == TPixelFormat::pf32bit && bitmap.Width() == width &&
        bitmap.Height() == height)
        return;
    bitmap = TBitmap(width, height, TPixelFormat::pf32bit);
}

using ChannelMaps = std::array<tone::ByteMap, 3>;

// Brightness and then contrast, as one table a channel. The contrast pivots are the
// means of the brightened picture, taken from the histogram of the original.
ChannelMaps ToneMaps(const TBitmap& picture, const TToneCorrection& correction) {
    const tone::ByteMap brightness = tone::BrightnessMap(correction.brightness);
    ChannelMaps maps = {brightness, brightness, brightness};
    if (correction.contrast == 0) return maps;

    const std::size_t rowBytes = picture.RowBytes();
    const std::uint8_t* bits = picture.Bits();
    tone::ChannelHistogram histogram{};
    std::mutex merge;
    ForRowBands(picture.Height(), rowBytes, [&](int begin, int end) {
        const tone::ChannelHistogram band =
            tone::Histogram(bits + static_cast<std::size_t>(begin) * rowBytes, rowBytes,
                            picture.Width(), end - begin, 4);
        const std::lock_guard lock(merge);
        for (std::size_t ch = 0; ch < 3; ++ch)
            for (std::size_t v = 0; v < 256; ++v) histogram[ch][v] += band[ch][v];
    });
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(picture.Width()) * static_cast<std::uint64_t>(picture.Height());
    const double factor = tone::ContrastFactor(correction.contrast);
    for (std::size_t ch = 0; ch < 3; ++ch) {
        const tone::ByteMap contrast =
            tone::ContrastMap(factor, tone::MeanAfter(histogram[ch], brightness, pixels));
        for (std::size_t v = 0; v < 256; ++v) maps[ch][v] = contrast[brightness[v]];
    }
    return maps;
}

// out := maps applied to in, the fourth bytes 0; both 32-bit rasters of `pixels` pixels.
void MapPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels,
               const ChannelMaps& maps) {
    for (std::size_t i = 0; i < pixels; ++i, in += 4, out += 4) {
        out[0] = maps[0][in[0]];
        out[1] = maps[1][in[1]];
        out[2] = maps[2][in[2]];
        out[3] = 0;
    }
}

}  // namespace

void CorrectTone(const TBitmap& picture, const TToneCorrection& correction, TBitmap& out,
                 TBitmap& scratch) {
    if (picture.PixelFormat() != TPixelFormat::pf32bit) {
        TBitmap converted = picture;
        converted.SetPixelFormat(TPixelFormat::pf32bit);
        CorrectTone(converted, correction, out, scratch);
        return;
    }
    const int width = picture.Width();
    const int height = picture.Height();
    const std::size_t rowBytes = picture.RowBytes();
    const std::size_t rowPixels = static_cast<std::size_t>(width);
    const ChannelMaps maps = ToneMaps(picture, correction);

    if (correction.sharpness == 0) {
        // Sharpening by 0 is an exact copy.
        if (&out != &picture) Fit32(out, width, height);
        const std::uint8_t* in = picture.Bits();
        std::uint8_t* o = out.Bits();
        ForRowBands(height, rowBytes, [&](int begin, int end) {
            const std::size_t first = static_cast<std::size_t>(begin) * rowBytes;
            MapPixels(in + first, o + first, static_cast<std::size_t>(end - begin) * rowPixels,
                      maps);
        });
        return;
    }
    Fit32(scratch, width, height);
    {
        const std::uint8_t* in = picture.Bits();
        std::uint8_t* mapped = scratch.Bits();
        ForRowBands(height, rowBytes, [&](int begin, int end) {
            const std::size_t first = static_cast<std::size_t>(begin) * rowBytes;
            MapPixels(in + first, mapped + first, static_cast<std::size_t>(end - begin) * rowPixels,
                      maps);
        });
    }
    Fit32(out, width, height);  // picture is no longer read
    const std::uint8_t* mapped = scratch.Bits();
    std::uint8_t* o = out.Bits();
    ForRowBands(height, rowBytes, [&](int begin, int end) {
        tone::SharpenRows(mapped, o, rowBytes, width, height, 4, correction.sharpness, begin, end);
    });
}

void TDotCorrection::Recompute(const TBitmap& source, const TToneCorrection& correction, bool grey,
                               TBitmap& work) {
    if (source.PixelFormat() != TPixelFormat::pf32bit) {
        TBitmap converted = source;
        converted.SetPixelFormat(TPixelFormat::pf32bit);
        Recompute(converted, correction, grey, work);
        return;
    }
    // The corrected picture is never kept whole: each band of rows turns its corrected
    // pixels at once into what follows them, the dot brightness (dots) or the grey
    // shade (grey). Only the dot walk itself runs on one thread.
    const int width = source.Width();
    const int height = source.Height();
    const std::size_t rowBytes = source.RowBytes();
    const std::size_t w = static_cast<std::size_t>(width);
    const ChannelMaps maps = ToneMaps(source, correction);
    Fit32(work, width, height);
    if (!grey) levels_.resize(w * static_cast<std::size_t>(height));

    // Where the corrected pixels of memory row k go: 32-bit pixels, fourth byte 0.
    auto finish = [&](const std::uint8_t* corrected, int k) {
        if (grey) {
            std::uint8_t* o = work.Bits() + static_cast<std::size_t>(k) * rowBytes;
            for (std::size_t x = 0; x < w; ++x, corrected += 4, o += 4) {
                o[0] = o[1] = o[2] = GreyLevel(corrected[2], corrected[1], corrected[0]);
                o[3] = 0;
            }
        } else {
            std::uint8_t* level = levels_.data() + static_cast<std::size_t>(k) * w;
            for (std::size_t x = 0; x < w; ++x, corrected += 4)
                level[x] = static_cast<std::uint8_t>(
                    DotBrightness(corrected[2], corrected[1], corrected[0]));
        }
    };

    const std::uint8_t* in = source.Bits();
    ForRowBands(height, rowBytes, [&](int begin, int end) {
        std::vector<std::uint8_t> row(rowBytes);
        if (correction.sharpness == 0) {
            // Sharpening by 0 is an exact copy.
            for (int k = begin; k < end; ++k) {
                MapPixels(in + static_cast<std::size_t>(k) * rowBytes, row.data(), w, maps);
                finish(row.data(), k);
            }
            return;
        }
        // The brightened and contrasted rows k - 1, k and k + 1, made as the band
        // reaches them.
        std::vector<std::uint8_t> ring(3 * rowBytes);
        auto mapped = [&](int k) {
            return ring.data() + static_cast<std::size_t>(k % 3) * rowBytes;
        };
        auto map = [&](int k) {
            MapPixels(in + static_cast<std::size_t>(k) * rowBytes, mapped(k), w, maps);
        };
        if (begin > 0) map(begin - 1);
        map(begin);
        for (int k = begin; k < end; ++k) {
            if (k + 1 < height) map(k + 1);
            tone::SharpenRowOf(tone::NeighbourAbove(k, height) ? mapped(k + 1) : nullptr, mapped(k),
                               tone::NeighbourBelow(k) ? mapped(k - 1) : nullptr, row.data(), width,
                               4, correction.sharpness);
            finish(row.data(), k);
        }
    });
    if (grey) return;

    DitherLevels(levels_.data(), work);
}

}  // namespace pyrolux

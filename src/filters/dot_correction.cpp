#include "filters/dot_correction.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <mutex>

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
        const tone::ChannelHistogram band = tone::Histogram(
            bits + static_cast<std::size_t>(begin) * rowBytes, rowBytes, picture.Width(), end - begin, 4);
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
void MapPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels, const ChannelMaps& maps) {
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
            MapPixels(in + first, o + first, static_cast<std::size_t>(end - begin) * rowPixels, maps);
        });
        return;
    }
    Fit32(scratch, width, height);
    {
        const std::uint8_t* in = picture.Bits();
        std::uint8_t* mapped = scratch.Bits();
        ForRowBands(height, rowBytes, [&](int begin, int end) {
            const std::size_t first = static_cast<std::size_t>(begin) * rowBytes;
            MapPixels(in + first, mapped + first, static_cast<std::size_t>(end - begin) * rowPixels, maps);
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
    if (!grey) {
        CorrectTone(source, correction, corrected_, scratch_);
        DitherToDots(corrected_, work);
        return;
    }
    CorrectTone(source, correction, work, scratch_);
    std::uint8_t* bits = work.Bits();
    const std::size_t rowBytes = work.RowBytes();
    const int width = work.Width();
    ForRowBands(work.Height(), rowBytes,
                [&](int begin, int end) { GreyRows(bits, rowBytes, width, 4, begin, end); });
}

}  // namespace pyrolux

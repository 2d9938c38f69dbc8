// TCanvas: copies of pictures, plain, stretched by nearest pixels, and stretched by
// area averaging (the half-tone stretch).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/canvas.h"
#include "image/pixel_rows.h"

namespace pyrolux {

namespace {

// Products of two lengths of up to 2^32 need more than 64 bits.
__extension__ typedef __int128 Int128;

// The length from `from` to `to` in 64 bits: the difference of two ints need not fit
// an int.
long long Length(int from, int to) { return static_cast<long long>(to) - from; }

// The source index that destination index i of n takes from a source range of m:
// the one under the centre of the destination pixel (i itself when n = m).
long long NearestSource(long long i, long long n, long long m) {
    return static_cast<long long>((Int128{2} * i + 1) * m / (Int128{2} * n));
}

// The picture a copy reads: the source itself, or a snapshot of it when it is also the
// picture drawn on, so that overlapping areas come out as they were before the copy.
const TBitmap& Readable(const TBitmap& source, const TBitmap& target,
                        std::optional<TBitmap>& snapshot) {
    if (&source != &target) return source;
    snapshot.emplace(source);
    return *snapshot;
}

// The destination indices i (0 <= i < n) that land inside 0 .. limit - 1 when placed
// at `origin`: the range [first, last).
struct Range {
    long long first;
    long long last;
};
Range Clip(long long origin, long long n, long long limit) {
    return {std::max(0LL, -origin), std::min(n, limit - origin)};
}

// How the destination pixels of one axis cover the source pixels for area averaging.
// Source pixel k spans [k n, (k + 1) n) and destination pixel i spans [i m, (i + 1) m)
// in units of 1 / (n m) of the whole length, n destination and m source pixels; the
// overlap lengths are the weights, and they add up to m for every destination pixel.
struct AreaWeights {
    std::vector<std::size_t> start;  // contributions of destination i: start[i] .. start[i + 1]
    std::vector<long long> source;
    std::vector<std::uint64_t> weight;
};
AreaWeights MakeAreaWeights(Range destination, long long n, long long m) {
    AreaWeights w;
    for (long long i = destination.first; i < destination.last; ++i) {
        w.start.push_back(w.source.size());
        const long long from = i * m, to = (i + 1) * m;
        for (long long k = from / n; k * n < to; ++k) {
            const long long overlap = std::min((k + 1) * n, to) - std::max(k * n, from);
            w.source.push_back(k);
            w.weight.push_back(static_cast<std::uint64_t>(overlap));
        }
    }
    w.start.push_back(w.source.size());
    return w;
}

}  // namespace

void TCanvas::Draw(int x, int y, const TBitmap& source) {
    CopyRect(Bounds(x, y, source.Width(), source.Height()), source,
             Rect(0, 0, source.Width(), source.Height()));
}

void TCanvas::CopyRect(const TRect& dest, const TBitmap& sourcePicture, const TRect& sourceRect) {
    const int bytes = DrawingBytes();
    if (dest.IsEmpty() || sourceRect.IsEmpty() || sourcePicture.Empty()) return;
    std::optional<TBitmap> snapshot;
    const TBitmap& source = Readable(sourcePicture, bitmap_, snapshot);
    const TRowCodec codec(source);

    const long long dw = Length(dest.Left, dest.Right), dh = Length(dest.Top, dest.Bottom),
                    sw = Length(sourceRect.Left, sourceRect.Right),
                    sh = Length(sourceRect.Top, sourceRect.Bottom);
    auto sourceColumn = [&](long long i) { return sourceRect.Left + NearestSource(i, dw, sw); };
    auto sourceRow = [&](long long j) { return sourceRect.Top + NearestSource(j, dh, sh); };

    // Destination columns inside this picture whose source column is inside the source.
    Range columns = Clip(dest.Left, dw, bitmap_.Width());
    while (columns.first < columns.last && sourceColumn(columns.first) < 0) ++columns.first;
    while (columns.first < columns.last && sourceColumn(columns.last - 1) >= source.Width())
        --columns.last;
    if (columns.first >= columns.last) return;
    const Range rows = Clip(dest.Top, dh, bitmap_.Height());

    const long long firstSource = sourceColumn(columns.first),
                    lastSource = sourceColumn(columns.last - 1);
    const int count = static_cast<int>(columns.last - columns.first);
    // Stretched: each row decodes the source columns once, and the destination columns
    // pick their pixels from it at these offsets.
    std::vector<std::size_t> pick;
    if (dw != sw)
        for (long long i = columns.first; i < columns.last; ++i)
            pick.push_back(static_cast<std::size_t>(sourceColumn(i) - firstSource) *
                           static_cast<std::size_t>(bytes));
    std::vector<std::uint8_t> decoded;
    long long decodedRow = -1;
    for (long long j = rows.first; j < rows.last; ++j) {
        const long long sy = sourceRow(j);
        if (sy < 0 || sy >= source.Height()) continue;
        std::uint8_t* out =
            bitmap_.ScanLine(static_cast<int>(dest.Top + j)) +
            static_cast<std::size_t>(dest.Left + columns.first) * static_cast<std::size_t>(bytes);
        const std::uint8_t* in = source.ScanLine(static_cast<int>(sy));
        if (dw == sw) {
            codec.Decode(in, static_cast<int>(firstSource), count, out, bytes);
            continue;
        }
        if (sy != decodedRow) {
            decoded.resize(static_cast<std::size_t>(lastSource - firstSource + 1) *
                           static_cast<std::size_t>(bytes));
            codec.Decode(in, static_cast<int>(firstSource),
                         static_cast<int>(lastSource - firstSource + 1), decoded.data(), bytes);
            decodedRow = sy;
        }
        for (std::size_t k = 0; k < pick.size(); ++k)
            std::copy_n(decoded.data() + pick[k], bytes, out + k * static_cast<std::size_t>(bytes));
    }
}

// Separable area averaging: each source row is first reduced to the destination
// columns (sums weighted by the horizontal overlaps), then the reduced rows are summed
// with the vertical overlaps; the total weight of a destination pixel is the source's
// width times its height. The source rows are visited in order, each reduced once.
void TCanvas::StretchDrawHalftone(const TRect& dest, const TBitmap& sourcePicture) {
    const int bytes = DrawingBytes();
    if (dest.IsEmpty() || sourcePicture.Empty()) return;
    std::optional<TBitmap> snapshot;
    const TBitmap& source = Readable(sourcePicture, bitmap_, snapshot);
    const TRowCodec codec(source);

    const long long dw = Length(dest.Left, dest.Right), dh = Length(dest.Top, dest.Bottom),
                    sw = source.Width(), sh = source.Height();
    const Range columns = Clip(dest.Left, dw, bitmap_.Width());
    const Range rows = Clip(dest.Top, dh, bitmap_.Height());
    if (columns.first >= columns.last || rows.first >= rows.last) return;
    const AreaWeights across = MakeAreaWeights(columns, dw, sw);
    const AreaWeights down = MakeAreaWeights(rows, dh, sh);

    const long long firstSource = across.source.front(), lastSource = across.source.back();
    const std::size_t width = static_cast<std::size_t>(columns.last - columns.first);
    std::vector<std::uint8_t> decoded(static_cast<std::size_t>(lastSource - firstSource + 1) * 3);
    std::vector<std::uint64_t> reduced(3 * width), sums(3 * width);
    long long reducedRow = -1;
    const std::uint64_t total = static_cast<std::uint64_t>(sw) * static_cast<std::uint64_t>(sh);

    for (std::size_t j = 0; j + 1 < down.start.size(); ++j) {
        std::fill(sums.begin(), sums.end(), 0);
        for (std::size_t c = down.start[j]; c < down.start[j + 1]; ++c) {
            const long long sy = down.source[c];
            if (sy != reducedRow) {
                codec.Decode(source.ScanLine(static_cast<int>(sy)), static_cast<int>(firstSource),
                             static_cast<int>(lastSource - firstSource + 1), decoded.data(), 3);
                for (std::size_t i = 0; i < width; ++i) {
                    std::uint64_t b = 0, g = 0, r = 0;
                    for (std::size_t a = across.start[i]; a < across.start[i + 1]; ++a) {
                        const std::uint8_t* p =
                            &decoded[static_cast<std::size_t>(across.source[a] - firstSource) * 3];
                        const std::uint64_t w = across.weight[a];
                        b += w * p[0];
                        g += w * p[1];
                        r += w * p[2];
                    }
                    reduced[3 * i] = b;
                    reduced[3 * i + 1] = g;
                    reduced[3 * i + 2] = r;
                }
                reducedRow = sy;
            }
            const std::uint64_t w = down.weight[c];
            for (std::size_t k = 0; k < 3 * width; ++k) sums[k] += w * reduced[k];
        }
        std::uint8_t* out =
            bitmap_.ScanLine(static_cast<int>(dest.Top + rows.first + static_cast<long long>(j))) +
            static_cast<std::size_t>(dest.Left + columns.first) * static_cast<std::size_t>(bytes);
        for (std::size_t i = 0; i < width; ++i) {
            for (std::size_t k = 0; k < 3; ++k)
                out[i * static_cast<std::size_t>(bytes) + k] =
                    static_cast<std::uint8_t>((sums[3 * i + k] + total / 2) / total);
            if (bytes == 4) out[i * 4 + 3] = 0;
        }
    }
}

}  // namespace pyrolux

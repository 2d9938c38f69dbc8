#include "filters/vignette.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "core/numbers.h"
#include "filters/parallel_rows.h"
#include "image/canvas.h"

namespace pyrolux {

namespace {

// Gives the picture the size and format, keeping its raster when it has them already
// (the pixels are then left as they are).
void Prepare(TBitmap& bitmap, int width, int height, TPixelFormat format) {
    if (bitmap.Width() != width || bitmap.Height() != height || bitmap.PixelFormat() != format)
        bitmap = TBitmap(width, height, format);
}

// Step 1: the list with the frame's one shape, made anew.
const TBoundingRectangle& MakeFrameShape(TVectorGraphicsList& list, int width, int height, int band,
                                         TVignetteShape choice) {
    list.Clear();
    list.SelectedIndex = -1;
    std::unique_ptr<TBoundingRectangle> shape;
    if (choice.Rectangular) shape = std::make_unique<TRoundRectangleNode>(0, false);
    else shape = std::make_unique<TEllipseNode>(0, false);
    shape->Step = 1;
    shape->TopLeft = {band, band};
    shape->BottomRight = {ClampToInt(static_cast<long long>(width) - band),
                          ClampToInt(static_cast<long long>(height) - band)};
    shape->CornerRadius = choice.Radius;
    shape->Normalize();
    TBoundingRectangle& added = *shape;
    list.Add(std::move(shape));
    list.Select(0);
    return added;
}

// The row of the mask in a one-byte-a-pixel plane.
std::uint8_t* PlaneRow(std::uint8_t* plane, int width, int y) {
    return plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

// The blur of the one-byte mask. Pixel (x, y) needs the blurred pixels above it up to
// x + 1 and its blurred left neighbour; the other neighbours it reads unblurred. So the
// sum of its eight neighbours other than the left one can be added up for a whole chunk
// of a row at once, and only the left neighbour chains each pixel to the one before.
// That chain is what takes the time, so rows are blurred in groups of kLanes rows, each
// row two chunks behind the row above it: at step s row k of a group blurs chunk s - 2k. Its sums
// then need the row above up to one column past the chunk, which that row finished a step earlier,
// and read the row below only from the chunk's first column minus one on, which that row reaches
// two steps later. The kLanes chains of a step are independent and run interleaved.
constexpr int kLanes = 4;
constexpr int kChunk = 128;

struct BlurPlane {
    std::uint8_t* mask;
    int width;
    int chunks;  // chunks of the columns 1 .. width - 2

    std::uint8_t* Row(int y) const { return PlaneRow(mask, width, y); }
    int ChunkStart(int c) const { return 1 + c * kChunk; }
    int ChunkEnd(int c) const { return std::min(1 + (c + 1) * kChunk, width - 1); }
};

// The eight-neighbour sums of chunk c of row y.
void ChunkSums(const BlurPlane& p, int y, int c, std::uint16_t* sums) {
    const int from = p.ChunkStart(c), n = p.ChunkEnd(c) - from;
    const std::uint8_t* u = p.Row(y - 1) + from;
    const std::uint8_t* m = p.Row(y) + from;
    const std::uint8_t* d = p.Row(y + 1) + from;
    for (int i = 0; i < n; ++i)
        sums[i] = static_cast<std::uint16_t>(u[i - 1] + u[i] + u[i + 1] + m[i] + m[i + 1] +
                                             d[i - 1] + d[i] + d[i + 1]);
}

void ChainChunk(const BlurPlane& p, int y, int c, const std::uint16_t* sums) {
    const int from = p.ChunkStart(c), n = p.ChunkEnd(c) - from;
    std::uint8_t* m = p.Row(y) + from;
    unsigned left = m[-1];
    for (int i = 0; i < n; ++i) {
        left = (sums[i] + left) / 9;
        m[i] = static_cast<std::uint8_t>(left);
    }
}

// kLanes full chunks of kLanes rows at once, the four chains in registers side by side.
static_assert(kLanes == 4, "ChainChunks interleaves four rows");
void ChainChunks(std::uint8_t* const (&rows)[kLanes], const std::uint16_t (&sums)[kLanes][kChunk]) {
    std::uint8_t *r0 = rows[0], *r1 = rows[1], *r2 = rows[2], *r3 = rows[3];
    unsigned l0 = r0[-1], l1 = r1[-1], l2 = r2[-1], l3 = r3[-1];
    for (int i = 0; i < kChunk; ++i) {
        l0 = (sums[0][i] + l0) / 9;
        l1 = (sums[1][i] + l1) / 9;
        l2 = (sums[2][i] + l2) / 9;
        l3 = (sums[3][i] + l3) / 9;
        r0[i] = static_cast<std::uint8_t>(l0);
        r1[i] = static_cast<std::uint8_t>(l1);
        r2[i] = static_cast<std::uint8_t>(l2);
        r3[i] = static_cast<std::uint8_t>(l3);
    }
}

// Blurs rows first .. first + lanes - 1. Before chunk c of its first row, waitAbove(c)
// returns once the row above is final up to column ChunkEnd(c) included; after chunk c
// of its last row, done(c) is told.
template <typename WaitAbove, typename Done>
void BlurGroup(const BlurPlane& p, int first, int lanes, WaitAbove waitAbove, Done done) {
    std::uint16_t sums[kLanes][kChunk];
    const int steps = p.chunks + 2 * (lanes - 1);
    for (int s = 0; s < steps; ++s) {
        if (s < p.chunks) waitAbove(s);
        bool full = lanes == kLanes;
        for (int k = 0; k < lanes; ++k) {
            const int c = s - 2 * k;
            if (c < 0 || c >= p.chunks) {
                full = false;
                continue;
            }
            ChunkSums(p, first + k, c, sums[k]);
            if (p.ChunkEnd(c) - p.ChunkStart(c) != kChunk) full = false;
        }
        if (full) {
            std::uint8_t* rows[kLanes];
            for (int k = 0; k < kLanes; ++k) rows[k] = p.Row(first + k) + p.ChunkStart(s - 2 * k);
            ChainChunks(rows, sums);
        } else {
            for (int k = 0; k < lanes; ++k) {
                const int c = s - 2 * k;
                if (c >= 0 && c < p.chunks) ChainChunk(p, first + k, c, sums[k]);
            }
        }
        const int last = s - 2 * (lanes - 1);
        if (last >= 0 && last < p.chunks) done(last);
    }
}

// How far the blur of a group's last row has come: its chunks below this count are
// final. One cache line each, so that neighbouring groups' threads do not share one.
struct alignas(64) GroupProgress {
    std::atomic<int> chunks{0};
};

// Waits until the group has finished `chunks` chunks: a short spin, then asleep until
// the group's thread reports progress, so that a waiting thread leaves the core to the
// one it waits for.
void WaitForChunks(GroupProgress& group, int chunks) {
    for (int spins = 0;; ++spins) {
        const int now = group.chunks.load(std::memory_order_acquire);
        if (now >= chunks) return;
        if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            group.chunks.wait(now, std::memory_order_acquire);
        }
    }
}

// Pixel x of a row as a 32-bit word, from `bytes` bytes a pixel: 4 bytes are read, so the
// caller keeps the last pixel of a 3-byte row, where the fourth would lie past the row.
std::uint32_t LoadWord(const std::uint8_t* row, std::size_t offset) {
    std::uint32_t word;
    std::memcpy(&word, row + offset, 4);
    return word;
}
void StoreWord(std::uint8_t* row, std::size_t offset, std::uint32_t word) {
    std::memcpy(row + offset, &word, 4);
}

// One row of the compose, from the blurred one-byte mask row: the 24-bit copy of the
// picture (when `copy24` is given, from the 24- or 32-bit source row), the 24-bit mask,
// the white row, the 24-bit result and the 32-bit work row. The 3-byte pixels are
// written as 4-byte words, each overwriting the spare byte of the one before, except
// the last of the row.
void ComposeRow(const std::uint8_t* __restrict plane, const std::uint8_t* __restrict source,
                bool source32, std::uint8_t* __restrict copy24, std::uint8_t* __restrict mask,
                std::uint8_t* __restrict white, std::uint8_t* __restrict result,
                std::uint8_t* __restrict work, int width) {
    const std::size_t n = static_cast<std::size_t>(width), last = n - 1;
    auto store3 = [&](std::uint8_t* row, std::size_t x, std::uint32_t word) {
        if (x < last) {
            StoreWord(row, 3 * x, word);
        } else {
            row[3 * x] = static_cast<std::uint8_t>(word);
            row[3 * x + 1] = static_cast<std::uint8_t>(word >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(word >> 16);
        }
    };
    const std::uint8_t* picture24 = source;
    if (copy24) {
        picture24 = copy24;
        if (source32) {
            for (std::size_t x = 0; x < last; ++x)
                StoreWord(copy24, 3 * x, LoadWord(source, 4 * x));
            store3(copy24, last, LoadWord(source, 4 * last));
        } else {
            std::memcpy(copy24, source, 3 * n);
        }
    }
    for (std::size_t x = 0; x < last; ++x) StoreWord(mask, 3 * x, plane[x] * 0x01010101u);
    store3(mask, last, plane[last] * 0x01010101u);
    std::memset(white, 255, 3 * n);
    // (m s + (255 - m) 255) div 255 = 255 - m + (m s) div 255, as (255 - m) 255 is a
    // multiple of 255; for p = m s <= 255 x 255, p div 255 = (p + 1 + p div 256) div 256,
    // all in 16 bits.
    for (std::size_t i = 0; i < 3 * n; ++i) {
        const auto m = static_cast<std::uint16_t>(mask[i]);
        const auto p = static_cast<std::uint16_t>(m * picture24[i]);
        const auto q = static_cast<std::uint16_t>(p + 1 + (p >> 8));
        result[i] = static_cast<std::uint8_t>(255 - m + (q >> 8));
    }
    for (std::size_t x = 0; x < last; ++x)
        StoreWord(work, 4 * x, LoadWord(result, 3 * x) & 0xFFFFFFu);
    const std::uint8_t* r = result + 3 * last;
    StoreWord(work, 4 * last, RGBColor(r[0], r[1], r[2]));
}

}  // namespace

TVignetteState::TVignetteState() : scratch_{&own_[0], &own_[1], &own_[2], &own_[3]} {}

TVignetteState::TVignetteState(TBitmap& scratch1, TBitmap& scratch2, TBitmap& scratch3,
                               TBitmap& scratch4)
    : scratch_{&scratch1, &scratch2, &scratch3, &scratch4} {}

std::uint8_t VignetteGrey(int n, int band) {
    // 255 n / B + 1/2, rounded down
    const long long b = band;
    return static_cast<std::uint8_t>((510LL * n + b) / (2 * b));
}

void PaintVignetteShapes(TBitmap& mask, const TVectorGraphicsList& shapes, int band) {
    TCanvas& canvas = mask.Canvas();
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    for (int n = 1; n <= band; ++n) {
        const std::uint8_t g = VignetteGrey(n, band);
        canvas.Pen.Color = canvas.Brush.Color = RGBColor(g, g, g);
        shapes.DrawAll(canvas, band - n);
    }
}

void BlurVignetteMaskPlain(TBitmap& mask) {
    const int width = mask.Width(), height = mask.Height();
    for (int y = 1; y <= height - 2; ++y)
        for (int x = 1; x <= width - 2; ++x)
            for (const int channel : {2, 1, 0}) {
                unsigned sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    const std::uint8_t* row = mask.ScanLine(y + dy);
                    for (int dx = -1; dx <= 1; ++dx) sum += row[3 * (x + dx) + channel];
                }
                mask.ScanLine(y)[3 * x + channel] = static_cast<std::uint8_t>(sum / 9);
            }
}

void BuildVignetteMask(std::uint8_t* mask, int width, int height, const TBoundingRectangle& shape,
                       bool rectangular, int band, int threads) {
    if (width <= 0 || height <= 0) return;
    const int shapes = std::max(band, 0);
    std::vector<TRect> bounds(static_cast<std::size_t>(shapes) + 1);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(shapes) + 1);
    for (int n = 1; n <= shapes; ++n) {
        bounds[static_cast<std::size_t>(n)] = shape.DrawBounds(band - n);
        grey[static_cast<std::size_t>(n)] = VignetteGrey(n, band);
    }
    const int radius = shape.CornerRadius;
    // The pixels of row y that shape n covers, clipped to the picture.
    auto spanOf = [&](int n, int y) {
        const TRect& r = bounds[static_cast<std::size_t>(n)];
        auto [left, right] =
            rectangular ? RoundRectRowSpan(r.Left, r.Top, r.Right, r.Bottom, radius, radius, y)
                        : EllipseRowSpan(r.Left, r.Top, r.Right, r.Bottom, y);
        return std::pair<int, int>(std::max(left, 0), std::min(right, width));
    };
    auto fill = [](std::uint8_t* row, int from, int to, std::uint8_t value) {
        if (from < to) std::memset(row + from, value, static_cast<std::size_t>(to - from));
    };
    ParallelRows(height, threads, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* row = PlaneRow(mask, width, y);
            // From the innermost shape outwards, each shape adds the part of its span
            // that the shapes inside it left uncovered, [left, coveredLeft) and
            // [coveredRight, right), as long as each span holds the ones inside it.
            int coveredLeft = 0, coveredRight = 0;
            bool nested = true;
            for (int n = shapes; n >= 1 && nested; --n) {
                const auto [left, right] = spanOf(n, y);
                if (left >= right) continue;
                const std::uint8_t g = grey[static_cast<std::size_t>(n)];
                if (coveredLeft >= coveredRight) {
                    fill(row, left, right, g);
                } else if (left <= coveredLeft && right >= coveredRight) {
                    fill(row, left, coveredLeft, g);
                    fill(row, coveredRight, right, g);
                } else {
                    nested = false;
                    break;
                }
                coveredLeft = left;
                coveredRight = right;
            }
            if (nested) {
                if (coveredLeft >= coveredRight) coveredLeft = coveredRight = width;
                fill(row, 0, coveredLeft, 0);
                fill(row, coveredRight, width, 0);
                continue;
            }
            // Spans that do not nest on this row: paint them one over the other.
            fill(row, 0, width, 0);
            for (int n = 1; n <= shapes; ++n) {
                const auto [left, right] = spanOf(n, y);
                fill(row, left, right, grey[static_cast<std::size_t>(n)]);
            }
        }
    });
}

void BlurVignetteMask(std::uint8_t* mask, int width, int height, int threads) {
    if (width < 3 || height < 3) return;
    const BlurPlane plane{mask, width, (width - 2 + kChunk - 1) / kChunk};
    const int rows = height - 2, groups = (rows + kLanes - 1) / kLanes;
    auto lanesOf = [&](int g) { return std::min(kLanes, rows - g * kLanes); };
    threads = std::max(1, std::min(threads, groups));
    if (threads == 1) {
        for (int g = 0; g < groups; ++g)
            BlurGroup(
                plane, 1 + g * kLanes, lanesOf(g), [](int) {}, [](int) {});
        return;
    }
    // A wavefront of groups: each thread takes the next group, and the group's first
    // row blurs chunk c once the last row of the group above has finished chunk c + 1
    // (or its last chunk), as the rows inside a group wait for each other.
    const std::unique_ptr<GroupProgress[]> progress(
        new GroupProgress[static_cast<std::size_t>(groups)]);
    std::atomic<int> nextGroup{0};
    RunThreads(threads, [&](int) {
        for (int g; (g = nextGroup.fetch_add(1, std::memory_order_relaxed)) < groups;) {
            GroupProgress* above = g > 0 ? &progress[static_cast<std::size_t>(g - 1)] : nullptr;
            GroupProgress& own = progress[static_cast<std::size_t>(g)];
            BlurGroup(
                plane, 1 + g * kLanes, lanesOf(g),
                [&](int c) {
                    if (above) WaitForChunks(*above, std::min(c + 2, plane.chunks));
                },
                [&](int c) {
                    own.chunks.store(c + 1, std::memory_order_release);
                    own.chunks.notify_all();
                });
        }
    });
}

void ApplyVignette(const TBitmap& picture, int band, TVignetteShape choice, TVignetteState& state,
                   TBitmap& work) {
    const int width = picture.Width(), height = picture.Height();
    const TBoundingRectangle& shape = MakeFrameShape(state.shapes_, width, height, band, choice);
    const int threads =
        PassThreads(static_cast<std::int64_t>(width) * height, state.Threads, std::max(height, 1));

    TBitmap &mask = state.Mask(), &white = state.White(), &result = state.Result(),
            &copy24 = state.Copy24();
    // A picture that is neither 24- nor 32-bit, or that is also the work picture, is
    // read from its 24-bit copy, made first.
    const TPixelFormat format = picture.PixelFormat();
    const bool direct =
        &picture != &work && (format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit);
    if (!direct) {
        copy24 = picture;
        copy24.SetPixelFormat(TPixelFormat::pf24bit);
    }
    Prepare(copy24, width, height, TPixelFormat::pf24bit);
    Prepare(mask, width, height, TPixelFormat::pf24bit);
    Prepare(white, width, height, TPixelFormat::pf24bit);
    Prepare(result, width, height, TPixelFormat::pf24bit);
    Prepare(work, width, height, TPixelFormat::pf32bit);
    if (width == 0 || height == 0) return;

    state.plane_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint8_t* plane = state.plane_.data();
    BuildVignetteMask(plane, width, height, shape, choice.Rectangular, band, threads);
    BlurVignetteMask(plane, width, height, state.BlurThreads > 0 ? state.BlurThreads : threads);

    const TBitmap& source = direct ? picture : copy24;
    const bool source32 = source.PixelFormat() == TPixelFormat::pf32bit;
    ParallelRows(height, threads, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            ComposeRow(PlaneRow(plane, width, y), source.ScanLine(y), source32,
                       direct ? copy24.ScanLine(y) : nullptr, mask.ScanLine(y), white.ScanLine(y),
                       result.ScanLine(y), work.ScanLine(y), width);
    });
}

void ApplyVignettePlain(const TBitmap& picture, int band, TVignetteShape choice,
                        TVignetteState& state, TBitmap& work) {
    const int width = picture.Width(), height = picture.Height();
    MakeFrameShape(state.Shapes(), width, height, band, choice);

    TBitmap &mask = state.Mask(), &white = state.White(), &result = state.Result(),
            &copy24 = state.Copy24();
    copy24 = picture;
    copy24.SetPixelFormat(TPixelFormat::pf24bit);
    Prepare(result, width, height, TPixelFormat::pf24bit);
    Prepare(white, width, height, TPixelFormat::pf24bit);
    Prepare(mask, width, height, TPixelFormat::pf24bit);
    white.Canvas().Brush = TBrush{clWhite, TBrushStyle::bsSolid};
    white.Canvas().FillRect(Rect(0, 0, width, height));
    mask.Canvas().Brush = TBrush{clBlack, TBrushStyle::bsSolid};
    mask.Canvas().FillRect(Rect(0, 0, width, height));

    PaintVignetteShapes(mask, state.Shapes(), band);
    BlurVignetteMaskPlain(mask);

    for (int y = 0; y < height; ++y) {
        const std::uint8_t* m = mask.ScanLine(y);
        const std::uint8_t* s = copy24.ScanLine(y);
        const std::uint8_t* w = white.ScanLine(y);
        std::uint8_t* r = result.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const unsigned mv = m[3 * x + 2];
            for (const int channel : {2, 1, 0}) {
                const std::size_t i = 3 * static_cast<std::size_t>(x) + channel;
                r[i] = static_cast<std::uint8_t>((mv * s[i] + (255 - mv) * w[i]) / 255);
            }
        }
    }
    work = result;
    work.SetPixelFormat(TPixelFormat::pf32bit);
}

}  // namespace pyrolux

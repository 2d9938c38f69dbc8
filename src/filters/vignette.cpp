#include "filters/vignette.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "filters/parallel_rows.h"
#include "image/canvas.h"

namespace pyrolux {

namespace {

int Clamped(long long v) {
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// Gives the picture the size and format, keeping its raster when it has them already
// (the pixels are then left as they are).
void Prepare(TBitmap& bitmap, int width, int height, TPixelFormat format) {
    if (bitmap.Width() != width || bitmap.Height() != height || bitmap.PixelFormat() != format)
        bitmap = TBitmap(width, height, format);
}

// Step 1: the list with the frame's one shape, made anew.
const TBoundingRectangle& MakeFrameShape(TVectorGraphicsList& list, int width, int height,
                                         int band, TVignetteShape choice) {
    list.Clear();
    list.SelectedIndex = -1;
    std::unique_ptr<TBoundingRectangle> shape;
    if (choice.Rectangular)
        shape = std::make_unique<TRoundRectangleNode>(0, false);
    else
        shape = std::make_unique<TEllipseNode>(0, false);
    shape->Step = 1;
    shape->TopLeft = {band, band};
    shape->BottomRight = {Clamped(static_cast<long long>(width) - band),
                          Clamped(static_cast<long long>(height) - band)};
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

// Blurs the columns [from, to) of the row `cur` in place, `up` being the row above
// (already blurred) and `down` the row below (not yet). Column from - 1 of `cur` holds
// its final value. The sums of the eight neighbours other than the left one need no
// blurred value of this row, so they are added up first, a chunk at a time; the left
// neighbour then chains each pixel to the one before.
void BlurColumns(const std::uint8_t* up, std::uint8_t* cur, const std::uint8_t* down, int from,
                 int to) {
    constexpr int kChunk = 256;
    std::uint16_t sums[kChunk];
    unsigned left = cur[from - 1];
    for (int x0 = from; x0 < to; x0 += kChunk) {
        const int n = std::min(kChunk, to - x0);
        const std::uint8_t* u = up + x0;
        const std::uint8_t* c = cur + x0;
        const std::uint8_t* d = down + x0;
        for (int i = 0; i < n; ++i)
            sums[i] = static_cast<std::uint16_t>(u[i - 1] + u[i] + u[i + 1] + c[i] + c[i + 1] +
                                                 d[i - 1] + d[i] + d[i + 1]);
        for (int i = 0; i < n; ++i) {
            left = (sums[i] + left) / 9;
            cur[x0 + i] = static_cast<std::uint8_t>(left);
        }
    }
}

// How far the blur of a row has come: the columns below this count hold their final
// values. One cache line each, so that neighbouring rows' threads do not share one.
struct alignas(64) RowProgress {
    std::atomic<int> columns{0};
};

void WaitForColumns(const RowProgress& row, int columns) {
    for (int spins = 0; row.columns.load(std::memory_order_acquire) < columns; ++spins) {
        if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace

TVignetteState::TVignetteState()
    : scratch_{&own_[0], &own_[1], &own_[2], &own_[3]} {}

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
        auto [left, right] = rectangular
                                 ? RoundRectRowSpan(r.Left, r.Top, r.Right, r.Bottom, radius, radius, y)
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

void BlurVignetteMask(std::uint8_t* mask, int width, int height, int threads, int block) {
    if (width < 3 || height < 3) return;
    block = std::max(block, 1);
    threads = std::max(1, std::min(threads, height - 2));
    auto blurRow = [&](int y, int from, int to) {
        BlurColumns(PlaneRow(mask, width, y - 1), PlaneRow(mask, width, y),
                    PlaneRow(mask, width, y + 1), from, to);
    };
    if (threads == 1) {
        for (int y = 1; y <= height - 2; ++y) blurRow(y, 1, width - 1);
        return;
    }
    // A wavefront: each thread takes the next row and blurs it a block at a time, each
    // block [from, to) once the row above is final up to column `to` (the right
    // neighbour of the block's last pixel). The row below is then still unblurred
    // from column from - 1 on, since its thread waits in turn for this row.
    const std::unique_ptr<RowProgress[]> progress(new RowProgress[static_cast<std::size_t>(height)]);
    progress[0].columns.store(width, std::memory_order_relaxed);
    std::atomic<int> nextRow{1};
    RunThreads(threads, [&](int) {
        for (int y; (y = nextRow.fetch_add(1, std::memory_order_relaxed)) <= height - 2;) {
            for (int from = 1; from < width - 1;) {
                const int to = std::min(from + block, width - 1);
                const bool last = to == width - 1;
                WaitForColumns(progress[static_cast<std::size_t>(y - 1)], last ? width : to + 1);
                blurRow(y, from, to);
                progress[static_cast<std::size_t>(y)].columns.store(last ? width : to,
                                                                    std::memory_order_release);
                from = to;
            }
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
    const bool direct = &picture != &work && (format == TPixelFormat::pf24bit ||
                                              format == TPixelFormat::pf32bit);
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
    BlurVignetteMask(plane, width, height, threads);

    const TBitmap& source = direct ? picture : copy24;
    const int sourceBytes = source.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    ParallelRows(height, threads, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* m = PlaneRow(plane, width, y);
            const std::uint8_t* s = source.ScanLine(y);
            std::uint8_t* maskRow = mask.ScanLine(y);
            std::uint8_t* resultRow = result.ScanLine(y);
            std::uint8_t* out = work.ScanLine(y);
            std::memset(white.ScanLine(y), 255, rowBytes);
            if (direct) {
                std::uint8_t* c = copy24.ScanLine(y);
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < 3; ++k) c[3 * x + k] = s[sourceBytes * x + k];
            }
            for (int x = 0; x < width; ++x)
                maskRow[3 * x] = maskRow[3 * x + 1] = maskRow[3 * x + 2] = m[x];
            // (m s + (255 - m) 255) div 255 = 255 - m + (m s) div 255, the second term
            // being a multiple of 255.
            for (int x = 0; x < width; ++x) {
                const unsigned mv = m[x];
                for (int k = 0; k < 3; ++k) {
                    const auto v = static_cast<std::uint8_t>(
                        255 - mv + mv * s[sourceBytes * x + k] / 255);
                    resultRow[3 * x + k] = v;
                    out[4 * x + k] = v;
                }
                out[4 * x + 3] = 0;
            }
        }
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

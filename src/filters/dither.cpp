// The conversion makes one pass over the raster, from the bottom row up, and keeps a
// single row of shares instead of a cell for every pixel. Before a row is walked, its
// brightness is gathered into a row of levels; the walk then takes each pixel's value
// (the shares the row below passed up to it, its level and the share of its left
// neighbour), notes its dot, and passes its shares on: to the right in a local, and to
// the next row up in the row of shares, right behind the pixel being read. The dots of
// a row are written into the picture after its walk.
//
// The walk of one row is inherently serial: every pixel waits for the share of its left
// neighbour, one addition and one table load. Pixel x of the next row, though, needs
// only the shares of pixels x - 1 .. x + 1 of this one, so two rows are walked at once,
// the upper one two pixels behind the lower (a wavefront): the processor runs the two
// chains side by side. Both rows use the one row of shares: the lower row reads entry
// x and writes entry x - 1 while the upper reads entry x - 2, which the lower completed
// one step earlier, and writes entry x - 3. Every pixel gets the same arithmetic on the
// same shares as in a walk of one row at a time, so the dots are the same.
//
// The same holds between pairs of rows: the next pair can walk pixel x as soon as this
// one has completed the entries up to x, so on a large picture the pairs are walked on
// several threads at once, each a stretch of pixels behind the pair below.

#include "filters/dither.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "filters/brightness.h"
#include "filters/output_picture.h"
#include "filters/parallel_rows.h"

namespace pyrolux {

namespace {

// The values the walk meets are bounded: if no error so far exceeds 127 in size, the
// four shares reaching a pixel add up to at most 55 + 23 + 39 + 7 = 124 in size (the
// 7/16, 3/16, 5/16 and 1/16 of 127, truncated), so its value v lies in -124..379, and
// its own error (v, or v - 255 from 128 on) again in -127..127. The first pixel's
// error is its brightness or brightness - 255, inside that range too.
constexpr int kLowestValue = -128;
constexpr int kHighestValue = 383;
constexpr std::size_t kValues = kHighestValue - kLowestValue + 1;

// Every quantity of the walk (values, shares, levels) is kept multiplied by 16, the
// size of one table entry below: the value of a pixel is then the byte offset of its
// entry, which saves an instruction on the chain every pixel waits for. The arithmetic
// is exact all the same.
constexpr std::int32_t kScale = 16;

// The three shares a pixel passes to the next row are gathered in one 64-bit word of
// 16-bit lanes: lane 0 for the next-row pixel behind the current one (complete after
// this pixel), lane 1 for the one at the current pixel, lane 2 for the one ahead. Each
// share is added with a bias of kBias, so that no lane ever goes below 0 or above
// 0xFFFF and the lanes never borrow from each other (3 (kBias + 39) 16 < 0x10000);
// after each pixel lane 0 leaves the word and the rest move down one lane. A completed
// entry of the row of shares is therefore the true sum of its three shares plus
// 3 kBias, and the levels carry -3 kBias, so that the value of a pixel comes out right
// without a correction.
constexpr std::int32_t kBias = 64;
constexpr std::int32_t kEntryBias = 3 * kBias * kScale;

// What a pixel of value v leads to: its share for the right neighbour, the three biased
// next-row shares, and its dot, 0xFF for white (v >= 128) and 0 for black. Shares are
// (n e) div 16 of its error e, truncated toward zero.
struct Outcome {
    std::uint64_t spread;
    std::int32_t right;
    std::uint8_t dot;
};
static_assert(sizeof(Outcome) == kScale);

using OutcomeTable = std::array<Outcome, kValues>;

constexpr OutcomeTable MakeOutcomes() {
    OutcomeTable t{};
    for (int v = kLowestValue; v <= kHighestValue; ++v) {
        Outcome& o = t[static_cast<std::size_t>(v - kLowestValue)];
        const bool white = v >= 128;
        const int e = v - (white ? 255 : 0);
        o.right = (7 * e) / 16 * kScale;
        const auto lane = [](int share) {
            const int biased = (share + kBias) * kScale;
            return static_cast<std::uint64_t>(biased);
        };
        o.spread = lane((3 * e) / 16) | lane((5 * e) / 16) << 16 | lane(e / 16) << 32;
        o.dot = white ? 0xFF : 0;
    }
    return t;
}

constexpr OutcomeTable kOutcomes = MakeOutcomes();

// The gathered shares at the start of a row: as if two biased shares had reached lane 0
// and one lane 1 already, so that every entry completes with 3 kBias.
constexpr std::uint64_t kStartSpread = static_cast<std::uint64_t>(2 * kBias * kScale) |
                                       static_cast<std::uint64_t>(kBias * kScale) << 16;

// An entry of the row of shares: a completed sum of three biased, scaled shares, which
// lies in 16 (3 kBias - 69) .. 16 (3 kBias + 69).
using Share = std::uint16_t;

// The address of the outcome of value 0. The levels the walk reads have it added, so
// that the sum of a pixel's shares and level is the address of its outcome.
inline std::uintptr_t OutcomeOrigin() {
    return reinterpret_cast<std::uintptr_t>(kOutcomes.data()) -
           static_cast<std::uintptr_t>(kLowestValue * kScale);
}

// Returns v, computed before it is used. The compiler would otherwise be free to add
// the share from the left first and the two others after it, which lengthens the chain
// every pixel waits for by one addition.
inline std::uintptr_t Settled(std::uintptr_t v) {
#if defined(__GNUC__)
    asm("" : "+r"(v));
#endif
    return v;
}

// Walks pixel x of a row: up[x] holds what the row below passed up to it, `level` its
// brightness (with the origin of the outcomes). up[x - 1] receives the completed entry
// for the next row (up[-1] the share that falls off the left edge). Returns the pixel's
// dot. The chain each pixel waits for is the addition of fromLeft and one load.
inline std::uint8_t Step(Share* up, std::size_t x, std::uintptr_t level, std::uintptr_t& fromLeft,
                         std::uint64_t& spread) {
    // The sum is the table entry's address on purpose: it keeps the chain one add long.
    const Outcome& o = *reinterpret_cast<const Outcome*>(  // NOLINT(performance-no-int-to-ptr)
        Settled(up[x] + level) + fromLeft);
    fromLeft = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(o.right));
    spread += o.spread;
    up[x - 1] = static_cast<Share>(spread);
    spread >>= 16;
    return o.dot;
}

// Ends the walk of a row of the given width: the shares to the right of the last pixel,
// in this row and the next, fall outside the picture, and the last entry of the next
// row, which has two shares, is complete.
inline void Finish(Share* up, std::size_t width, std::uint64_t spread) {
    up[width - 1] = static_cast<Share>((spread & 0xFFFF) + kBias * kScale);
}

// Asks the processor to fetch the cache line at p ahead of its use; the walk waits on
// its chain of shares, so the memory is otherwise idle while it runs.
inline void FetchAhead(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Pixels between two calls of the walk's `ahead`: one cache line of a 32-bit row.
constexpr std::size_t kAheadPixels = 16;

// What a pair of rows has handed on to the next pair: the entries of the row of shares
// below this index are complete. Each on a cache line of its own, so that the thread
// that waits on one does not slow the thread that writes the next.
struct alignas(64) PairProgress {
    std::atomic<std::size_t> complete{0};
};

// Pixels between two reports of a pair's progress, and between two looks at the pair
// below: coarse enough that the cache line moves between the cores rarely, fine enough
// that the next pair starts soon after this one.
constexpr std::size_t kReportPixels = 256;

// Waits until the pair below has completed `entries` entries of the row of shares.
// The pair below runs on another thread that has already started it, so the wait is
// short: it spins at first and then gives the core away.
void WaitFor(const PairProgress& below, std::size_t entries) {
    for (int spins = 0; below.complete.load(std::memory_order_acquire) < entries; ++spins) {
        if (spins < 256) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}

// The buffers of one thread's walk of a pair of rows.
struct PairBuffers {
    explicit PairBuffers(std::size_t width)
        : low(width),
          high(width),
          pairLevels(2 * width + 4),
          pairDots(2 * width + 4),
          rowDots(width) {}
    std::vector<std::int32_t> low, high;
    // The walks of the two rows take turns, pixel x of the lower row and x - 2 of the
    // upper, so their levels and dots are kept interleaved in that order: pair[2 x]
    // for the lower row, pair[2 x + 1] for pixel x - 2 of the upper.
    std::vector<std::uintptr_t> pairLevels;
    std::vector<std::uint8_t> pairDots;
    std::vector<std::uint8_t> rowDots;
};

// The walk itself, for any source of brightness and any sink of dots: levels(k, row)
// fills row[x] with the dot brightness of pixel x of memory row k, dots(k, row) takes
// the dots of that row (0xFF for white, 0 for black). While rows k and k + 1 are
// walked, ahead(k, x) is called every kAheadPixels pixels, so that the memory that
// levels and dots will touch next can be fetched beforehand. The three are called from
// several threads at once, for different rows.
//
// The pairs of rows are handed out in order to up to `threads` threads, and all share
// the one row of shares: a pair walks a stretch of pixels only once the pair below has
// completed the entries that stretch reads, so every entry is written and read in the
// order of a walk on one thread, and the dots are the same. A pair waits only on a
// pair that a running thread took before it, so the walk always ends.
template <typename Levels, typename Dots, typename Ahead>
void DiffuseRows(std::size_t width, int height, int threads, Levels levels, Dots dots,
                 Ahead ahead) {
    // shares[1 + x] belongs to pixel x; shares[0] takes the up-left share of pixel 0,
    // which falls outside the picture and is never read. No share has reached the
    // first row.
    std::vector<Share> shares(width + 1, kEntryBias);
    Share* const up = shares.data() + 1;
    const int pairs = height / 2;
    const int tasks = pairs + height % 2;  // the last row of an odd height alone
    std::vector<PairProgress> progress(static_cast<std::size_t>(pairs));
    const std::uintptr_t origin = OutcomeOrigin() - kEntryBias;
    auto scaled = [&](std::int32_t level) {
        return origin + static_cast<std::uintptr_t>(level * kScale);
    };

    auto walkPair = [&](PairBuffers& b, int m) {
        const int k = 2 * m;
        const PairProgress* below = m > 0 ? &progress[static_cast<std::size_t>(m - 1)] : nullptr;
        PairProgress& mine = progress[static_cast<std::size_t>(m)];
        const auto ready = [&](std::size_t entries) {
            if (below) WaitFor(*below, entries);
        };
        levels(k, b.low.data());
        levels(k + 1, b.high.data());
        for (std::size_t x = 0; x < width; ++x) {
            b.pairLevels[2 * x] = scaled(b.low[x]);
            b.pairLevels[2 * x + 5] = scaled(b.high[x]);
        }
        const std::uintptr_t* lv = b.pairLevels.data();
        std::uint8_t* dv = b.pairDots.data();
        std::uintptr_t lowRight = 0, highRight = 0;
        std::uint64_t lowSpread = kStartSpread, highSpread = kStartSpread;
        // The upper row starts when the lower has completed entry 0, after its pixel 1.
        ready(std::min<std::size_t>(width, 2));
        dv[0] = Step(up, 0, lv[0], lowRight, lowSpread);
        if (width > 1) dv[2] = Step(up, 1, lv[2], lowRight, lowSpread);
        for (std::size_t x = 2; x < width;) {
            // The lower row reads entries x .. stretch - 1; the upper one, two pixels
            // behind, completes the entries below stretch - 3 for the next pair.
            const std::size_t stretch = std::min(width, x + kReportPixels);
            ready(stretch);
            while (x < stretch) {
                ahead(k, x);
                // The entries ahead, which the pair below wrote on another core.
                FetchAhead(up + x + 4 * kAheadPixels);
                for (const std::size_t end = std::min(stretch, x + kAheadPixels); x < end; ++x) {
                    dv[2 * x] = Step(up, x, lv[2 * x], lowRight, lowSpread);
                    dv[2 * x + 1] = Step(up - 2, x, lv[2 * x + 1], highRight, highSpread);
                }
            }
            mine.complete.store(stretch - 3, std::memory_order_release);
        }
        Finish(up, width, lowSpread);
        for (std::size_t x = width > 1 ? width : 2; x < width + 2; ++x)
            dv[2 * x + 1] = Step(up - 2, x, lv[2 * x + 1], highRight, highSpread);
        Finish(up, width, highSpread);
        mine.complete.store(width, std::memory_order_release);
        for (std::size_t x = 0; x < width; ++x) b.rowDots[x] = dv[2 * x];
        dots(k, b.rowDots.data());
        for (std::size_t x = 0; x < width; ++x) b.rowDots[x] = dv[2 * x + 5];
        dots(k + 1, b.rowDots.data());
    };

    auto walkLastRow = [&](PairBuffers& b) {
        const int k = height - 1;
        if (pairs > 0) WaitFor(progress[static_cast<std::size_t>(pairs - 1)], width);
        levels(k, b.low.data());
        std::uintptr_t right = 0;
        std::uint64_t spread = kStartSpread;
        for (std::size_t x = 0; x < width; ++x)
            b.rowDots[x] = Step(up, x, scaled(b.low[x]), right, spread);
        Finish(up, width, spread);
        dots(k, b.rowDots.data());
    };

    // The buffers are made before any thread starts, so that a shortage of memory is
    // met here and not by a thread that holds a pair the next one waits for.
    threads = std::max(1, std::min(threads, tasks));
    std::vector<PairBuffers> buffers;
    buffers.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) buffers.emplace_back(width);
    std::atomic<int> next{0};
    RunThreads(threads, [&](int index) {
        PairBuffers& b = buffers[static_cast<std::size_t>(index)];
        for (int task; (task = next.fetch_add(1, std::memory_order_relaxed)) < tasks;) {
            if (task < pairs) walkPair(b, task);
            else walkLastRow(b);
        }
    });
}

// The threads of one walk, for a picture large enough that starting them pays: two,
// where the machine has two cores or more. More walk faster only while every thread
// keeps its core: one that the system sets aside for a moment holds up every pair
// above its own, and on a busy machine three or four threads were no faster on
// average than two, and at times slower than one.
constexpr int kMaxWalkThreads = 2;

int WalkThreads(std::size_t width, int height, int requested) {
    if (requested > 0) return requested;
    return PassThreads(static_cast<std::int64_t>(width) * height, 0, kMaxWalkThreads);
}

}  // namespace

void DitherToDots(const TBitmap& picture, TBitmap& work) {
    DitherToDotsOnThreads(picture, work, 0);
}

void DitherToDotsOnThreads(const TBitmap& picture, TBitmap& work, int threads) {
    const std::uint8_t* in = PrepareOutput32(picture, work);
    if (work.Empty()) return;
    const std::size_t width = static_cast<std::size_t>(work.Width());
    const std::size_t rowBytes = 4 * width;
    std::uint8_t* out = work.Bits();  // memory row 0 is the bottom picture row
    const int height = work.Height();
    DiffuseRows(
        width, height, WalkThreads(width, height, threads),
        [&](int k, std::int32_t* levels) {
            const std::uint8_t* p = in + static_cast<std::size_t>(k) * rowBytes;
            for (std::size_t x = 0; x < width; ++x, p += 4)
                levels[x] = DotBrightness(p[2], p[1], p[0]);
        },
        [&](int k, const std::uint8_t* dots) {
            // Blue, green and red get the dot; the fourth byte keeps the picture's.
            const std::uint8_t* from = in + static_cast<std::size_t>(k) * rowBytes;
            std::uint8_t* to = out + static_cast<std::size_t>(k) * rowBytes;
            for (std::size_t x = 0; x < width; ++x) {
                std::uint32_t word;
                std::memcpy(&word, from + 4 * x, 4);
                word = (word & 0xFF000000u) | (dots[x] * 0x010101u);
                std::memcpy(to + 4 * x, &word, 4);
            }
        },
        [&](int k, std::size_t x) {
            // The next two rows' pixels, and this two rows' dots.
            const std::size_t at = static_cast<std::size_t>(k) * rowBytes + 4 * x;
            if (k + 3 < height) {
                FetchAhead(in + at + 2 * rowBytes);
                FetchAhead(in + at + 3 * rowBytes);
            }
            if (out != in) {
                FetchAhead(out + at);
                FetchAhead(out + at + rowBytes);
            }
        });
}

void DitherLevels(const std::uint8_t* levels, TBitmap& work) {
    DitherLevelsOnThreads(levels, work, 0);
}

void DitherLevelsOnThreads(const std::uint8_t* levels, TBitmap& work, int threads) {
    if (work.PixelFormat() != TPixelFormat::pf32bit || work.Empty()) return;
    const std::size_t width = static_cast<std::size_t>(work.Width());
    std::uint8_t* out = work.Bits();
    const int height = work.Height();
    DiffuseRows(
        width, height, WalkThreads(width, height, threads),
        [&](int k, std::int32_t* row) {
            const std::uint8_t* from = levels + static_cast<std::size_t>(k) * width;
            for (std::size_t x = 0; x < width; ++x) row[x] = from[x];
        },
        [&](int k, const std::uint8_t* dots) {
            std::uint8_t* to = out + static_cast<std::size_t>(k) * width * 4;
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint32_t word = dots[x] * 0x010101u;
                std::memcpy(to + 4 * x, &word, 4);
            }
        },
        [&](int k, std::size_t x) {
            if (k + 3 < height) {
                FetchAhead(levels + static_cast<std::size_t>(k + 2) * width + x);
                FetchAhead(levels + static_cast<std::size_t>(k + 3) * width + x);
            }
            FetchAhead(out + (static_cast<std::size_t>(k) * width + x) * 4);
            FetchAhead(out + (static_cast<std::size_t>(k + 1) * width + x) * 4);
        });
}

}  // namespace pyrolux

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

#include "filters/dither.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/brightness.h"
#include "filters/output_picture.h"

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

// The walk itself, for any source of brightness and any sink of dots: levels(k, row)
// fills row[x] with the dot brightness of pixel x of memory row k, dots(k, row) takes
// the dots of that row (0xFF for white, 0 for black). Rows are visited from k = 0.
// While rows k and k + 1 are walked, ahead(k, x) is called every kAheadPixels pixels,
// so that the memory that levels and dots will touch next can be fetched beforehand.
template <typename Levels, typename Dots, typename Ahead>
void DiffuseRows(std::size_t width, int height, Levels levels, Dots dots, Ahead ahead) {
    // shares[1 + x] belongs to pixel x; shares[0] takes the up-left share of pixel 0,
    // which falls outside the picture and is never read. No share has reached the
    // first row.
    std::vector<Share> shares(width + 1, kEntryBias);
    Share* const up = shares.data() + 1;
    std::vector<std::int32_t> low(width), high(width);
    // The walks of the two rows take turns, pixel x of the lower row and x - 2 of the
    // upper, so their levels and dots are kept interleaved in that order: pair[2 x]
    // for the lower row, pair[2 x + 1] for pixel x - 2 of the upper.
    std::vector<std::uintptr_t> pairLevels(2 * width + 4);
    std::vector<std::uint8_t> pairDots(2 * width + 4);
    std::vector<std::uint8_t> rowDots(width);
    const std::uintptr_t origin = OutcomeOrigin() - kEntryBias;
    auto scaled = [&](std::int32_t level) {
        return origin + static_cast<std::uintptr_t>(level * kScale);
    };
    int k = 0;
    for (; k + 1 < height; k += 2) {
        levels(k, low.data());
        levels(k + 1, high.data());
        for (std::size_t x = 0; x < width; ++x) {
            pairLevels[2 * x] = scaled(low[x]);
            pairLevels[2 * x + 5] = scaled(high[x]);
        }
        const std::uintptr_t* lv = pairLevels.data();
        std::uint8_t* dv = pairDots.data();
        std::uintptr_t lowRight = 0, highRight = 0;
        std::uint64_t lowSpread = kStartSpread, highSpread = kStartSpread;
        // The upper row starts when the lower has completed entry 0, after its pixel 1.
        dv[0] = Step(up, 0, lv[0], lowRight, lowSpread);
        if (width > 1) dv[2] = Step(up, 1, lv[2], lowRight, lowSpread);
        for (std::size_t x = 2; x < width;) {
            ahead(k, x);
            for (const std::size_t end = std::min(width, x + kAheadPixels); x < end; ++x) {
                dv[2 * x] = Step(up, x, lv[2 * x], lowRight, lowSpread);
                dv[2 * x + 1] = Step(up - 2, x, lv[2 * x + 1], highRight, highSpread);
            }
        }
        Finish(up, width, lowSpread);
        for (std::size_t x = width > 1 ? width : 2; x < width + 2; ++x)
            dv[2 * x + 1] = Step(up - 2, x, lv[2 * x + 1], highRight, highSpread);
        Finish(up, width, highSpread);
        for (std::size_t x = 0; x < width; ++x) rowDots[x] = dv[2 * x];
        dots(k, rowDots.data());
        for (std::size_t x = 0; x < width; ++x) rowDots[x] = dv[2 * x + 5];
        dots(k + 1, rowDots.data());
    }
    if (k < height) {
        levels(k, low.data());
        std::uintptr_t right = 0;
        std::uint64_t spread = kStartSpread;
        for (std::size_t x = 0; x < width; ++x)
            rowDots[x] = Step(up, x, scaled(low[x]), right, spread);
        Finish(up, width, spread);
        dots(k, rowDots.data());
    }
}

}  // namespace

void DitherToDots(const TBitmap& picture, TBitmap& work) {
    const std::uint8_t* in = PrepareOutput32(picture, work);
    if (work.Empty()) return;
    const std::size_t width = static_cast<std::size_t>(work.Width());
    const std::size_t rowBytes = 4 * width;
    std::uint8_t* out = work.Bits();  // memory row 0 is the bottom picture row
    const int height = work.Height();
    DiffuseRows(
        width, height,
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
    if (work.PixelFormat() != TPixelFormat::pf32bit || work.Empty()) return;
    const std::size_t width = static_cast<std::size_t>(work.Width());
    std::uint8_t* out = work.Bits();
    const int height = work.Height();
    DiffuseRows(
        width, height,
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

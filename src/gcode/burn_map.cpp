/*
 * Sums burn energy into sparse square tiles of grid cells and turns the sums into a grey picture.
 * Points and line pieces first fix the grid's origin, then are mapped to integer cells, whose
 * energy is added while the count and extent of burnt cells are kept up to date. The picture step
 * reads those tiles and that extent, so its size follows from what was burnt before it is called.
 */
#include "gcode/burn_map.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/error.h"
#include "core/numbers.h"

namespace pyrolux {
namespace {

// The share of burnt cells whose energy is at or below the picture's black level: the
// few strongest (a contour cut's passes, strokes that overlap) do not grey out the rest.
constexpr double kBlackQuantile = 0.98;

// Packs both tile indices into one key, each as its low 32 bits, so tx = -1 gives an upper half of
// 0xffffffff. Picture gets the sign back by casting each half to int32.
std::uint64_t TileKey(std::int64_t tx, std::int64_t ty) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(tx)) << 32) |
           static_cast<std::uint32_t>(ty);
}

[[noreturn]] void TooLarge(double dot) {
    throw Error("the burnt area is more than " + std::to_string(BurnMap::kMaxSide) +
                " dots wide or high at a dot size of " + FloatToStr(dot) +
                " mm: give a larger dot size");
}

}  // namespace

BurnMap::BurnMap(double dotSize) : dot_(dotSize) {}
BurnMap::~BurnMap() = default;

// Only the first call has an effect: moving the origin later would shift the cells already burnt.
void BurnMap::Anchor(double x, double y) {
    if (anchored_) return;
    anchored_ = true;
    ax_ = x;
    ay_ = y;
}

std::int64_t BurnMap::Cell(double v, double anchor) const {
    // With a dot of 0.1, an offset of 0.25 gives floor(2.5 + 0.25) = cell 2, and an offset of
    // -0.05 gives floor(-0.25) = cell -1.
    const double u = std::floor((v - anchor) / dot_ + 0.25);
    // The negated test also refuses NaN, and it must precede the cast, which is undefined for
    // values that do not fit.
    if (!(std::fabs(u) <= static_cast<double>(2 * kMaxSide))) TooLarge(dot_);
    return static_cast<std::int64_t>(u);
}

std::int64_t BurnMap::Pieces(double x0, double y0, double x1, double y1) const {
    const double n = std::round(std::hypot(x1 - x0, y1 - y0) / dot_);
    if (!(n <= static_cast<double>(4 * kMaxSide))) TooLarge(dot_);
    // At least one piece, so a line shorter than half a dot, or of no length, still burns a cell.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(n));
}

void BurnMap::Point(double x, double y, double energy) {
    // Tested before anchoring, so a point without energy does not fix the grid.
    if (!(energy > 0)) return;
    Anchor(x, y);
    Add(Cell(x, ax_), Cell(y, ay_), energy);
}

float* BurnMap::Tile(std::int64_t tx, std::int64_t ty, bool make) const {
    const std::uint64_t key = TileKey(tx, ty);
    if (key == lastKey_) return lastTile_;
    auto found = tiles_.find(key);
    if (found == tiles_.end()) {
        if (!make) return nullptr;
        auto tile = std::make_unique<float[]>(kTileSide * kTileSide);  // zeroed
        found = tiles_.emplace(key, std::move(tile)).first;
    }
    lastKey_ = key;
    lastTile_ = found->second.get();
    return lastTile_;
}

void BurnMap::Add(std::int64_t cx, std::int64_t cy, double energy) {
    float* tile = Tile(cx >> kTileShift, cy >> kTileShift, true);
    // Shift and mask also suit negative cells: -1 lies in tile -1 at offset 63, and 70 in tile 1
    // at offset 6.
    float& cell = tile[((cy & (kTileSide - 1)) << kTileShift) | (cx & (kTileSide - 1))];
    // Zero marks a cell not burnt yet, so count and extent change only on its first burn.
    if (cell == 0) {
        if (burnt_ == 0) {
            minX_ = maxX_ = cx;
            minY_ = maxY_ = cy;
        } else {
            minX_ = std::min(minX_, cx);
            maxX_ = std::max(maxX_, cx);
            minY_ = std::min(minY_, cy);
            maxY_ = std::max(maxY_, cy);
            if (maxX_ - minX_ >= kMaxSide || maxY_ - minY_ >= kMaxSide) TooLarge(dot_);
        }
        ++burnt_;
    }
    // Never back to 0 through rounding: a burnt cell stays burnt.
    cell = std::max(cell + static_cast<float>(energy), std::numeric_limits<float>::denorm_min());
}

BurnPicture BurnMap::Picture() const {
    BurnPicture picture;
    if (burnt_ == 0) return picture;
    picture.width = static_cast<int>(maxX_ - minX_ + 1);
    picture.height = static_cast<int>(maxY_ - minY_ + 1);
    picture.left = Left();
    picture.bottom = Bottom();

    std::vector<float> energies;
    energies.reserve(static_cast<std::size_t>(burnt_));
    for (const auto& [key, tile] : tiles_)
        for (std::int64_t i = 0; i < kTileSide * kTileSide; ++i)
            if (tile[i] > 0) energies.push_back(tile[i]);
    // With 101 burnt cells the index is 98, leaving two places above the black level; a single
    // cell is its own black level.
    const auto at =
        energies.begin() + std::lround(static_cast<double>(energies.size() - 1) * kBlackQuantile);
    std::nth_element(energies.begin(), at, energies.end());
    const double black = *at;
    energies = {};

    picture.grey.assign(
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 255);
    for (const auto& [key, tile] : tiles_) {
        const std::int64_t tx = static_cast<std::int32_t>(key >> 32);
        const std::int64_t ty = static_cast<std::int32_t>(key & 0xffffffffu);
        for (std::int64_t j = 0; j < kTileSide; ++j) {
            const std::int64_t cy = (ty << kTileShift) + j;
            for (std::int64_t i = 0; i < kTileSide; ++i) {
                const float e = tile[(j << kTileShift) | i];
                if (!(e > 0)) continue;
                const std::int64_t cx = (tx << kTileShift) + i;
                const double strength = std::min(1.0, static_cast<double>(e) / black);
                const std::size_t row = static_cast<std::size_t>(maxY_ - cy);
                const std::size_t column = static_cast<std::size_t>(cx - minX_);
                // Burnt cells stop at 254, which keeps the faintest apart from the untouched 255;
                // half strength gives 127.
                picture.grey[row * static_cast<std::size_t>(picture.width) + column] =
                    static_cast<std::uint8_t>(std::lround(254 * (1 - strength)));
            }
        }
    }
    return picture;
}

}  // namespace pyrolux

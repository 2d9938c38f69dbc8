#pragma once
// What the tool burns into the material, on a grid of dots.
//
// The grid's pitch is the dot size; it is laid through the first point burnt, so that a
// program whose dots sit on a lattice of that pitch gets one cell a dot. A cell holds
// the energy it received (power or depth, times seconds). A point burns the cell it
// falls in; a move burns the cells under the middles of its dot-long pieces, so a stroke
// from one dot to the next burns the one cell it crosses. A cell's extent reaches a
// quarter dot below its lattice point and three quarters above it, which keeps a
// point and a stroke's middle clear of the cell edges whatever the coordinates'
// rounding in the file.
//
// Cells live in tiles that are made as the burning reaches them, so the map needs no
// extent in advance and the whole program is read once.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace pyrolux {

// The burnt picture: one pixel a dot, rows from the top (the highest Y) down.
struct BurnPicture {
    int width = 0;
    int height = 0;
    // Grey levels: 255 where nothing is burnt, 254 down to 0 with the energy; a cell
    // whose energy reaches the reference level (nearly the strongest) is black.
    std::vector<std::uint8_t> grey;
    // The machine position of the bottom-left dot, in millimetres.
    double left = 0;
    double bottom = 0;
};

class BurnMap {
public:
    // The dot size in millimetres (above 0). A map whose burnt cells span more than
    // kMaxSide dots in either direction is refused: no preview picture is that big.
    explicit BurnMap(double dotSize);
    ~BurnMap();

    static constexpr std::int64_t kMaxSide = 40000;

    // Burns the cell of the point (x, y) with the energy (above 0).
    void Point(double x, double y, double energy);

    // Burns along the straight line from (x0, y0) to (x1, y1): the line is cut into
    // dot-long pieces, and piece k gets energyOf(k, n) at the cell under its middle.
    template <typename EnergyOf>
    void Line(double x0, double y0, double x1, double y1, EnergyOf energyOf) {
        Anchor(x0, y0);
        const std::int64_t n = Pieces(x0, y0, x1, y1);
        for (std::int64_t k = 0; k < n; ++k) {
            const double energy = energyOf(k, n);
            if (!(energy > 0)) continue;
            const double t = (static_cast<double>(k) + 0.5) / static_cast<double>(n);
            Add(Cell(x0 + (x1 - x0) * t, ax_), Cell(y0 + (y1 - y0) * t, ay_), energy);
        }
    }

    double DotSize() const { return dot_; }
    // The number of cells burnt.
    std::int64_t Burnt() const { return burnt_; }
    bool Empty() const { return burnt_ == 0; }
    // The extent of the burnt cells, in millimetres (their lattice points); only when
    // something is burnt.
    double Left() const { return ax_ + static_cast<double>(minX_) * dot_; }
    double Right() const { return ax_ + static_cast<double>(maxX_) * dot_; }
    double Bottom() const { return ay_ + static_cast<double>(minY_) * dot_; }
    double Top() const { return ay_ + static_cast<double>(maxY_) * dot_; }

    // The picture of the burnt extent.
    BurnPicture Picture() const;

private:
    static constexpr int kTileShift = 6;  // 64 x 64 cells a tile
    static constexpr std::int64_t kTileSide = std::int64_t{1} << kTileShift;

    void Anchor(double x, double y);
    std::int64_t Cell(double v, double anchor) const;
    std::int64_t Pieces(double x0, double y0, double x1, double y1) const;
    void Add(std::int64_t cx, std::int64_t cy, double energy);
    float* Tile(std::int64_t tx, std::int64_t ty, bool make) const;

    double dot_;
    bool anchored_ = false;
    double ax_ = 0, ay_ = 0;  // the lattice point of cell (0, 0)
    std::int64_t burnt_ = 0;
    std::int64_t minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    mutable std::unordered_map<std::uint64_t, std::unique_ptr<float[]>> tiles_;
    mutable std::uint64_t lastKey_ = ~std::uint64_t{0};
    mutable float* lastTile_ = nullptr;
};

}  // namespace pyrolux

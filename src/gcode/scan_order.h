#pragma once
// The order in which the generator visits the pixels and the coordinates it gives them.
//
// Picture rows are numbered from 0 at the top, columns from 0 at the left; k counts the
// rows visited before the current one. X grows to the right and Y upwards. The rows
// start at the zero point's edge and alternate their direction (serpentine), the first
// one running away from the zero point's side:
//
//   zero point     first row   first direction   x of column c      y of row count k
//   centre         bottom      left to right     c*d - W/2          k*d - H/2
//   bottom-left    bottom      left to right     c*d                k*d
//   top-left       top         left to right     c*d                -k*d
//   bottom-right   bottom      right to left     -(w-1-c)*d         k*d
//   top-right      top         right to left     -(w-1-c)*d         -k*d
//
// In the corner formulas the whole number is negated before it is multiplied, so the
// pixel in the zero point's corner lies at +0, never at -0.
//
// Nichrome mode ignores the zero point: rows from the bottom upwards, each from right to
// left, x = c*d and y = k*d, and a lead-in before each row at x = (w+1)*d.

#include "gcode/job.h"

namespace pyrolux {

// The picture's size in pixels and millimetres.
struct PictureGeometry {
    int w = 0;
    int h = 0;
    double d = 0;  // millimetres per dot
    double W = 0;  // w*d
    double H = 0;  // h*d

    PictureGeometry() = default;
    PictureGeometry(int width, int height, double dot)
        : w(width), h(height), d(dot), W(width * dot), H(height * dot) {}
};

struct ScanOrder {
    bool bottomFirst = true;       // the first row is the bottom one and rows run upwards
    bool firstLeftToRight = true;  // the direction of the first row
    bool serpentine = true;        // the direction alternates from row to row
};

constexpr ScanOrder ScanOrderFor(ZeroPoint zero) {
    switch (zero) {
        case ZeroPoint::Centre:
        case ZeroPoint::BottomLeft: return {true, true, true};
        case ZeroPoint::TopLeft: return {false, true, true};
        case ZeroPoint::BottomRight: return {true, false, true};
        case ZeroPoint::TopRight: return {false, false, true};
    }
    return {};
}

constexpr ScanOrder NichromeScanOrder() { return {true, false, false}; }

// The picture row visited with row count k.
constexpr int PictureRow(const ScanOrder& order, int k, int h) {
    return order.bottomFirst ? h - 1 - k : k;
}

constexpr bool RowRunsLeftToRight(const ScanOrder& order, int k) {
    return order.serpentine && k % 2 == 1 ? !order.firstLeftToRight : order.firstLeftToRight;
}

inline double ColumnX(ZeroPoint zero, const PictureGeometry& g, int c) {
    switch (zero) {
        case ZeroPoint::Centre: return c * g.d - g.W / 2;
        case ZeroPoint::BottomLeft:
        case ZeroPoint::TopLeft: return c * g.d;
        case ZeroPoint::BottomRight:
        case ZeroPoint::TopRight: return -(g.w - 1 - c) * g.d;
    }
    return 0;
}

inline double RowY(ZeroPoint zero, const PictureGeometry& g, int k) {
    switch (zero) {
        case ZeroPoint::Centre: return k * g.d - g.H / 2;
        case ZeroPoint::BottomLeft:
        case ZeroPoint::BottomRight: return k * g.d;
        case ZeroPoint::TopLeft:
        case ZeroPoint::TopRight: return -k * g.d;
    }
    return 0;
}

inline double NichromeX(const PictureGeometry& g, int c) { return c * g.d; }
inline double NichromeY(const PictureGeometry& g, int k) { return k * g.d; }
inline double NichromeLeadInX(const PictureGeometry& g) { return (g.w + 1) * g.d; }

// The value of the nichrome lead-in call.
inline constexpr int kNichromeLeadInValue = 65535;

}  // namespace pyrolux

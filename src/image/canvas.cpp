// TCanvas: single pixels, fills, lines and shapes (copies and text live in
// canvas_copy.cpp and canvas_text.cpp).
#include "image/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/error.h"
#include "image/pixel_rows.h"

namespace pyrolux {

namespace {

// Products of two coordinate differences need more than 64 bits.
__extension__ typedef __int128 Int128;

// The dash patterns of a one-pixel pen: pixels on, then pixels off.
struct DashPattern {
    int on;
    int period;
};
constexpr DashPattern kDash{18, 24};
constexpr DashPattern kDot{3, 6};

// The left inset of row r (0 <= r < h) of the ellipse filling a w x h box: the row's
// pixels are inset .. w - inset - 1. A pixel belongs to the ellipse when its centre
// lies inside or on the ellipse whose axes are the box's sides. With u = 2 x + 1 - w
// and v = 2 r + 1 - h (twice the centre's offset from the box centre) that is
// u^2 h^2 + v^2 w^2 <= w^2 h^2; u has the parity of w + 1, so the widest row is the
// largest such |u| with that parity. A row without pixels (only possible for an even
// w) gets the inset w / 2, an empty span.
int EllipseInset(long long w, long long h, long long r) {
    const long double wl = static_cast<long double>(w), hl = static_cast<long double>(h);
    const long double v = static_cast<long double>(2 * r + 1 - h);
    const long double d = wl * wl * (hl * hl - v * v);
    const long long parity = (w % 2 == 0) ? 1 : 0;
    auto fits = [&](long long u) {
        const long double ul = static_cast<long double>(u);
        return ul * ul * hl * hl <= d;
    };
    long long u = d <= 0 ? -1 : static_cast<long long>(std::floor(std::sqrt(d) / hl));
    if (u >= 0 && (u - parity) % 2 != 0) --u;
    while (fits(u + 2)) u += 2;
    while (u >= 0 && !fits(u)) u -= 2;
    if (u < 0) u = parity - 2;  // -1 for even w (empty row), -2 cannot occur for odd w
    return static_cast<int>((w - 1 - u) / 2);
}

void Order(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

}  // namespace

int TCanvas::DrawingBytes() const {
    switch (bitmap_.PixelFormat()) {
        case TPixelFormat::pf24bit: return 3;
        case TPixelFormat::pf32bit: return 4;
        default: throw Error("Drawing needs a 24- or 32-bit picture");
    }
}

void TCanvas::FillSpan(int y, int x1, int x2, TColor color) {
    if (y < 0 || y >= bitmap_.Height()) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, bitmap_.Width());
    if (x1 >= x2) return;
    const std::uint8_t b = BlueOf(color), g = GreenOf(color), r = RedOf(color);
    std::uint8_t* p = bitmap_.ScanLine(y);
    if (bitmap_.PixelFormat() == TPixelFormat::pf32bit) {
        const std::uint32_t word =
            std::uint32_t{b} | (std::uint32_t{g} << 8) | (std::uint32_t{r} << 16);
        for (int x = x1; x < x2; ++x) std::memcpy(p + 4 * static_cast<std::size_t>(x), &word, 4);
    } else {
        for (int x = x1; x < x2; ++x) {
            std::uint8_t* q = p + 3 * static_cast<std::size_t>(x);
            q[0] = b;
            q[1] = g;
            q[2] = r;
        }
    }
}

void TCanvas::Plot(int x, int y, TColor color) {
    if (x < 0 || x >= bitmap_.Width() || y < 0 || y >= bitmap_.Height()) return;
    FillSpan(y, x, x + 1, color);
}

TColor TCanvas::GetPixel(int x, int y) const {
    if (x < 0 || x >= bitmap_.Width() || y < 0 || y >= bitmap_.Height()) return 0xFFFFFFFFu;
    const TPixelFormat format = bitmap_.PixelFormat();
    if (format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit) {
        const std::uint8_t* p = bitmap_.ScanLine(y) + static_cast<std::size_t>(x) *
                                                          (format == TPixelFormat::pf32bit ? 4 : 3);
        return RGBColor(p[2], p[1], p[0]);
    }
    std::uint8_t bgr[3];
    TRowCodec(bitmap_).Decode(bitmap_.ScanLine(y), x, 1, bgr, 3);
    return RGBColor(bgr[2], bgr[1], bgr[0]);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (x < 0 || x >= bitmap_.Width() || y < 0 || y >= bitmap_.Height()) return;
    const TPixelFormat format = bitmap_.PixelFormat();
    if (format == TPixelFormat::pf24bit || format == TPixelFormat::pf32bit) {
        FillSpan(y, x, x + 1, color);
        return;
    }
    const std::uint8_t bgr[3] = {BlueOf(color), GreenOf(color), RedOf(color)};
    TRowCodec(bitmap_).Encode(bgr, x, 1, bitmap_.ScanLine(y));
}

void TCanvas::FillRect(const TRect& rect) {
    DrawingBytes();
    if (Brush.Style == TBrushStyle::bsClear) return;
    const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, bitmap_.Height());
    for (int y = top; y < bottom; ++y) FillSpan(y, rect.Left, rect.Right, Brush.Color);
}

// The pixels of the line are, for step i = 0 .. n - 1 along the longer axis, the
// pixel at i on that axis and at i * (shorter length) / n, rounded with halves
// towards the start point, on the other (the midpoint rule of Bresenham's line). The steps that can
// reach the picture are worked out first, so a line far outside costs nothing; the dash pattern
// still counts every step.
void TCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    const long long n = std::max(std::llabs(dx), std::llabs(dy));
    const int phase = dashPhase_;
    dashPhase_ = static_cast<int>((phase + n) % (kDash.period * kDot.period));
    if (n == 0 || Pen.Style == TPenStyle::psClear) return;

    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long major0 = xMajor ? x1 : y1, minor0 = xMajor ? y1 : x1;
    const long long majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long minorLength = xMajor ? dy : dx;  // signed
    auto minorAt = [&](long long i) {
        // round(i * minorLength / n), halves towards the start
        const Int128 num = Int128{2} * i * std::llabs(minorLength) + n - 1;
        const auto off = static_cast<long long>(num / (Int128{2} * n));
        return minor0 + (minorLength < 0 ? -off : off);
    };

    const int width = std::max(1, Pen.Width);
    const int reach = width;  // a wide pen's square reaches this far from the line
    const long long majorLimit = xMajor ? bitmap_.Width() : bitmap_.Height();
    const long long minorLimit = xMajor ? bitmap_.Height() : bitmap_.Width();
    // Steps whose major coordinate lies in -reach .. limit + reach.
    auto stepOfMajor = [&](long long m) { return (m - major0) * majorStep; };
    long long lo = std::max(0LL, std::min(stepOfMajor(-reach), stepOfMajor(majorLimit + reach)));
    long long hi = std::min(n - 1, std::max(stepOfMajor(-reach), stepOfMajor(majorLimit + reach)));
    // The minor coordinate moves monotonically: narrow the steps by bisection.
    auto minorInside = [&](long long i) {
        const long long m = minorAt(i);
        return m >= -reach && m < minorLimit + reach;
    };
    auto minorBelow = [&](long long i) {  // before the picture in the direction of travel
        const long long m = minorAt(i);
        return minorLength >= 0 ? m < -reach : m >= minorLimit + reach;
    };
    auto minorAbove = [&](long long i) {
        const long long m = minorAt(i);
        return minorLength >= 0 ? m >= minorLimit + reach : m < -reach;
    };
    if (lo <= hi) {
        long long a = lo, b = hi + 1;  // first step not below
        while (a < b) {
            const long long mid = a + (b - a) / 2;
            if (minorBelow(mid)) a = mid + 1;
            else b = mid;
        }
        lo = a;
        a = lo, b = hi + 1;  // first step above
        while (a < b) {
            const long long mid = a + (b - a) / 2;
            if (minorAbove(mid)) b = mid;
            else a = mid + 1;
        }
        hi = a - 1;
    }

    const bool styled =
        width == 1 && (Pen.Style == TPenStyle::psDash || Pen.Style == TPenStyle::psDot);
    const DashPattern pattern = Pen.Style == TPenStyle::psDot ? kDot : kDash;
    const bool fillGaps =
        BackgroundMode == TBackgroundMode::bmOpaque && Brush.Style == TBrushStyle::bsSolid;
    const int half = (width - 1) / 2;
    for (long long i = lo; i <= hi; ++i) {
        if (!minorInside(i)) continue;
        TColor color = Pen.Color;
        if (styled && (phase + i) % pattern.period >= pattern.on) {
            if (!fillGaps) continue;
            color = Brush.Color;
        }
        const long long major = major0 + i * majorStep, minor = minorAt(i);
        const int x = static_cast<int>(xMajor ? major : minor),
                  y = static_cast<int>(xMajor ? minor : major);
        if (width == 1) {
            Plot(x, y, color);
        } else {
            for (int r = y - half; r < y - half + width; ++r)
                FillSpan(r, x - half, x - half + width, color);
        }
    }
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = {x, y};
    dashPhase_ = 0;
}

void TCanvas::LineTo(int x, int y) {
    DrawingBytes();
    DrawLine(penPos_.X, penPos_.Y, x, y);
    penPos_ = {x, y};
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    DrawingBytes();
    dashPhase_ = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        DrawLine(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
}

// spanOf(y) gives the pixels [left, right) of row y of the shape, for top <= y <
// bottom. The outline is the part of the shape within the pen's width of the outside,
// measured in steps to the four neighbours (so a one-pixel outline is the shape's
// pixels that touch the outside above, below, left or right); the rest is the inside.
template <typename SpanOf>
void TCanvas::DrawSpanShape(int top, int bottom, SpanOf spanOf) {
    const bool pen = Pen.Style != TPenStyle::psClear;
    const bool brush = Brush.Style == TBrushStyle::bsSolid;
    const int width = std::max(1, Pen.Width);
    auto rowSpan = [&](long long y) -> std::pair<int, int> {
        if (y < top || y >= bottom) return {0, 0};
        return spanOf(static_cast<int>(y));
    };
    const int first = std::max(top, 0), last = std::min(bottom, bitmap_.Height());
    for (int y = first; y < last; ++y) {
        const auto [left, right] = rowSpan(y);
        if (left >= right) continue;
        if (!pen) {
            if (brush) FillSpan(y, left, right, Brush.Color);
            continue;
        }
        long long innerLeft = static_cast<long long>(left) + width,
                  innerRight = static_cast<long long>(right) - width;
        for (int d = 1; d <= width && innerLeft < innerRight; ++d) {
            const int shrink = width - d;
            for (const long long row :
                 {static_cast<long long>(y) - d, static_cast<long long>(y) + d}) {
                const auto [l, r] = rowSpan(row);
                if (l >= r) {
                    innerRight = innerLeft;
                    break;
                }
                innerLeft = std::max(innerLeft, static_cast<long long>(l) + shrink);
                innerRight = std::min(innerRight, static_cast<long long>(r) - shrink);
            }
        }
        if (innerLeft < innerRight) {
            const int il = static_cast<int>(innerLeft), ir = static_cast<int>(innerRight);
            if (brush) FillSpan(y, il, ir, Brush.Color);
            FillSpan(y, left, il, Pen.Color);
            FillSpan(y, ir, right, Pen.Color);
        } else {
            FillSpan(y, left, right, Pen.Color);
        }
    }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    DrawingBytes();
    Order(x1, x2);
    Order(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    const bool styled = std::max(1, Pen.Width) == 1 &&
                        (Pen.Style == TPenStyle::psDash || Pen.Style == TPenStyle::psDot);
    if (!styled) {
        DrawSpanShape(y1, y2, [&](int) { return std::pair<int, int>(x1, x2); });
        return;
    }
    // A styled outline runs clockwise from the top-left corner, one pattern around.
    if (Brush.Style == TBrushStyle::bsSolid)
        for (int y = std::max(y1 + 1, 0); y < std::min(y2 - 1, bitmap_.Height()); ++y)
            FillSpan(y, x1 + 1, x2 - 1, Brush.Color);
    const int savedPhase = dashPhase_;
    dashPhase_ = 0;
    DrawLine(x1, y1, x2 - 1, y1);
    DrawLine(x2 - 1, y1, x2 - 1, y2 - 1);
    DrawLine(x2 - 1, y2 - 1, x1, y2 - 1);
    DrawLine(x1, y2 - 1, x1, y1);
    dashPhase_ = savedPhase;
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    DrawingBytes();
    Order(x1, x2);
    Order(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    DrawSpanShape(y1, y2, [&](int y) { return EllipseRowSpan(x1, y1, x2, y2, y); });
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    DrawingBytes();
    Order(x1, x2);
    Order(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    DrawSpanShape(y1, y2, [&](int y) { return RoundRectRowSpan(x1, y1, x2, y2, w, h, y); });
}

std::pair<int, int> EllipseRowSpan(int x1, int y1, int x2, int y2, int y) {
    Order(x1, x2);
    Order(y1, y2);
    if (y < y1 || y >= y2 || x1 == x2) return {0, 0};
    const long long w = static_cast<long long>(x2) - x1, h = static_cast<long long>(y2) - y1;
    const int inset = EllipseInset(w, h, static_cast<long long>(y) - y1);
    return {x1 + inset, x2 - inset};
}

std::pair<int, int> RoundRectRowSpan(int x1, int y1, int x2, int y2, int w, int h, int y) {
    Order(x1, x2);
    Order(y1, y2);
    if (y < y1 || y >= y2 || x1 == x2) return {0, 0};
    const long long width = static_cast<long long>(x2) - x1,
                    height = static_cast<long long>(y2) - y1;
    // The corner ellipse is at most as large as the rectangle, so a large radius makes
    // a capsule or an ellipse.
    const long long ew = std::min<long long>(std::llabs(w), width),
                    eh = std::min<long long>(std::llabs(h), height);
    // Rows within half the corner ellipse of the top or bottom edge follow its top or
    // bottom half; the rows between are full.
    const long long r = static_cast<long long>(y) - y1, k = std::min(r, height - 1 - r);
    const int inset = ew > 0 && 2 * k < eh ? EllipseInset(ew, eh, k) : 0;
    return {x1 + inset, x2 - inset};
}

}  // namespace pyrolux

#include "filters/ellipse_text_geometry.h"

#include <cmath>
#include <string>

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include "core/numbers.h"
#include "core/text_encoding.h"

namespace pyrolux {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

int RoundToInt(long double value) { return static_cast<int>(RoundHalfEven(value)); }

// The canvas's font for the time of one character, put back however the drawing ends.
class TFontKept {
public:
    explicit TFontKept(TCanvas& canvas) : canvas_(canvas), kept_(canvas.Font) {}
    ~TFontKept() { canvas_.Font = kept_; }
    TFontKept(const TFontKept&) = delete;
    TFontKept& operator=(const TFontKept&) = delete;

private:
    TCanvas& canvas_;
    TFont kept_;
};

}  // namespace

float PointDistance(TPoint a, TPoint b) {
    // Whole-number squares; long double holds them exactly for every picture size.
    const long double dx = static_cast<long double>(a.X) - b.X;
    const long double dy = static_cast<long double>(a.Y) - b.Y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float SegmentAngle(TPoint a, TPoint b) {
    const long long dx = static_cast<long long>(b.X) - a.X;
    const long long dy = static_cast<long long>(b.Y) - a.Y;
    if (dx == 0) return dy <= 0 ? 1.5707964f : 4.712389f;
    float angle =
        static_cast<float>(std::atan2(-static_cast<long double>(dy), static_cast<long double>(dx)));
    if (angle < 0) angle = static_cast<float>(angle + 2 * kPi);
    return angle;
}

TPoint LerpPoint(TPoint a, TPoint b, float t) {
    auto between = [t](int from, int to) {
        if (from == to) return from;
        return from + RoundToInt((static_cast<long double>(to) - from) * t);
    };
    return {between(a.X, b.X), between(a.Y, b.Y)};
}

TPoint PointAtAngle(TPoint p, int d, long double a) {
    return {p.X + RoundToInt(std::cos(a) * d), p.Y - RoundToInt(std::sin(a) * d)};
}

void DrawRotatedChar(TCanvas& canvas, TPoint p, char c, float a, int along, int across) {
    int degrees = RoundToInt(a * 180 / kPi);
    if (degrees > 180) degrees -= 360;
    // A font at exactly 0 degrees would be drawn by another path than its turned
    // neighbours; the character gets one degree instead.
    if (degrees == 0) degrees = 1;

    const TFontKept kept(canvas);
    canvas.Font.Orientation = degrees * 10;
    canvas.Font.Font.setStyleStrategy(
        QFont::StyleStrategy(canvas.Font.Font.styleStrategy() | QFont::ForceOutline));

    if (along < 0) p = PointAtAngle(p, -along, a + kPi);
    if (along > 0) p = PointAtAngle(p, along, a);
    if (across < 0) p = PointAtAngle(p, -across, a + kPi / 2);
    if (across > 0) p = PointAtAngle(p, across, a - kPi / 2);
    canvas.TextOut(p.X, p.Y, Cp1251ToUtf8(std::string(1, c)));
}

std::vector<TPoint> EllipseOutline(TPoint corner1, TPoint corner2) {
    QPainterPath path;
    path.addEllipse(
        QRectF(QPointF(corner1.X, corner1.Y), QPointF(corner2.X, corner2.Y)).normalized());
    std::vector<TPoint> outline;
    for (const QPolygonF& polygon : path.toSubpathPolygons())
        for (const QPointF& point : polygon) {
            const TPoint whole{RoundToInt(point.x()), RoundToInt(point.y())};
            // The path is flattened in fractions of a pixel; points that round to the
            // pixel before them add no segment.
            if (outline.empty() || !(outline.back() == whole)) outline.push_back(whole);
        }
    return outline;
}

std::vector<float> OutlineLengths(const std::vector<TPoint>& outline) {
    std::vector<float> lengths;
    lengths.reserve(outline.size());
    for (std::size_t k = 0; k < outline.size(); ++k)
        lengths.push_back(k == 0 ? 0.0f
                                 : lengths[k - 1] + PointDistance(outline[k - 1], outline[k]));
    return lengths;
}

TCharWidths CharWidths(const TCanvas& canvas) {
    TCharWidths widths{};
    for (int code = 32; code < 256; ++code)
        widths[static_cast<std::size_t>(code - 32)] =
            canvas.TextWidth(Cp1251ToUtf8(std::string(1, static_cast<char>(code))));
    return widths;
}

int CharWidth(const TCharWidths& widths, char c) {
    const int code = static_cast<unsigned char>(c);
    return code < 32 ? 0 : widths[static_cast<std::size_t>(code - 32)];
}

std::vector<TPlacedChar> LayOutAroundOutline(const std::vector<TPoint>& outline,
                                             const TCharWidths& widths, int lineHeight,
                                             std::string_view s) {
    std::vector<TPlacedChar> placed;
    const auto n = static_cast<long long>(s.size());
    if (n == 0 || outline.size() < 2) return placed;
    const std::vector<float> length = OutlineLengths(outline);
    const std::size_t last = outline.size() - 1;
    const long double circumference = length[last];

    long long textWidth = 0;
    for (const char c : s) textWidth += CharWidth(widths, c);
    const float gap = n == 1 ? 0.0f : static_cast<float>((circumference - textWidth) / (n - 1));
    const int lift = -static_cast<int>(Trunc(static_cast<long double>(lineHeight) * 2 / 3));
    const long long gapWhole = Trunc(gap);

    long long pos = 0;
    std::size_t k = 1;
    placed.reserve(s.size());
    for (long long j = 1; j <= n; ++j) {
        const char c = s[static_cast<std::size_t>(j - 1)];
        const int half = CharWidth(widths, c) / 2;
        pos += half;
        while (k<last&& static_cast<long double>(pos)> length[k]) ++k;
        TPoint at;
        if (static_cast<long double>(pos) == length[k] || length[k] == length[k - 1]) {
            at = outline[k];
        } else {
            // Past the end of the outline (the gaps' rounding) this extrapolates along
            // the last segment.
            const auto t =
                static_cast<float>((static_cast<long double>(pos) - length[k - 1]) /
                                   (static_cast<long double>(length[k]) - length[k - 1]));
            at = LerpPoint(outline[k - 1], outline[k], t);
        }
        placed.push_back({c, at, SegmentAngle(outline[k - 1], outline[k]), -half, lift});
        const long double spread = static_cast<long double>(j) * gap;
        pos += gapWhole + half + RoundHalfEven(spread - Trunc(spread));
    }
    return placed;
}

void DrawTextAroundEllipse(TCanvas& canvas, TPoint corner1, TPoint corner2, std::string_view s) {
    if (s.empty()) return;
    const std::vector<TPoint> outline = EllipseOutline(corner1, corner2);
    const TCharWidths widths = CharWidths(canvas);
    if (outline.size() < 2) return;
    canvas.BackgroundMode = TBackgroundMode::bmTransparent;
    const int lineHeight = canvas.TextHeight("Yy");
    for (const TPlacedChar& c : LayOutAroundOutline(outline, widths, lineHeight, s))
        DrawRotatedChar(canvas, c.At, c.Char, c.Angle, c.Along, c.Across);
}

}  // namespace pyrolux

#include "image/view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QStringList>

#include "core/numbers.h"
#include "image/canvas.h"
#include "image/view_zoom.h"

namespace pyrolux {
namespace {

constexpr int kShortTick = 6;
constexpr int kLongTick = 10;
constexpr int kMarkArm = 10;
constexpr int kLabelCell = 14;

// One ruler: its line, where its ticks stand and which way they point, where its
// labels stand relative to their tick, and the sign of the labels. The ticks stand at
// picture points, which the view's mapping places; their length, direction and the
// labels' offsets are view pixels.
struct TRuler {
    TPoint LineFrom;
    TPoint LineTo;
    TPoint Origin;   // the picture point of the tick at s = 0
    TPoint Step;     // unit step of s along the edge, in picture pixels
    TPoint Outward;  // unit direction of the ticks, away from the picture
    int Length;      // ticks stand at s < Length
    TPoint LabelOffset;
    int Sign;
};

void Line(TCanvas& canvas, TPoint from, TPoint to) {
    canvas.MoveTo(from.X, from.Y);
    canvas.LineTo(to.X, to.Y);
}

TPoint At(const TRuler& ruler, const TViewPlacement& placement, long long s) {
    return PictureToView(placement, {ruler.Origin.X + static_cast<int>(ruler.Step.X * s),
                                     ruler.Origin.Y + static_cast<int>(ruler.Step.Y * s)});
}

void Tick(TCanvas& canvas, const TRuler& ruler, TPoint at, int length) {
    Line(canvas, at, {at.X + ruler.Outward.X * length, at.Y + ruler.Outward.Y * length});
}

void DrawRuler(TCanvas& canvas, const TRuler& ruler, const TViewLayout& layout) {
    Line(canvas, ruler.LineFrom, ruler.LineTo);
    if (layout.DotsPerMmRounded <= 0) return;
    const TViewPlacement placement = layout.Placement();
    const long long step = layout.DotsPerMmRounded * RulerStepFactor(layout.Zoom);
    // The labels go first, so that their background never hides a tick.
    for (long long s = 0; s < ruler.Length; s += 10 * step) {
        TPoint at = At(ruler, placement, s);
        int label = ruler.Sign * RulerMillimetres(s, layout.DotsPerMm);
        canvas.TextOut(at.X + ruler.LabelOffset.X, at.Y + ruler.LabelOffset.Y, IntToStr(label));
    }
    for (long long s = 0; s < ruler.Length; s += step)
        Tick(canvas, ruler, At(ruler, placement, s), kShortTick);
    for (long long s = 0; s < ruler.Length; s += 10 * step)
        Tick(canvas, ruler, At(ruler, placement, s), kLongTick);
}

void DrawZeroMark(TCanvas& canvas, TPoint corner) {
    TPen pen = canvas.Pen;
    canvas.Pen.Color = clRed;
    Line(canvas, corner, {corner.X, corner.Y - kMarkArm});
    Line(canvas, corner, {corner.X, corner.Y + kMarkArm});
    Line(canvas, corner, {corner.X - kMarkArm, corner.Y});
    Line(canvas, corner, {corner.X + kMarkArm, corner.Y});
    canvas.Pen = pen;
}

void DrawRulers(TCanvas& canvas, int width, int height, const TViewLayout& layout) {
    const TPoint topLeft = PictureToView(layout.Placement(), {0, 0});
    const TPoint bottomRight = PictureToView(layout.Placement(), {width, height});
    const int x0 = topLeft.X;
    const int y0 = topLeft.Y;
    const int x1 = bottomRight.X;
    const int y1 = bottomRight.Y;
    TRuler vertical{};
    TRuler horizontal{};
    TPoint corner{};
    const int w = width;
    const int h = height;
    switch (layout.Corner) {
        case ZeroPoint::Centre: return;
        case ZeroPoint::BottomLeft:
            corner = {x0, y1};
            vertical = {{x0, y1}, {x0, y0}, {0, h}, {0, -1}, {-1, 0}, height, {-30, -6}, 1};
            horizontal = {{x0, y1}, {x1, y1}, {0, h}, {1, 0}, {0, 1}, width, {-3, 15}, 1};
            break;
        case ZeroPoint::BottomRight:
            corner = {x1, y1};
            vertical = {{x1, y1}, {x1, y0}, {w, h}, {0, -1}, {1, 0}, height, {20, -6}, 1};
            horizontal = {{x0, y1}, {x1, y1}, {w, h}, {-1, 0}, {0, 1}, width, {-3, 15}, -1};
            break;
        case ZeroPoint::TopLeft:
            corner = {x0, y0};
            vertical = {{x0, y0}, {x0, y1}, {0, 0}, {0, 1}, {-1, 0}, height, {-30, -6}, -1};
            horizontal = {{x0, y0}, {x1, y0}, {0, 0}, {1, 0}, {0, -1}, width, {-3, -25}, 1};
            break;
        case ZeroPoint::TopRight:
            corner = {x1, y0};
            vertical = {{x1, y0}, {x1, y1}, {w, 0}, {0, 1}, {1, 0}, height, {15, -6}, -1};
            horizontal = {{x1, y0}, {x0, y0}, {w, 0}, {-1, 0}, {0, -1}, width, {-3, -25}, -1};
            break;
    }
    DrawRuler(canvas, vertical, layout);
    DrawRuler(canvas, horizontal, layout);
    DrawZeroMark(canvas, corner);
}

// The picture at 32 bits: itself, or its copy converted into `converted`.
const TBitmap& At32Bits(const TBitmap& picture, TBitmap& converted) {
    if (picture.PixelFormat() == TPixelFormat::pf32bit) return picture;
    converted = picture;
    converted.SetPixelFormat(TPixelFormat::pf32bit);
    return converted;
}

// Above one to one: every view pixel of the picture's part in the frame takes the
// picture pixel under it.
void DrawEnlarged(TBitmap& view, const TBitmap& picture, const TViewPlacement& placement) {
    TBitmap converted;
    const TBitmap* source = &At32Bits(picture, converted);
    const TPoint first = PictureToView(placement, {0, 0});
    const TPoint end = PictureToView(placement, {picture.Width(), picture.Height()});
    const int left = std::max(0, first.X);
    const int right = std::min(view.Width(), end.X);
    const int top = std::max(0, first.Y);
    const int bottom = std::min(view.Height(), end.Y);
    if (left >= right || top >= bottom) return;
    std::vector<int> columns(static_cast<std::size_t>(right - left));
    for (int x = left; x < right; ++x)
        columns[static_cast<std::size_t>(x - left)] =
            std::clamp(ViewToPicture(placement, {x, 0}).X, 0, picture.Width() - 1);
    int sourceRow = -1;
    const std::uint32_t* from = nullptr;
    for (int y = top; y < bottom; ++y) {
        const int row = std::clamp(ViewToPicture(placement, {0, y}).Y, 0, picture.Height() - 1);
        if (row != sourceRow) {
            from = reinterpret_cast<const std::uint32_t*>(source->ScanLine(row));
            sourceRow = row;
        }
        auto* to = reinterpret_cast<std::uint32_t*>(view.ScanLine(y)) + left;
        for (std::size_t i = 0; i < columns.size(); ++i) to[i] = from[columns[i]];
    }
}

}  // namespace

TPoint ViewToPicture(const TViewPlacement& placement, TPoint view) {
    const TZoom zoom = placement.Zoom;
    if (zoom.OneToOne()) return {view.X - placement.OffsetX, view.Y - placement.OffsetY};
    auto map = [&](int v, int offset) {
        return ClampToInt(FloorDiv((static_cast<long long>(v) - offset) * zoom.Den, zoom.Num));
    };
    return {map(view.X, placement.OffsetX), map(view.Y, placement.OffsetY)};
}

TPoint PictureToView(const TViewPlacement& placement, TPoint picture) {
    const TZoom zoom = placement.Zoom;
    if (zoom.OneToOne()) return {picture.X + placement.OffsetX, picture.Y + placement.OffsetY};
    auto map = [&](int p, int offset) {
        const long long n = static_cast<long long>(p) * zoom.Num;
        // Above one to one the first of the view pixels that show p, offset +
        // ceil(p x zoom); below, the view pixel that shows p among others, offset +
        // floor(p x zoom).
        return ClampToInt(offset +
                          (zoom.Below1() ? FloorDiv(n, zoom.Den) : -FloorDiv(-n, zoom.Den)));
    };
    return {map(picture.X, placement.OffsetX), map(picture.Y, placement.OffsetY)};
}

long long RulerStepFactor(TZoom zoom) {
    // 1, 2, 5, 10, 20, 50, ... until factor x zoom >= 1.
    for (long long decade = 1;; decade *= 10)
        for (long long mantissa : {1, 2, 5})
            if (mantissa * decade * zoom.Num >= zoom.Den) return mantissa * decade;
}

int RulerMillimetres(long long s, double dotsPerMm) {
    return static_cast<int>(RoundHalfEven(static_cast<long double>(s) / dotsPerMm));
}

QFont RulerFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(kLabelCell);
    return font;
}

void ComposeView(TBitmap& view, const TBitmap& picture, const TViewLayout& layout,
                 TZoomedPicture* zoomed) {
    if (view.PixelFormat() != TPixelFormat::pf32bit) view.SetPixelFormat(TPixelFormat::pf32bit);
    view.SetSize(std::max(0, layout.Width), std::max(0, layout.Height));
    TCanvas& canvas = view.Canvas();
    canvas.Font.Font = RulerFont();
    canvas.Font.SetHeight(kLabelCell);
    // Upright, whatever a tool's preview left on the view's font.
    canvas.Font.Orientation = 0;
    canvas.Brush = TBrush{clMenu, TBrushStyle::bsSolid};
    canvas.BackgroundMode = TBackgroundMode::bmOpaque;
    canvas.FillRect(Rect(0, 0, view.Width(), view.Height()));
    if (!picture.Empty()) {
        const TPoint origin = PictureToView(layout.Placement(), {0, 0});
        if (layout.Zoom.OneToOne()) {
            canvas.Draw(origin.X, origin.Y, picture);
        } else if (layout.Zoom.Below1()) {
            TZoomedPicture own;
            canvas.Draw(origin.X, origin.Y, (zoomed ? *zoomed : own).Of(picture, layout.Zoom));
        } else {
            DrawEnlarged(view, picture, layout.Placement());
        }
    }
    canvas.Font.Color = clGreen;
    canvas.Pen = TPen{clBlack, TPenStyle::psSolid, 1};
    DrawRulers(canvas, picture.Width(), picture.Height(), layout);
}

QImage ViewImage(const TBitmap& picture) {
    if (picture.Empty()) return {};
    TBitmap converted;
    const TBitmap* source = &At32Bits(picture, converted);
    QImage image(source->Width(), source->Height(), QImage::Format_RGB32);
    for (int y = 0; y < source->Height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        std::memcpy(row, source->ScanLine(y), static_cast<std::size_t>(source->Width()) * 4);
        // Blue, green, red as QImage keeps them; the fourth byte has no meaning here.
        for (int x = 0; x < source->Width(); ++x) row[x] |= 0xFF000000u;
    }
    return image;
}

}  // namespace pyrolux

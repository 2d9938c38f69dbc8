#include "filters/vector_shapes.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/numbers.h"

namespace pyrolux {

namespace {

int Sign(long long v) { return (v > 0) - (v < 0); }

// The corners the handles sit on, in handle order.
std::array<TPoint, 4> HandleCentres(const TVectorGraphicsNode& shape) {
    return {shape.TopLeft, shape.BottomRight, TPoint{shape.TopLeft.X, shape.BottomRight.Y},
            TPoint{shape.BottomRight.X, shape.TopLeft.Y}};
}

TRect HandleSquare(TPoint centre, int halfSize) {
    return Rect(ClampToInt(static_cast<long long>(centre.X) - halfSize),
                ClampToInt(static_cast<long long>(centre.Y) - halfSize),
                ClampToInt(static_cast<long long>(centre.X) + halfSize),
                ClampToInt(static_cast<long long>(centre.Y) + halfSize));
}

}  // namespace

void TBoundingRectangle::MoveBy(TPoint offset) {
    auto add = [](int a, int b) { return ClampToInt(static_cast<long long>(a) + b); };
    TopLeft = {add(TopLeft.X, offset.X), add(TopLeft.Y, offset.Y)};
    BottomRight = {add(BottomRight.X, offset.X), add(BottomRight.Y, offset.Y)};
}

void TBoundingRectangle::DrawHandles(TCanvas& canvas, TColor penColor, int halfSize,
                                     TColor brushColor) {
    canvas.Pen.Color = penColor;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = brushColor;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    for (const TPoint centre : HandleCentres(*this))
        canvas.Rectangle(HandleSquare(centre, halfSize));
}

int TBoundingRectangle::HandleAt(int x, int y, int halfSize) const {
    const std::array<TPoint, 4> centres = HandleCentres(*this);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const TRect square = HandleSquare(centres[i], halfSize);
        if (x >= square.Left && x < square.Right && y >= square.Top && y < square.Bottom)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

void TBoundingRectangle::Normalize() {
    if (TopLeft.X > BottomRight.X) std::swap(TopLeft.X, BottomRight.X);
    if (TopLeft.Y > BottomRight.Y) std::swap(TopLeft.Y, BottomRight.Y);
}

TRect TBoundingRectangle::DrawBounds(int inflation) const {
    const long long a = static_cast<long long>(inflation) * Step;
    const int sx = Sign(static_cast<long long>(BottomRight.X) - TopLeft.X);
    const int sy = Sign(static_cast<long long>(BottomRight.Y) - TopLeft.Y);
    return Rect(ClampToInt(TopLeft.X - a * sx), ClampToInt(TopLeft.Y - a * sy),
                ClampToInt(BottomRight.X + a * sx), ClampToInt(BottomRight.Y + a * sy));
}

void TRoundRectangleNode::Draw(TCanvas& canvas, int inflation) {
    const TRect r = DrawBounds(inflation);
    canvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, CornerRadius, CornerRadius);
}

void TEllipseNode::Draw(TCanvas& canvas, int inflation) { canvas.Ellipse(DrawBounds(inflation)); }

int TVectorGraphicsList::Add(std::unique_ptr<TVectorGraphicsNode> shape) {
    shapes_.push_back(std::move(shape));
    return Count() - 1;
}

TVectorGraphicsNode& TVectorGraphicsList::Items(int index) const {
    if (index < 0 || index >= Count())
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    return *shapes_[static_cast<std::size_t>(index)];
}

void TVectorGraphicsList::Select(int index) {
    SelectedIndex = index;
    if (index >= 0) Items(index).Selected = true;
}

int TVectorGraphicsList::SelectedCount() const {
    return static_cast<int>(std::count_if(shapes_.begin(), shapes_.end(),
                                          [](const auto& shape) { return shape->Selected; }));
}

void TVectorGraphicsList::DrawAll(TCanvas& canvas, int inflation) const {
    for (const auto& shape : shapes_) shape->Draw(canvas, inflation);
}

}  // namespace pyrolux

#pragma once
// A small library of vector shapes: a rounded rectangle and an ellipse in a bounding
// rectangle, drawn on a TCanvas, and a list that holds shapes, selects them and draws
// them all. The vignette builds its frame with it; moving a shape and drawing and
// hitting its corner handles are here for tools that edit shapes.
//
// Class tree: TVectorGraphicsNode (abstract) -> TBoundingRectangle -> TRoundRectangleNode
// and TEllipseNode. Every field lives in TVectorGraphicsNode; the subclasses add none.

#include <cstddef>
#include <memory>
#include <vector>

#include "image/bitmap.h"
#include "image/canvas.h"

namespace pyrolux {

class TVectorGraphicsNode {
public:
    // The two construction values are kept as given; nothing reads them.
    TVectorGraphicsNode(int constructionValue, bool constructionFlag)
        : ConstructionValue(constructionValue), ConstructionFlag(constructionFlag) {}
    virtual ~TVectorGraphicsNode() = default;
    TVectorGraphicsNode(const TVectorGraphicsNode&) = delete;
    TVectorGraphicsNode& operator=(const TVectorGraphicsNode&) = delete;

    // Draws the shape with the canvas's pen and brush, grown by `inflation` pixels
    // (times Step) on every side.
    virtual void Draw(TCanvas& canvas, int inflation) = 0;
    // Moves the shape by the offset.
    virtual void MoveBy(TPoint offset) = 0;
    // Draws the corner handles: squares of side 2 x halfSize, outlined with a solid
    // one-pixel pen of penColor and filled with brushColor. The canvas keeps that pen
    // and brush afterwards.
    virtual void DrawHandles(TCanvas& canvas, TColor penColor, int halfSize, TColor brushColor) = 0;
    // The number (1 to 4) of the first corner handle that contains the point, 0 for none.
    virtual int HandleAt(int x, int y, int halfSize) const = 0;

    int ConstructionValue;
    bool ConstructionFlag;
    // Multiplies the inflation passed to Draw.
    int Step = 1;
    TPoint TopLeft;
    TPoint BottomRight;
    // Width and height of the ellipse that rounds each corner of a rounded rectangle.
    int CornerRadius = 0;
    // Set when a list selects the shape.
    bool Selected = false;
};

// A shape given by its bounding rectangle from TopLeft to BottomRight.
class TBoundingRectangle : public TVectorGraphicsNode {
public:
    using TVectorGraphicsNode::TVectorGraphicsNode;

    // Adds the offset to both corners.
    void MoveBy(TPoint offset) override;
    // The handles are centred on the corners in the order TopLeft, BottomRight,
    // (TopLeft.X, BottomRight.Y), (BottomRight.X, TopLeft.Y); handle n covers
    // centre - halfSize <= x, y < centre + halfSize, like the square drawn for it.
    void DrawHandles(TCanvas& canvas, TColor penColor, int halfSize, TColor brushColor) override;
    int HandleAt(int x, int y, int halfSize) const override;

    // Reorders the corners so that TopLeft holds the smaller x and the smaller y and
    // BottomRight the larger ones.
    void Normalize();

    // The rectangle a Draw with this inflation draws on. With a = inflation x Step and
    // (sx, sy) the signs (-1, 0 or 1) of BottomRight - TopLeft on each axis, it runs from
    // (TopLeft.X - a sx, TopLeft.Y - a sy) to (BottomRight.X + a sx, BottomRight.Y + a sy):
    // corners that meet on an axis do not grow on it. Coordinates beyond the range of
    // int are held at its ends.
    TRect DrawBounds(int inflation) const;
};

// A rectangle whose corners are rounded with CornerRadius x CornerRadius ellipses.
class TRoundRectangleNode : public TBoundingRectangle {
public:
    using TBoundingRectangle::TBoundingRectangle;
    void Draw(TCanvas& canvas, int inflation) override;
};

// The ellipse that fills the bounding rectangle.
class TEllipseNode : public TBoundingRectangle {
public:
    using TBoundingRectangle::TBoundingRectangle;
    void Draw(TCanvas& canvas, int inflation) override;
};

// An ordered list of shapes that it owns: clearing or discarding the list discards them.
class TVectorGraphicsList {
public:
    TVectorGraphicsList() = default;
    TVectorGraphicsList(const TVectorGraphicsList&) = delete;
    TVectorGraphicsList& operator=(const TVectorGraphicsList&) = delete;

    // Adds the shape at the end and returns its index.
    int Add(std::unique_ptr<TVectorGraphicsNode> shape);
    int Count() const { return static_cast<int>(shapes_.size()); }
    // The shape at the index; an index outside the list raises
    // "List index out of bounds (<index>)".
    TVectorGraphicsNode& Items(int index) const;
    // Discards every shape. SelectedIndex stays as it is.
    void Clear() { shapes_.clear(); }

    // Stores the index in SelectedIndex and, when it is 0 or more, sets that shape's
    // Selected flag (an index past the end raises after it is stored).
    void Select(int index);
    // How many shapes have their Selected flag set.
    int SelectedCount() const;
    // Draws every shape in list order with the same inflation.
    void DrawAll(TCanvas& canvas, int inflation) const;

    int SelectedIndex = -1;

private:
    std::vector<std::unique_ptr<TVectorGraphicsNode>> shapes_;
};

}  // namespace pyrolux

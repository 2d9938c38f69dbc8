#pragma once
// TCanvas: the drawing surface of a TBitmap, the one place where the program draws.
//
// It keeps the conventions of the Windows GDI, on which the numbers of the program's
// drawing (rulers, frames, vignette shapes, eraser discs, text positions) rest:
//   - coordinates are pixels, x to the right and y downwards, (0, 0) the top-left pixel
//     of the picture (whatever the bottom-up order of the rows in memory);
//   - a rectangle {Left, Top, Right, Bottom} covers Left <= x < Right and
//     Top <= y < Bottom; Rectangle, Ellipse and RoundRect stay inside their bounding
//     rectangle the same way, their right and bottom edges exclusive;
//   - a line from A to B draws A but not B;
//   - no anti-aliasing: shapes set pixels to the pen or the brush colour and text to
//     the font colour (or the brush colour for an opaque text background), nothing in
//     between;
//   - everything is clipped to the picture.
//
// Shapes and copies are drawn by rasterisers of this class; text is drawn by Qt into a
// temporary image of the text's extent, without anti-aliasing, and copied into the
// picture upright.
//
// Formats: the drawing operations work on 24- and 32-bit pictures (a 32-bit pixel they
// write gets a fourth byte of 0) and raise "Drawing needs a 24- or 32-bit picture" on
// any other. Pixels reads and writes every format. The source of a copy can be of any
// readable format.
//
// Text needs a QGuiApplication (Qt's fonts): TextOut, TextWidth, TextHeight,
// TextExtent and TFont::SetHeight. Everything else works without one.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include <QFont>

#include "image/bitmap.h"

namespace pyrolux {

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle whose right and bottom edges are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom) {
    return TRect{left, top, right, bottom};
}
// The rectangle of the given size whose top-left pixel is (left, top).
constexpr TRect Bounds(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
}

enum class TPenStyle { psSolid, psDash, psDot, psClear };
enum class TBrushStyle { bsSolid, bsClear };
// Whether TextOut fills the text's cell in the brush colour first, and whether the gaps
// of a dashed or dotted line are drawn in the brush colour (both only with a solid
// brush).
enum class TBackgroundMode { bmOpaque, bmTransparent };

// The outline of shapes and the lines. Width is in pixels: a wider line is a square of
// Width x Width pixels centred on each point of the thin line; a wider outline of a
// shape grows inwards from the bounding rectangle. Dashes (18 on, 6 off) and dots
// (3 on, 3 off) apply to a pen of width 1 on lines, polylines and rectangles; wider
// pens, and the outlines of ellipses and rounded rectangles, are drawn solid.
// psClear draws no outline: the brush then fills the whole shape.
struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = TPenStyle::psSolid;
    int Width = 1;
};

// The inside of shapes and FillRect. bsClear leaves the inside untouched.
struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TFont {
    // Face, size and style; the surface always draws it without anti-aliasing.
    QFont Font;
    TColor Color = clBlack;
    // Angle of the base line in tenths of a degree, counter-clockwise on screen (a
    // GDI escapement): 450 makes the text rise to the right. The characters turn with
    // the base line, about the text's start point.
    int Orientation = 0;

    // The size as a GDI font height: a negative height is the character height (the
    // em size) in pixels, a positive one the cell height (ascent + descent), 0 keeps
    // the size. Needs a QGuiApplication for a positive height.
    void SetHeight(int height);
};

class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TBackgroundMode BackgroundMode = TBackgroundMode::bmOpaque;

    // Fills the rectangle with the brush (nothing with a clear brush).
    void FillRect(const TRect& rect);

    // Shapes in the bounding rectangle from (x1, y1) to (x2, y2), right and bottom
    // exclusive (the corners may come in any order): outline with the pen, inside
    // with the brush. RoundRect rounds the corners with quarters of a w x h ellipse,
    // at most the size of the rectangle.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h);

    // Lines with the pen. LineTo draws from the pen position to (x, y), without that
    // end point, and moves the pen there. Polyline joins the points the same way (the
    // last point not drawn) and leaves the pen position alone. The dash pattern runs
    // on from one segment to the next until MoveTo.
    TPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(std::span<const TPoint> points);

    // Text in UTF-8 in the font: (x, y) is the top-left corner of the text's cell
    // before rotation (the cell spans the text's advance width and the font's ascent
    // plus descent), the base line runs at Font.Orientation. With an opaque background
    // and a solid brush the cell is filled in the brush colour first.
    void TextOut(int x, int y, std::string_view text);
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const;
    TSize TextExtent(std::string_view text) const;

    // Copies a picture with its top-left pixel at (x, y).
    void Draw(int x, int y, const TBitmap& source);
    // Copies the source rectangle of the picture into the destination rectangle,
    // stretched to its size by nearest pixels when the sizes differ. Destination pixels
    // whose source pixel lies outside the source picture, or outside this picture, stay
    // as they were. Rectangles with Right <= Left or Bottom <= Top copy nothing.
    void CopyRect(const TRect& dest, const TBitmap& source, const TRect& sourceRect);
    // Stretches the whole picture into the rectangle by area averaging: each
    // destination pixel is the average of the source area it covers, weighted by the
    // covered part of each source pixel, rounded to the nearest value.
    void StretchDrawHalftone(const TRect& dest, const TBitmap& source);

    // One pixel as a colour value: reading outside the picture gives 0xFFFFFFFF,
    // writing outside it does nothing. Works on every pixel format.
    class PixelRef {
    public:
        operator TColor() const { return canvas_.GetPixel(x_, y_); }
        PixelRef& operator=(TColor color) {
            canvas_.SetPixel(x_, y_, color);
            return *this;
        }
        PixelRef& operator=(const PixelRef& other) { return *this = static_cast<TColor>(other); }

    private:
        friend class TCanvas;
        PixelRef(TCanvas& canvas, int x, int y) : canvas_(canvas), x_(x), y_(y) {}
        PixelRef(const PixelRef&) = default;
        TCanvas& canvas_;
        int x_;
        int y_;
    };
    PixelRef Pixels(int x, int y) { return PixelRef(*this, x, y); }
    TColor Pixels(int x, int y) const { return GetPixel(x, y); }

    TBitmap& Bitmap() { return bitmap_; }

private:
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // Bytes per pixel of the picture (3 or 4); raises for other formats.
    int DrawingBytes() const;
    void FillSpan(int y, int x1, int x2, TColor color);
    void Plot(int x, int y, TColor color);
    // Draws the pixels of a line from (x1, y1) to (x2, y2) without the end point.
    void DrawLine(int x1, int y1, int x2, int y2);
    // Draws a shape given by its row spans, the outline with the pen and the inside
    // with the brush.
    template <typename SpanOf>
    void DrawSpanShape(int top, int bottom, SpanOf spanOf);

    TBitmap& bitmap_;
    TPoint penPos_;
    int dashPhase_ = 0;  // position in the pen's dash pattern
};

// The pixels [first, second) of row y that TCanvas::Ellipse and TCanvas::RoundRect cover
// (outline and inside together) for the same arguments, before clipping to a picture; a
// row outside the shape gives an empty span (first >= second). Code that needs a shape
// row by row, such as a mask built from many nested shapes, uses these to get exactly
// the drawn pixels.
std::pair<int, int> EllipseRowSpan(int x1, int y1, int x2, int y2, int y);
std::pair<int, int> RoundRectRowSpan(int x1, int y1, int x2, int y2, int w, int h, int y);

}  // namespace pyrolux

#pragma once
// Text laid around an ellipse, and the small geometric toolkit it is built from.
//
// Coordinates are whole pixels with y growing downwards; angles are radians,
// counter-clockwise as seen on screen, 0 pointing right. Rounding is to the nearest
// whole number with halves to even; truncation goes towards zero.
//
// The text of DrawRotatedChar and DrawTextAroundEllipse is Windows-1251, one byte a
// character: characters are counted and measured in that code page. No window here:
// the routines draw on a TCanvas (which needs a QGuiApplication for its text).

#include <array>
#include <string_view>
#include <vector>

#include "image/canvas.h"

namespace pyrolux {

// The distance from a to b as a 32-bit float; the squares of the differences are whole
// numbers, summed exactly.
float PointDistance(TPoint a, TPoint b);

// The direction from a to b in [0, 2π), as a 32-bit float: straight up (π/2) or down
// (3π/2) when both lie in one column (up also when they are the same point).
float SegmentAngle(TPoint a, TPoint b);

// The point at fraction t of the way from a to b, coordinate by coordinate: where a and
// b agree in a coordinate it is a's, otherwise a's + round((b's − a's) × t). A t
// outside 0 to 1 extrapolates.
TPoint LerpPoint(TPoint a, TPoint b, float t);

// The point d pixels from p in the direction of angle a.
TPoint PointAtAngle(TPoint p, int d, long double a);

// Draws the one character c (Windows-1251) at p, turned to the direction a: the font of
// the canvas turned by a in whole degrees (a direction that rounds to 0 degrees is drawn
// at 1 degree; above 180 degrees counts as negative) and asked for a scalable outline.
// p is moved first `along` pixels along the direction (backwards when negative) and
// `across` pixels across it (to the left of the direction when negative, to its right
// when positive); it is then the top-left corner of the character's cell before the
// turn. The canvas keeps its own font.
void DrawRotatedChar(TCanvas& canvas, TPoint p, char c, float a, int along, int across);

// The flattened outline of the ellipse inscribed in the rectangle from corner1 to
// corner2 (right and bottom edges as given), in the order in which Qt's path records
// it: the first point included, the closing point too.
std::vector<TPoint> EllipseOutline(TPoint corner1, TPoint corner2);

// The lengths along the outline: 0 at the first point, then the running sum of
// PointDistance, rounded to a 32-bit float at every step.
std::vector<float> OutlineLengths(const std::vector<TPoint>& outline);

// The advance widths in pixels of the codes 32 to 255 (Windows-1251) in the canvas's
// font: entry c − 32 for code c.
using TCharWidths = std::array<int, 224>;
TCharWidths CharWidths(const TCanvas& canvas);
// The width of one character from the table; codes below 32, which it does not
// cover, measure 0.
int CharWidth(const TCharWidths& widths, char c);

// Where DrawTextAroundEllipse puts each character: the outline point under its middle,
// the direction of the outline there and the shifts it is drawn with.
struct TPlacedChar {
    char Char;
    TPoint At;
    float Angle;
    int Along;
    int Across;
};

// The characters of s laid once around the outline: each at its place along the
// outline, the gaps between them equal so that the text spans the whole circumference
// (negative when the text is longer than it). `lineHeight` is the height of "Yy" in
// the font; the characters are lifted by two thirds of it to the left of the
// direction of travel, so that the outline runs near their base line.
std::vector<TPlacedChar> LayOutAroundOutline(const std::vector<TPoint>& outline,
                                             const TCharWidths& widths, int lineHeight,
                                             std::string_view s);

// Draws s (Windows-1251) around the ellipse inscribed in the rectangle from corner1 to
// corner2, each character turned to follow the outline, in the canvas's font and font
// colour with a transparent background. The ellipse itself is not drawn; an empty s
// draws nothing.
void DrawTextAroundEllipse(TCanvas& canvas, TPoint corner1, TPoint corner2, std::string_view s);

}  // namespace pyrolux

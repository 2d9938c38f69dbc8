#pragma once
// The view: the frame that the main window shows in its picture area. ComposeView
// paints it off-screen, in one pass, so that the window shows it in one copy and the
// mouse tools can draw their previews onto it before it is shown:
//
//   1. the frame, exactly the size of the picture area, in the menu colour;
//   2. the picture with its pixel (0, 0) at the view offset, cut off at the frame;
//   3. at the chosen zero corner, the two rulers along the picture edges that meet
//      there: black lines, a short tick (6 pixels) every S pixels and a long tick
//      (10 pixels) every 10 S pixels pointing away from the picture, and at each long
//      tick a green label on the menu colour: the millimetres from the zero point,
//      counted with x growing to the right and y growing upwards;
//   4. the zero mark: a red cross of four 10-pixel lines from the corner.
// With the centre as zero point there are no rulers and no mark. S is the dot count
// per millimetre rounded (DotsPerMmRounded); when it is 0 or negative (dot sizes of
// 2 mm and more, or negative ones) the rulers have no step: only their lines and the
// mark are drawn.

#include <QFont>
#include <QImage>

#include "core/zero_point.h"
#include "image/bitmap.h"
#include "image/canvas.h"

namespace pyrolux {

// Where the view shows the picture: one to one, its pixel (0, 0) at the offset.
struct TViewPlacement {
    int OffsetX = 0;
    int OffsetY = 0;
};

// The picture point under a view position, and the view position of a picture point.
// Every mouse tool maps positions through these two and nothing else, so that a zoom
// of the view changes them alone.
TPoint ViewToPicture(const TViewPlacement& placement, TPoint view);
TPoint PictureToView(const TViewPlacement& placement, TPoint picture);

struct TViewLayout {
    int Width = 0;  // the picture area
    int Height = 0;
    int OffsetX = 0;  // where the picture's top-left pixel lies in the view
    int OffsetY = 0;
    double DotsPerMm = 0;
    int DotsPerMmRounded = 0;
    ZeroPoint Corner = ZeroPoint::Centre;  // Centre: no rulers and no zero mark

    TViewPlacement Placement() const { return {OffsetX, OffsetY}; }
};

// Makes `view` a 32-bit frame of the layout's size and composes the view of `picture`
// in it.
void ComposeView(TBitmap& view, const TBitmap& picture, const TViewLayout& layout);

// The label of a long tick s pixels from the zero point: s / dotsPerMm rounded to the
// nearest integer, halves to even.
int RulerMillimetres(long long s, double dotsPerMm);

// The rulers' label font: "Courier New", or DejaVu Sans Mono where that face is
// missing, for a 14-pixel text cell.
QFont RulerFont();

// The picture as an opaque, top-down QImage of its size, for showing on screen.
QImage ViewImage(const TBitmap& picture);

}  // namespace pyrolux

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
// mark are drawn. At another zoom than one to one the rulers follow the picture's
// edges as the view shows them, and below one to one their step widens
// (RulerStepFactor); the labels are still the millimetres of their tick.

#include <QFont>
#include <QImage>

#include "core/zero_point.h"
#include "image/bitmap.h"
#include "image/canvas.h"

namespace pyrolux {

// The zoom of the view: Num / Den view pixels per picture pixel, both positive. An
// exact fraction, so that positions map the same way every time and one to one is
// exactly the identity.
struct TZoom {
    int Num = 1;
    int Den = 1;
    bool OneToOne() const { return Num == Den; }
    bool Below1() const { return Num < Den; }
    friend bool operator==(TZoom a, TZoom b) {
        return static_cast<long long>(a.Num) * b.Den == static_cast<long long>(b.Num) * a.Den;
    }
};

// Where the view shows the picture: its pixel (0, 0) at the offset, at the zoom (one
// to one unless told).
struct TViewPlacement {
    TViewPlacement(int offsetX = 0, int offsetY = 0, TZoom zoom = {})
        : OffsetX(offsetX), OffsetY(offsetY), Zoom(zoom) {}
    int OffsetX;
    int OffsetY;
    TZoom Zoom;
};

// The picture point under a view position, and the view position of a picture point.
// Every mouse tool maps positions through these two and nothing else, so that a zoom
// of the view changes them alone. View pixel v shows picture pixel
// floor((v - offset) / zoom). PictureToView gives, above one to one, the first view
// pixel that shows the picture pixel, offset + ceil(p * zoom), so that the two are each
// other's inverse; below, the view pixel that shows it among others, offset +
// floor(p * zoom). One to one they are v - offset and p + offset.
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
    TZoom Zoom;

    TViewPlacement Placement() const { return {OffsetX, OffsetY, Zoom}; }
};

class TZoomedPicture;

// Makes `view` a 32-bit frame of the layout's size and composes the view of `picture`
// in it. One to one the picture is copied as it is; below, the view shows its
// half-tone (area-averaging) reduction, taken from `zoomed` (kept between frames) or,
// without one, made for this frame; above, each picture pixel is a square of view
// pixels (nearest neighbour), made for the part in the frame only.
void ComposeView(TBitmap& view, const TBitmap& picture, const TViewLayout& layout,
                 TZoomedPicture* zoomed = nullptr);

// The rulers' tick step at the zoom, in multiples of the dot count per millimetre:
// 1 at one to one and above; below, the least of 1, 2, 5, 10, 20, 50, ... that keeps
// the ticks at least as far apart in the view as one to one does. Long ticks and
// labels stand at every tenth tick.
long long RulerStepFactor(TZoom zoom);

// The label of a long tick s pixels from the zero point: s / dotsPerMm rounded to the
// nearest integer, halves to even.
int RulerMillimetres(long long s, double dotsPerMm);

// The rulers' label font: "Courier New", or DejaVu Sans Mono where that face is
// missing, for a 14-pixel text cell.
QFont RulerFont();

// The picture as an opaque, top-down QImage of its size, for showing on screen.
QImage ViewImage(const TBitmap& picture);

}  // namespace pyrolux

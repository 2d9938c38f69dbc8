#pragma once
// The mouse tools of the picture area: the eraser, the crop frame, the angled text and
// the element. Each is an object that answers the mouse events the view feeds it:
//
//   Press    a button went down over the picture;
//   Hover    the mouse moved over the picture (with or without a button held): the
//            tool redraws the view and draws its preview on the view picture;
//   Drag     the mouse moved with the left button held, after Hover: a tool that paints
//            as it is dragged commits into the work picture here;
//   Release  the left button was released over the picture: the tool commits into the
//            work picture (or, for the crop, replaces both pictures).
//
// Positions come in view coordinates; a tool turns them into picture positions with
// ViewToPicture of the view (and its previews back with PictureToView), never with
// arithmetic of its own. Which tools are on, and the order in which they run, is the
// dispatcher's business (tool_box.h), not the tools'.

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/view.h"

namespace pyrolux {

struct TMouseEvent {
    TPoint At;              // view coordinates
    bool LeftDown = false;  // the left button is held (moves)
    bool Ctrl = false;      // the Ctrl key is held at this moment
};

// What a tool works on: the two pictures and the view that shows the work picture.
class TToolSurface {
public:
    virtual ~TToolSurface() = default;
    virtual TBitmap& SourcePicture() = 0;
    virtual TBitmap& WorkPicture() = 0;
    // Composes the view of the work picture afresh and shows it; returns the view
    // picture, on which a preview is then drawn.
    virtual TBitmap& RedrawView() = 0;
    // Shows the view picture as it is now, with the preview drawn on it.
    virtual void ShowView() = 0;
    // How the view places the picture, for ViewToPicture and PictureToView.
    virtual TViewPlacement Placement() const = 0;
};

class TMouseTool {
public:
    virtual ~TMouseTool() = default;
    virtual void Press(TToolSurface&, const TMouseEvent&) {}
    virtual void Hover(TToolSurface&, const TMouseEvent&) {}
    virtual void Drag(TToolSurface&, const TMouseEvent&) {}
    virtual void Release(TToolSurface&, const TMouseEvent&) {}
};

}  // namespace pyrolux

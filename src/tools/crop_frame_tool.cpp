/*
 * Previews and makes a cut whose bottom-left corner is the picture point under the mouse. Hover
 * and Release work the frame out from that same point and size.
 */
#include "tools/crop_frame_tool.h"

#include "tools/picture_size.h"

namespace pyrolux {

void TCropFrameTool::Hover(TToolSurface& surface, const TMouseEvent& event) {
    const TSize size = frameSize_();
    const TViewPlacement placement = surface.Placement();
    const TPoint corner = ViewToPicture(placement, event.At);
    // Rows grow downwards, so the height is subtracted: corner (10, 300) with a 200 x 100 frame
    // covers rows 200 to 300.
    const TPoint from = PictureToView(placement, {corner.X, corner.Y - size.cy});
    const TPoint to = PictureToView(placement, {corner.X + size.cx, corner.Y});

    TCanvas& canvas = surface.RedrawView().Canvas();
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen = TPen{clRed, TPenStyle::psDash, 1};
    canvas.Rectangle(from.X, from.Y, to.X, to.Y);
    surface.ShowView();
}

void TCropFrameTool::Release(TToolSurface& surface, const TMouseEvent& event) {
    const TSize size = frameSize_();
    const TPoint corner = ViewToPicture(surface.Placement(), event.At);
    // Both pictures are made before either changes.
    TBitmap piece = CutOut(surface.WorkPicture(), {corner.X, corner.Y - size.cy}, size.cx, size.cy);
    // Copied before the first swap, which leaves the old source picture in piece.
    TBitmap copy = piece;
    surface.SourcePicture().Swap(piece);
    surface.WorkPicture().Swap(copy);
    surface.RedrawView();
    if (cut_) cut_(size);
}

}  // namespace pyrolux

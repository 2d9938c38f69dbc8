#include "tools/overlay_tool.h"

namespace pyrolux {

void TOverlayTool::Hover(TToolSurface& surface, const TMouseEvent& event) {
    DrawPreview(surface.RedrawView(), event.At);
    surface.ShowView();
}

void TOverlayTool::Release(TToolSurface& surface, const TMouseEvent& event) {
    DrawStamp(surface.WorkPicture(), ViewToPicture(surface.Placement(), event.At));
    surface.RedrawView();
}

// The element: the element tool fills these in.
void TElementTool::DrawPreview(TBitmap&, TPoint) {}
void TElementTool::DrawStamp(TBitmap&, TPoint) {}

}  // namespace pyrolux

/*
 * Hover gives the derived tool the redrawn view and the mouse point unchanged; Release gives it
 * the work picture and the converted point.
 */
#include "tools/overlay_tool.h"

namespace pyrolux {

void TOverlayTool::Hover(TToolSurface& surface, const TMouseEvent& event) {
    previewPlacement_ = surface.Placement();
    DrawPreview(surface.RedrawView(), event.At);
    surface.ShowView();
}

void TOverlayTool::Release(TToolSurface& surface, const TMouseEvent& event) {
    DrawStamp(surface.WorkPicture(), ViewToPicture(surface.Placement(), event.At));
    surface.RedrawView();
}

}  // namespace pyrolux

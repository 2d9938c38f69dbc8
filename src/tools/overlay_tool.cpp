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

}  // namespace pyrolux

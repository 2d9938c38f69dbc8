#pragma once
// The common shape of the tools that place something onto the picture, the angled
// text and the element: a move draws the thing on a freshly drawn view under the
// mouse, a left release stamps it into the work picture at the picture point under the
// mouse and draws the view again. The stamp lands where the preview showed it.
//
// A tool of this kind supplies only its drawing: DrawPreview on the view picture at a
// view position, DrawStamp on the work picture at a picture position.

#include "tools/mouse_tool.h"

namespace pyrolux {

class TOverlayTool : public TMouseTool {
public:
    void Hover(TToolSurface& surface, const TMouseEvent& event) final;
    void Release(TToolSurface& surface, const TMouseEvent& event) final;

protected:
    virtual void DrawPreview(TBitmap& view, TPoint viewPosition) = 0;
    virtual void DrawStamp(TBitmap& work, TPoint picturePosition) = 0;
    // How the view places the picture during DrawPreview: a preview scales what it
    // draws by its Zoom, so that it shows the stamp's size at every zoom.
    const TViewPlacement& PreviewPlacement() const { return previewPlacement_; }

private:
    TViewPlacement previewPlacement_;
};

// Of this kind: the angled text (tools/angled_text_tool.h) and the element
// (tools/element_tool.h).

}  // namespace pyrolux

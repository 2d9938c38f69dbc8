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
};

// The angled text is one of them: tools/angled_text_tool.h.

// The element (a small picture drawn with a colour key). Its drawing is the element
// tool's to add; until then it draws nothing, and the view is still drawn again.
class TElementTool final : public TOverlayTool {
protected:
    void DrawPreview(TBitmap& view, TPoint viewPosition) override;
    void DrawStamp(TBitmap& work, TPoint picturePosition) override;
};

}  // namespace pyrolux

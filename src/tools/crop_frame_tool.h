#pragma once
// The crop frame: a red dashed rectangle of the chosen paper size in dots, its
// bottom-left corner at the mouse; a left release cuts the picture to it. Where the
// frame lies outside the work picture the cut is white.

#include <functional>

#include "tools/mouse_tool.h"

namespace pyrolux {

class TCropFrameTool final : public TMouseTool {
public:
    // `frameSize` gives the frame in dots as the controls hold it now, read at every
    // event (it may fail, e.g. on a dot size that is no number); `cut` is told the size
    // of a finished cut.
    TCropFrameTool(std::function<TSize()> frameSize, std::function<void(TSize)> cut)
        : frameSize_(std::move(frameSize)), cut_(std::move(cut)) {}

    void Hover(TToolSurface& surface, const TMouseEvent& event) override;
    // The cut: both pictures become the framed piece of the work picture (white where
    // the frame missed it), the view is drawn again, and `cut` is told. A frame below
    // one dot, or too large to be held, is refused and changes nothing.
    void Release(TToolSurface& surface, const TMouseEvent& event) override;

private:
    std::function<TSize()> frameSize_;
    std::function<void(TSize)> cut_;
};

}  // namespace pyrolux

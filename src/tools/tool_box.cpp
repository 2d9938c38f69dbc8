#include "tools/tool_box.h"

namespace pyrolux {
namespace {

// The tools that are on for this event, in the order of dispatch.
struct TOrder {
    TMouseTool* Tools[4] = {};
    int Count = 0;
    void Add(bool on, TMouseTool* tool) {
        if (on && tool) Tools[Count++] = tool;
    }
};

TOrder MoveOrder(const TToolFlags& flags, const TToolSet& tools) {
    TOrder order;
    order.Add(flags.AngledText, tools.AngledText);
    order.Add(flags.Eraser, tools.Eraser);
    order.Add(flags.Crop, tools.Crop);
    order.Add(flags.Element && flags.ElementPlacing, tools.Element);
    return order;
}

}  // namespace

bool AnyToolOn(const TToolFlags& flags) {
    return flags.AngledText || flags.Eraser || flags.Crop || flags.Element;
}

void DispatchPress(const TToolFlags& flags, const TToolSet& tools, TToolSurface& surface,
                   const TMouseEvent& event) {
    TOrder order;
    order.Add(flags.AngledText, tools.AngledText);
    order.Add(flags.Eraser, tools.Eraser);
    order.Add(flags.Crop, tools.Crop);
    order.Add(flags.Element, tools.Element);
    for (int i = 0; i < order.Count; ++i) order.Tools[i]->Press(surface, event);
}

void DispatchMove(const TToolFlags& flags, const TToolSet& tools, TToolSurface& surface,
                  const TMouseEvent& event) {
    const TOrder order = MoveOrder(flags, tools);
    for (int i = 0; i < order.Count; ++i) {
        order.Tools[i]->Hover(surface, event);
        if (event.LeftDown) order.Tools[i]->Drag(surface, event);
    }
}

void DispatchLeftRelease(const TToolFlags& flags, const TToolSet& tools, TToolSurface& surface,
                         const TMouseEvent& event) {
    TOrder order;
    order.Add(flags.AngledText, tools.AngledText);
    order.Add(flags.Eraser, tools.Eraser);
    order.Add(flags.Crop, tools.Crop);
    order.Add(flags.Element && flags.ElementPlacing && event.Ctrl, tools.Element);
    for (int i = 0; i < order.Count; ++i) order.Tools[i]->Release(surface, event);
}

}  // namespace pyrolux

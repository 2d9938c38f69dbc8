#pragma once
// The dispatcher of the picture's mouse events: which tools run, in which order.
//
//   move:          angled text (Hover), eraser (Hover, then Drag while the left button
//                  is held), crop frame (Hover), element (Hover, only while placing
//                  with the mouse is chosen);
//   left release:  angled text, eraser, crop frame, element (only while placing with
//                  the mouse is chosen and Ctrl is held at the release), each Release.
//
// Several tools may be on at once; each runs in its place of that order. A tool that
// fails ends the dispatch there: the tools before it have done their part, the tools
// after it are skipped. Panning the view, which happens only while no tool is on, is
// the window's.

#include "tools/mouse_tool.h"

namespace pyrolux {

// The tool flags as the window keeps them, and the element tool's "place with the
// mouse" check box.
struct TToolFlags {
    bool AngledText = false;
    bool Eraser = false;
    bool Crop = false;
    bool Element = false;
    bool ElementPlacing = false;
};

// Whether any tool is on: dragging then does not pan.
bool AnyToolOn(const TToolFlags& flags);

// The four tools; a null tool is skipped.
struct TToolSet {
    TMouseTool* AngledText = nullptr;
    TMouseTool* Eraser = nullptr;
    TMouseTool* Crop = nullptr;
    TMouseTool* Element = nullptr;
};

// A press with any button: the tools that are on get Press, in the order above.
void DispatchPress(const TToolFlags& flags, const TToolSet& tools, TToolSurface& surface,
                   const TMouseEvent& event);
// A move over the picture.
void DispatchMove(const TToolFlags& flags, const TToolSet& tools, TToolSurface& surface,
                  const TMouseEvent& event);
// A release of the left button (other buttons never reach the tools).
void DispatchLeftRelease(const TToolFlags& flags, const TToolSet& tools, TToolSurface& surface,
                         const TMouseEvent& event);

}  // namespace pyrolux

#pragma once
// The eraser: a disc of the chosen radius, white (or black), painted into the work
// picture at every left release and at every move with the left button held. Under
// the mouse the view shows its footprint: the disc white with a green outline, or
// black with a white one.

#include <functional>
#include <string>

#include "tools/mouse_tool.h"

namespace pyrolux {

struct TEraserSettings {
    int Radius = 20;     // pixels
    bool Black = false;  // paint black instead of white
};

class TEraserTool final : public TMouseTool {
public:
    // The settings as the controls hold them, read at every event.
    explicit TEraserTool(std::function<TEraserSettings()> settings)
        : settings_(std::move(settings)) {}

    // The footprint at the mouse, on a freshly drawn view.
    void Hover(TToolSurface& surface, const TMouseEvent& event) override;
    // One dab each.
    void Drag(TToolSurface& surface, const TMouseEvent& event) override { Dab(surface, event.At); }
    void Release(TToolSurface& surface, const TMouseEvent& event) override {
        Dab(surface, event.At);
    }

    // The disc bounded by the picture point under `at` plus and minus the radius, filled
    // and outlined in the dab's colour, into the work picture; then the view is drawn
    // again.
    void Dab(TToolSurface& surface, TPoint at);

private:
    std::function<TEraserSettings()> settings_;
};

// The radius label of the eraser group. With the language pack's texts of "eraser_text"
// and "zpoint" (`eraserText` not empty): eraserText + ": " + radius + unitWord; otherwise
// "Размер (радиус): " + radius + the Russian unit word of the number: " точка" (1, 21,
// 31, ...), " точки" (2-4, 22-24, ...), " точек" (0, 5-20, 25-30, ...).
std::string EraserRadiusLabel(int radius, const std::string& eraserText,
                              const std::string& unitWord);

}  // namespace pyrolux

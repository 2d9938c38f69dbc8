/*
 * Paints discs into the work picture and shows their outline under the mouse. Hover draws only on
 * the view, while Dab, which serves both dragging and releasing, changes the work picture and
 * redraws the view from it. Both take the disc's centre from the picture point under the mouse.
 */
#include "tools/eraser_tool.h"

#include "core/numbers.h"

namespace pyrolux {
namespace {

// Green of the footprint's outline: red 0, green 128, blue 0.
constexpr TColor kFootprintOutline = RGBColor(0, 128, 0);

const char* RussianDots(int n) {
    const int lastTwo = (n < 0 ? -n : n) % 100;
    const int last = lastTwo % 10;
    // The teens are tested before the last digit, which would mislead: 112 gives lastTwo = 12 and
    // " точек", while 22 gives " точки".
    if (lastTwo >= 11 && lastTwo <= 14) return " точек";
    if (last == 1) return " точка";
    if (last >= 2 && last <= 4) return " точки";
    return " точек";
}

}  // namespace

void TEraserTool::Hover(TToolSurface& surface, const TMouseEvent& event) {
    const TEraserSettings settings = settings_();
    const TViewPlacement placement = surface.Placement();
    const TPoint centre = ViewToPicture(placement, event.At);
    const int r = settings.Radius;
    // Converting the corners, not the radius, makes the footprint follow the scale at which the
    // view shows the picture.
    const TPoint from = PictureToView(placement, {centre.X - r, centre.Y - r});
    const TPoint to = PictureToView(placement, {centre.X + r, centre.Y + r});

    TCanvas& canvas = surface.RedrawView().Canvas();
    canvas.Brush = TBrush{settings.Black ? clBlack : clWhite, TBrushStyle::bsSolid};
    canvas.Pen = TPen{settings.Black ? clWhite : kFootprintOutline, TPenStyle::psSolid, 1};
    canvas.Ellipse(from.X, from.Y, to.X, to.Y);
    surface.ShowView();
}

void TEraserTool::Dab(TToolSurface& surface, TPoint at) {
    const TEraserSettings settings = settings_();
    const TPoint centre = ViewToPicture(surface.Placement(), at);
    const int r = settings.Radius;
    const TColor colour = settings.Black ? clBlack : clWhite;
    TCanvas& canvas = surface.WorkPicture().Canvas();
    canvas.Brush = TBrush{colour, TBrushStyle::bsSolid};
    // The pen has the fill's colour, so the dab gets no rim of whatever pen the canvas held
    // before.
    canvas.Pen = TPen{colour, TPenStyle::psSolid, 1};
    canvas.Ellipse(centre.X - r, centre.Y - r, centre.X + r, centre.Y + r);
    surface.RedrawView();
}

std::string EraserRadiusLabel(int radius, const std::string& eraserText,
                              const std::string& unitWord) {
    if (!eraserText.empty()) return eraserText + ": " + IntToStr(radius) + unitWord;
    return "Размер (радиус): " + IntToStr(radius) + RussianDots(radius);
}

}  // namespace pyrolux

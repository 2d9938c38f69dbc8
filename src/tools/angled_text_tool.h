#pragma once
// The angled text: one line of text at an angle of 0 to 360 degrees, in the font of the
// font dialog, black or inverted (white), with or without a one-pixel contour in the
// other colour. A move shows the text under the mouse on the view; each left release
// stamps it into the work picture at the picture point under the mouse.
//
// The glyphs are drawn without anti-aliasing, as all text of the canvas is: grey edge
// pixels would be turned into scattered dots around every letter, and holes in its
// strokes, when the picture is made into dots for burning.

#include <functional>
#include <string>
#include <string_view>

#include <QFont>

#include "tools/overlay_tool.h"

namespace pyrolux {

// Turns the canvas's font to the angle (whole degrees, counter-clockwise on screen):
// its escapement becomes angle × 10 tenths of a degree; face, size, style and colour
// stay as they were.
void SetCanvasFontAngle(TCanvas& canvas, int angle);

// Draws the UTF-8 text at p (the top-left corner of its first character's cell before
// the turn) in the canvas's font: black, or white when inverted; with the contour, the
// text is first drawn in the other colour at the four diagonal neighbours of p. The
// canvas's font colour is changed; its background mode is left as it is.
void DrawAngledText(TCanvas& canvas, TPoint p, std::string_view text, bool contour, bool inverted);

// What the tool's controls hold, read at every event.
struct TAngledTextSettings {
    std::string Text;  // UTF-8
    int Angle = 45;    // whole degrees
    bool Contour = false;
    bool Inverted = false;
    QFont Font;  // the font dialog's font
};

class TAngledTextTool final : public TOverlayTool {
public:
    explicit TAngledTextTool(std::function<TAngledTextSettings()> settings)
        : settings_(std::move(settings)) {}

protected:
    // On the view at the mouse, in view coordinates.
    void DrawPreview(TBitmap& view, TPoint viewPosition) override;
    // On the work picture at the picture point under the mouse.
    void DrawStamp(TBitmap& work, TPoint picturePosition) override;

private:
    void Draw(TCanvas& canvas, TPoint at, const TAngledTextSettings& settings);
    std::function<TAngledTextSettings()> settings_;
};

}  // namespace pyrolux

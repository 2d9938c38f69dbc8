#include "tools/angled_text_tool.h"

namespace pyrolux {

void SetCanvasFontAngle(TCanvas& canvas, int angle) { canvas.Font.Orientation = angle * 10; }

void DrawAngledText(TCanvas& canvas, TPoint p, std::string_view text, bool contour, bool inverted) {
    const TColor letters = inverted ? clWhite : clBlack;
    if (contour) {
        // The four diagonal copies alone make the contour: an orthogonal neighbour of a
        // glyph pixel is left as it was unless a diagonal copy covers it.
        canvas.Font.Color = inverted ? clBlack : clWhite;
        canvas.TextOut(p.X + 1, p.Y + 1, text);
        canvas.TextOut(p.X - 1, p.Y - 1, text);
        canvas.TextOut(p.X - 1, p.Y + 1, text);
        canvas.TextOut(p.X + 1, p.Y - 1, text);
    }
    canvas.Font.Color = letters;
    canvas.TextOut(p.X, p.Y, text);
}

void TAngledTextTool::Draw(TCanvas& canvas, TPoint at, const TAngledTextSettings& settings) {
    canvas.Font.Font = settings.Font;
    canvas.Font.Color = clBlack;
    SetCanvasFontAngle(canvas, settings.Angle);
    canvas.BackgroundMode = TBackgroundMode::bmTransparent;
    DrawAngledText(canvas, at, settings.Text, settings.Contour, settings.Inverted);
}

void TAngledTextTool::DrawPreview(TBitmap& view, TPoint viewPosition) {
    Draw(view.Canvas(), viewPosition, settings_());
}

void TAngledTextTool::DrawStamp(TBitmap& work, TPoint picturePosition) {
    Draw(work.Canvas(), picturePosition, settings_());
}

}  // namespace pyrolux

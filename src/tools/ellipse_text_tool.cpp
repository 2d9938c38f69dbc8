/*
 * Draws a padded line of text around an ellipse set in from the picture's edges. Preview and stamp
 * share Draw, which pads and converts the text, sets the font and paints the contour and the text.
 * They differ only in the target canvas and in whether the ellipse's corners are converted to view
 * coordinates.
 */
#include "tools/ellipse_text_tool.h"

#include "core/error.h"
#include "core/text_encoding.h"
#include "filters/ellipse_text_geometry.h"

namespace pyrolux {
namespace {

// The first character of a UTF-8 text that Windows-1251 does not hold, or an empty
// string when it holds them all.
std::string FirstCharacterOutsideCp1251(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = at + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character: for C3 A9 the loop steps over A9,
        // so both bytes are tested as one character.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
            ++next;
        const std::string_view character = text.substr(at, next - at);
        // A character the code page lacks does not survive the round trip, so a difference marks
        // it.
        if (Cp1251ToUtf8(Utf8ToCp1251(character)) != character) return std::string(character);
        at = next;
    }
    return {};
}

void Draw(TCanvas& canvas, TPoint c1, TPoint c2, const TEllipseTextSettings& settings,
          const TEllipseTextShift& shift) {
    const std::string text = PaddedEllipseText(settings.Text, shift);
    canvas.Font.Font = settings.Font;
    canvas.Font.Orientation = 0;
    DrawEllipseTextColoured(canvas, c1, c2, text, settings.Contour, settings.Inverted);
}

}  // namespace

// From A = 2, B = 0, three presses give 1/1, 0/2 and 0/3: the total stays the same until the front
// runs out, then grows.
void EllipseTextUp(TEllipseTextShift& shift) {
    shift.B += 1;
    shift.A -= 1;
    if (shift.A < 0) shift.A = 0;
}

void EllipseTextDown(TEllipseTextShift& shift) {
    shift.B -= 1;
    if (shift.B < 0) shift.B = 0;
    shift.A += 1;
}

std::string PaddedEllipseText(std::string_view text, const TEllipseTextShift& shift) {
    const std::string outside = FirstCharacterOutsideCp1251(text);
    if (!outside.empty())
        throw Error("Знак «" + VisibleText(outside) +
                    "» нельзя написать вдоль эллипса: его нет в кодировке Windows-1251.");
    // The counts must not be negative, as the cast would turn -1 into a huge length; the two
    // spinner functions stop at 0 for this.
    return std::string(static_cast<std::size_t>(shift.A), ' ') + Utf8ToCp1251(text) +
           std::string(static_cast<std::size_t>(shift.B), ' ');
}

void DrawEllipseTextColoured(TCanvas& canvas, TPoint c1, TPoint c2, std::string_view text,
                             bool contour, bool inverted) {
    canvas.Font.Color = inverted ? clBlack : clWhite;
    if (contour) {
        // The diagonal copies go first, so that the text drawn over them leaves only their edges
        // showing.
        const TPoint offsets[] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
        for (const TPoint d : offsets)
            DrawTextAroundEllipse(canvas, {c1.X + d.X, c1.Y + d.Y}, {c2.X + d.X, c2.Y + d.Y}, text);
    }
    canvas.Font.Color = inverted ? clWhite : clBlack;
    DrawTextAroundEllipse(canvas, c1, c2, text);
}

void PreviewEllipseText(TBitmap& view, TViewPlacement placement, TSize work,
                        const TEllipseTextSettings& settings, const TEllipseTextShift& shift) {
    const int m = settings.Margin;
    Draw(view.Canvas(), PictureToView(placement, {m, m}),
         PictureToView(placement, {work.cx - m, work.cy - m}), settings, shift);
}

void StampEllipseText(TBitmap& work, const TEllipseTextSettings& settings,
                      const TEllipseTextShift& shift) {
    // A 640 x 400 picture with a margin of 20 gives the corners (20, 20) and (620, 380).
    const int m = settings.Margin;
    Draw(work.Canvas(), {m, m}, {work.Width() - m, work.Height() - m}, settings, shift);
}

}  // namespace pyrolux

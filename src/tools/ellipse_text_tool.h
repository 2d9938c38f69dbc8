#pragma once
// The text along an ellipse: a line of text laid once around the ellipse inscribed in
// the work picture less a margin on every side, each character turned to follow the
// outline, black or inverted, with or without a contour. The text is padded with
// spaces at both ends; moving spaces from one end to the other moves the text around
// the ellipse. The tool has no mouse mode: its preview is drawn on every change of its
// controls, and its Apply draws into the work picture.

#include <string>
#include <string_view>

#include <QFont>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/view.h"

namespace pyrolux {

// The spaces put in front of (A) and behind (B) the text; never negative.
struct TEllipseTextShift {
    int A = 0;
    int B = 0;
};

// The spinner's up button: one more space behind, one fewer in front (none below 0).
void EllipseTextUp(TEllipseTextShift& shift);
// Its down button: one fewer behind (none below 0), one more in front.
void EllipseTextDown(TEllipseTextShift& shift);

// A.. spaces, the UTF-8 text, B spaces, in Windows-1251, the code page in which the
// characters are counted and measured. A text with a character that Windows-1251 does
// not hold is refused with a message naming it.
std::string PaddedEllipseText(std::string_view text, const TEllipseTextShift& shift);

// Draws the Windows-1251 text around the ellipse in the rectangle from c1 to c2 in the
// canvas's font: black, or white when inverted; with the contour, first four copies in
// the other colour around the ellipses one pixel off on the diagonals.
void DrawEllipseTextColoured(TCanvas& canvas, TPoint c1, TPoint c2, std::string_view text,
                             bool contour, bool inverted);

// What the tool's controls hold.
struct TEllipseTextSettings {
    std::string Text;  // UTF-8
    int Margin = 20;   // pixels from every edge of the work picture
    bool Contour = false;
    bool Inverted = false;
    QFont Font;  // the font dialog's font
};

// The preview on a freshly drawn view: the text around the ellipse of a work picture
// of the given size, where the view shows that ellipse.
void PreviewEllipseText(TBitmap& view, TViewPlacement placement, TSize work,
                        const TEllipseTextSettings& settings, const TEllipseTextShift& shift);
// The text drawn into the work picture around its ellipse.
void StampEllipseText(TBitmap& work, const TEllipseTextSettings& settings,
                      const TEllipseTextShift& shift);

}  // namespace pyrolux

#pragma once
// The program-wide state that the commands of the main window share: the pictures and
// their pixel accessors, the view offsets and the drag state, the dot size, the
// zero-point flags, the tool flags and the texts of the language pack.
//
// The main window owns one TSharedState for the whole run. The pictures exist with it
// (empty until start-up fills them), the accessors are made by CreateAccessors, and
// FreePictures frees both at shut-down; commands borrow them and never free
// or replace them. Routines outside the window take what they work on as parameters.

#include <array>
#include <memory>
#include <string>

#include "core/random.h"
#include "image/bitmap.h"
#include "quickPixel/quick_pixels.h"

namespace pyrolux {

struct TSharedState {
    // The picture as opened or last committed; filters start from it.
    TBitmap SourceBitmap;
    // The picture that is shown, edited and turned into G-code.
    TBitmap WorkBitmap;
    // The element picture as chosen or loaded, and after scaling or rotation.
    TBitmap ElementBitmap;
    TBitmap ElementWorkBitmap;
    // The off-screen frame of the view.
    TBitmap ViewBitmap;
    // Scratch pictures of the vignette.
    TBitmap VignetteScratch1;
    TBitmap VignetteScratch2;
    TBitmap VignetteScratch3;
    TBitmap VignetteScratch4;
    // Pixel accessors, created unattached at start-up; each operation attaches them
    // again before use. Declared after the pictures so that they go first.
    std::unique_ptr<TQuickPixels> SourcePixels;
    std::unique_ptr<TQuickPixels> WorkPixels;

    // Where WorkBitmap's top-left pixel lies in the view, in view pixels.
    int ViewOffsetX = 0;
    int ViewOffsetY = 0;
    // A mouse button is held on the picture.
    bool ViewDragging = false;
    // The mouse position at the last press on the picture.
    int DragStartX = 0;
    int DragStartY = 0;
    // Minus the view offset at the start of the current drag: the new offset is the
    // mouse position minus the drag start minus the drag base.
    int DragBaseX = 0;
    int DragBaseY = 0;

    // The dot size read from the dot-size field, its inverse, and that rounded: the
    // rulers' millimetre step in pixels. Set together by SetDotSize.
    double DotSizeMm = 0;
    double DotsPerMm = 0;
    int DotsPerMmRounded = 0;

    // Copies of the zero-point radio buttons (the centre has no flag).
    bool ZeroBottomLeft = false;
    bool ZeroBottomRight = false;
    bool ZeroTopLeft = false;
    bool ZeroTopRight = false;

    int VignetteRadius = 0;
    bool VignetteRectangular = true;

    // Tool flags, set by the tools' menu commands and read by the picture's mouse
    // handlers.
    bool AngledTextActive = false;
    bool EraserActive = false;
    bool CropToolActive = false;
    bool ElementToolActive = false;

    // Blanks before and after the text laid around the ellipse.
    int EllipseTextShiftA = 0;
    int EllipseTextShiftB = 0;

    // The dot-correction panel works in grey shades (true) or in dots (false).
    bool DotCorrectionGrey = false;

    // The program's one random generator (the random thresholds, the scatter filters).
    TRandomGenerator Random;

    // Texts of the language pack; all empty while the interface is Russian.
    std::array<std::string, 50> LangText;
};

// DotSizeMm := mm; DotsPerMm := 1 / mm; DotsPerMmRounded := DotsPerMm rounded to the
// nearest integer, halves to even. A dot size of 0 raises the division error, before
// anything is changed.
void SetDotSize(TSharedState& state, double mm);

// Copies the zero-point radio buttons into the flags: bottom-left is rb1, top-left
// rb2, bottom-right rb3, top-right rb4.
void SetZeroPointFlags(TSharedState& state, bool bottomLeft, bool topLeft, bool bottomRight,
                       bool topRight);

// Makes the two accessors, not attached to any picture.
void CreateAccessors(TSharedState& state);

// Frees the accessors and the pictures, in the order of the shut-down sequence.
void FreePictures(TSharedState& state);

}  // namespace pyrolux

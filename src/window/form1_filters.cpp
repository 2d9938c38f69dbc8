// The filters of the menu "Инструменты" and Apply. A filter reads the source picture
// and writes its result into the work picture, which the view shows: a preview that
// the next filter replaces, since each starts again from the source. Apply makes the
// result the new source picture.

#include "window/form1.h"
#include "filters/dither.h"
#include "filters/threshold.h"

namespace pyrolux {

void TForm1::btn2Click() {
    BlackAndWhite(Shared.SourceBitmap, Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
}

void TForm1::btn3Click() {
    DitherToDots(Shared.SourceBitmap, Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
}

void TForm1::btn4Click() {
    // Copies are deep, so after this one the two pictures are equal and independent.
    Shared.SourceBitmap = Shared.WorkBitmap;
    AttachPixels(*Shared.SourcePixels, Shared.SourceBitmap);
    redraw(Shared.SourceBitmap);
}

void TForm1::N5Click() {
    btn3Click();
}

void TForm1::N9Click() {
    btn2Click();
}

}  // namespace pyrolux

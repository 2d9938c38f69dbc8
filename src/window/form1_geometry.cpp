// The whole-picture operations of the menu "Редактировать": mirroring, the quarter
// turns and inversion. They differ in what they do with a filter result not yet
// applied: the mirrors and the anticlockwise turn start again from the source picture
// and drop it, the clockwise turn and inversion work on the work picture and keep it.

#include <QLineEdit>

#include "core/numbers.h"
#include "image/geometry.h"
#include "window/form1.h"

namespace pyrolux {
namespace {

constexpr double kClockwise = 90;
constexpr double kAnticlockwise = 270;

// Turns the work picture, at 24 bits as the rotation works, with a white background,
// and brings it back to 32 bits.
void TurnWorkPicture(TSharedState& shared, double angle) {
    shared.WorkBitmap.SetPixelFormat(TPixelFormat::pf24bit);
    RotateBitmap(shared.WorkBitmap, clWhite, angle);
    shared.WorkBitmap.SetPixelFormat(TPixelFormat::pf32bit);
}

}  // namespace

void TForm1::N13Click() {
    RememberStep("Отразить по горизонтали");
    Shared.WorkBitmap = Shared.SourceBitmap;
    MirrorBitmap(Shared.WorkBitmap, TMirrorDirection::LeftRight);
    Shared.WorkBitmap.SetPixelFormat(TPixelFormat::pf32bit);
    CommitGeometry();
}

void TForm1::N14Click() {
    RememberStep("Отразить по вертикали");
    Shared.WorkBitmap = Shared.SourceBitmap;
    MirrorBitmap(Shared.WorkBitmap, TMirrorDirection::TopBottom);
    Shared.WorkBitmap.SetPixelFormat(TPixelFormat::pf32bit);
    CommitGeometry();
}

void TForm1::N901Click() {
    RememberStep("Повернуть на 90 град. CW");
    TurnWorkPicture(Shared, kClockwise);
    CommitGeometry();
    ShowPictureSize(Shared.WorkBitmap.Width(), Shared.WorkBitmap.Height(),
                    StrToFloat(edt1->text().toStdString()));
}

void TForm1::N90CCW1Click() { btn21Click(); }

void TForm1::btn21Click() {
    RememberStep("Повернуть на 90 град. CCW");
    Shared.WorkBitmap = Shared.SourceBitmap;
    TurnWorkPicture(Shared, kAnticlockwise);
    CommitGeometry();
    ShowPictureSize(Shared.WorkBitmap.Width(), Shared.WorkBitmap.Height(),
                    StrToFloat(edt1->text().toStdString()));
}

// The mirrored or turned work picture becomes the source picture too, and is shown.
void TForm1::CommitGeometry() {
    Shared.SourceBitmap = Shared.WorkBitmap;
    AttachPixels(*Shared.SourcePixels, Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
}

void TForm1::N8Click() {
    RememberStep("Инвертировать");
    // The work picture, with a filter result not yet applied, becomes the source
    // picture uninverted; only the work picture is inverted, so the next operation that
    // starts from the source works on the picture as it was.
    Shared.SourceBitmap = Shared.WorkBitmap;
    AttachPixels(*Shared.SourcePixels, Shared.SourceBitmap);
    InvertBitmap(Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
}

}  // namespace pyrolux

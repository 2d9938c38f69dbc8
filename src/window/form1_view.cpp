// The view of the main window: redraw, the zero point, the dot size and its spinner,
// the millimetre and dpi fields, scaling to a size in millimetres and the resize event.

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>

#include "window/form1.h"
#include "core/numbers.h"
#include "image/canvas.h"
#include "image/view.h"
#include "window/picture_area.h"
#include "window/status_line.h"

namespace pyrolux {
namespace {

// Millimetres per inch.
constexpr long double kInch = 25.4L;
// The spinner's step and its lower limit, in extended precision.
constexpr long double kSpinStep = 0.01L;
constexpr long double kSpinFloor = 0.02L;

// A field's number in extended precision, and as a double, the type the dot size is
// held in.
long double NumberIn(const QLineEdit* field) { return StrToFloatExt(field->text().toStdString()); }
double DoubleIn(const QLineEdit* field) { return StrToFloat(field->text().toStdString()); }

void SetNumber(QLineEdit* field, long double value) {
    field->setText(QString::fromStdString(FloatToStr(value)));
}

// A pixel count computed in floating point, limited to the range of an int; the
// picture itself refuses sizes it cannot hold.
int PixelCount(long double value) {
    std::int64_t rounded = RoundHalfEven(value);
    return static_cast<int>(std::clamp<std::int64_t>(rounded, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

}  // namespace

void TForm1::redraw(const TBitmap& bitmap) {
    TViewLayout layout;
    layout.Width = img1->width();
    layout.Height = img1->height();
    layout.OffsetX = Shared.ViewOffsetX;
    layout.OffsetY = Shared.ViewOffsetY;
    layout.DotsPerMm = Shared.DotsPerMm;
    layout.DotsPerMmRounded = Shared.DotsPerMmRounded;
    layout.Corner = ZeroPointOf(Shared.ZeroBottomLeft, Shared.ZeroTopLeft, Shared.ZeroBottomRight,
                                 Shared.ZeroTopRight);
    ComposeView(Shared.ViewBitmap, bitmap, layout);
    ShowViewBitmap();
}

void TForm1::ShowViewBitmap() { img1->ShowFrame(ViewImage(Shared.ViewBitmap)); }

// ---- zero point ----

void TForm1::rb1Click() { ZeroPointClick(); }
void TForm1::rb2Click() { ZeroPointClick(); }
void TForm1::rb3Click() { ZeroPointClick(); }
void TForm1::rb4Click() { ZeroPointClick(); }

void TForm1::ZeroPointClick() {
    SetZeroPointFlags(Shared, rb1->isChecked(), rb2->isChecked(), rb3->isChecked(), rb4->isChecked());
    redraw(Shared.WorkBitmap);
}

// ---- dot size ----

void TForm1::vrspnr1UpClick() {
    double d = DoubleIn(edt1);
    // The step is taken in extended precision and stored as a double, so that steps
    // stay on whole hundredths (0.99 up gives 1).
    if (d < 1) d = static_cast<double>(static_cast<long double>(d) + kSpinStep);
    SetNumber(edt1, d);
    RefreshWorkSizeFromDotSize();
}

void TForm1::vrspnr1DownClick() {
    double d = DoubleIn(edt1);
    // The double nearest to 0.02 lies just above the extended 0.02, so 0.02 still
    // steps down to 0.01.
    if (static_cast<long double>(d) > kSpinFloor)
        d = static_cast<double>(static_cast<long double>(d) - kSpinStep);
    SetNumber(edt1, d);
    RefreshWorkSizeFromDotSize();
}

void TForm1::RefreshWorkSizeFromDotSize() {
    SetNumber(edt4, Divide(kInch, NumberIn(edt1)));
    SetNumber(edt2, NumberIn(edt5) * NumberIn(edt1));
    SetNumber(edt3, NumberIn(edt6) * NumberIn(edt1));
    SetDotSize(Shared, DoubleIn(edt1));
    redraw(Shared.WorkBitmap);
}

void TForm1::edt1KeyPress(char key) {
    if (key != '\r') return;
    long double mm = NumberIn(edt1);
    NumberIn(edt4);
    SetNumber(edt4, Divide(kInch, mm));
}

void TForm1::edt4KeyPress(char key) {
    if (key != '\r') return;
    NumberIn(edt1);
    long double dpi = NumberIn(edt4);
    SetNumber(edt1, Divide(kInch, dpi));
}

// ---- scaling to a size in millimetres ----

void TForm1::btn5Click() { ScaleToMillimetres(edt2, true); }

void TForm1::btn6Click() { ScaleToMillimetres(edt3, false); }

void TForm1::ScaleToMillimetres(QLineEdit* target, bool byWidth) {
    if (edt1->text().isEmpty() || target->text().isEmpty()) return;
    TBitmap& source = Shared.SourceBitmap;
    const double a = DoubleIn(edt1);
    const long double t = NumberIn(target);
    const int side = byWidth ? source.Width() : source.Height();
    const double k = static_cast<double>(Divide(side * static_cast<long double>(a), t));
    const int width = PixelCount(Divide(source.Width(), k));
    const int height = PixelCount(Divide(source.Height(), k));

    source.SetSize(width, height);
    source.Canvas().StretchDrawHalftone(Bounds(0, 0, width, height), Shared.WorkBitmap);

    SetNumber(edt2, static_cast<long double>(a) * width);
    edt5->setText(QString::number(width));
    SetNumber(edt3, static_cast<long double>(a) * height);
    edt6->setText(QString::number(height));

    AttachPixels(*Shared.SourcePixels, source);
    Shared.WorkBitmap = source;
    repaint();
    redraw(Shared.WorkBitmap);
}

// ---- resize ----

void TForm1::FormCanResize() {
    repaint();
    redraw(Shared.WorkBitmap);
    stat1->FitToWindowWidth(width());
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Command([this] { FormCanResize(); });
}

}  // namespace pyrolux

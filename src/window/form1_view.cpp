// The view of the main window: redraw, the zero point, the dot size and its spinner,
// the millimetre and dpi fields, scaling to a size in millimetres and the resize event;
// the zoom of the view with its menu "Вид" and the zoom mode kept in the settings.

#include <algorithm>
#include <cstdint>
#include <utility>

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QResizeEvent>

#include "core/inifile.h"
#include "core/numbers.h"
#include "image/canvas.h"
#include "image/view.h"
#include "image/view_zoom.h"
#include "window/form1.h"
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
int PixelCount(long double value) { return ClampToInt(RoundHalfEven(value)); }

// The zoom mode in the program's own section of the settings file.
constexpr const char* kViewSection = "View";
constexpr const char* kZoomKey = "zoom";
// View pixels left free around a fitted picture, for the rulers and their labels.
constexpr int kFitMargin = 40;
// The view offsets of a picture just opened, one to one.
constexpr int kStartOffsetX = 35;
constexpr int kStartOffsetY = 5;

}  // namespace

void TForm1::redraw(const TBitmap& bitmap) {
    // Commands redraw after they changed the picture: the zoomed copy is made anew.
    zoomedView_.Invalidate();
    TViewLayout layout;
    layout.Width = img1->width();
    layout.Height = img1->height();
    layout.OffsetX = Shared.ViewOffsetX;
    layout.OffsetY = Shared.ViewOffsetY;
    layout.DotsPerMm = Shared.DotsPerMm;
    layout.DotsPerMmRounded = Shared.DotsPerMmRounded;
    layout.Corner = ZeroPointOf(Shared.ZeroBottomLeft, Shared.ZeroTopLeft, Shared.ZeroBottomRight,
                                Shared.ZeroTopRight);
    layout.Zoom = viewZoom_;
    ComposeView(Shared.ViewBitmap, bitmap, layout, &zoomedView_);
    ShowViewBitmap();
}

void TForm1::RedrawUnchanged() {
    TViewLayout layout;
    layout.Width = img1->width();
    layout.Height = img1->height();
    layout.OffsetX = Shared.ViewOffsetX;
    layout.OffsetY = Shared.ViewOffsetY;
    layout.DotsPerMm = Shared.DotsPerMm;
    layout.DotsPerMmRounded = Shared.DotsPerMmRounded;
    layout.Corner = ZeroPointOf(Shared.ZeroBottomLeft, Shared.ZeroTopLeft, Shared.ZeroBottomRight,
                                Shared.ZeroTopRight);
    layout.Zoom = viewZoom_;
    ComposeView(Shared.ViewBitmap, Shared.WorkBitmap, layout, &zoomedView_);
    ShowViewBitmap();
}

TViewPlacement TForm1::ViewPlacement() const {
    return {Shared.ViewOffsetX, Shared.ViewOffsetY, viewZoom_};
}

void TForm1::ShowViewBitmap() { img1->ShowFrame(ViewImage(Shared.ViewBitmap)); }

// ---- zero point ----

void TForm1::rb1Click() { ZeroPointClick(); }
void TForm1::rb2Click() { ZeroPointClick(); }
void TForm1::rb3Click() { ZeroPointClick(); }
void TForm1::rb4Click() { ZeroPointClick(); }

void TForm1::ZeroPointClick() {
    SetZeroPointFlags(Shared, rb1->isChecked(), rb2->isChecked(), rb3->isChecked(),
                      rb4->isChecked());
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
    RememberStep(byWidth ? "Масштаб по ширине" : "Масштаб по высоте");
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
    // A fitted view stays fitted to the area.
    if (viewFit_ && !Shared.WorkBitmap.Empty()) {
        const TFittedView fitted = FitView(Shared.WorkBitmap.Width(), Shared.WorkBitmap.Height(),
                                           img1->width(), img1->height(), kFitMargin);
        SetZoom({fitted.OffsetX, fitted.OffsetY, fitted.Zoom});
    }
    repaint();
    redraw(Shared.WorkBitmap);
    stat1->FitToWindowWidth(width());
}

// ---- zoom ----

void TForm1::CreateViewCommands() {
    View1 = menuBar()->addMenu(QStringLiteral("Вид"));
    View1->setObjectName("View1");
    // Before the help menu, which stays the last.
    menuBar()->insertMenu(N19->menuAction(), View1);
    auto item = [this](const char* name, const QString& caption, const QList<QKeySequence>& keys,
                       void (TForm1::*handler)()) {
        QAction* action = View1->addAction(caption);
        action->setObjectName(name);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this,
                [this, handler] { Command([&] { (this->*handler)(); }); });
        return action;
    };
    ViewFit1 = item("ViewFit1", QStringLiteral("По размеру окна"),
                    {QKeySequence(Qt::CTRL | Qt::Key_0)}, &TForm1::ViewFitClick);
    ViewOneToOne1 = item("ViewOneToOne1", QStringLiteral("Один к одному"),
                         {QKeySequence(Qt::CTRL | Qt::Key_1)}, &TForm1::ViewOneToOneClick);
    ViewZoomIn1 =
        item("ViewZoomIn1", QStringLiteral("Крупнее"),
             {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
             &TForm1::ViewZoomInClick);
    ViewZoomOut1 = item("ViewZoomOut1", QStringLiteral("Мельче"),
                        {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, &TForm1::ViewZoomOutClick);
    img1->OnWheel = [this](int x, int y, int deltaY, int deltaX, Qt::KeyboardModifiers modifiers) {
        Command([&] { img1MouseWheel(x, y, deltaY, deltaX, modifiers); });
    };
}

void TForm1::SetZoom(TViewPlacement placement) {
    Shared.ViewOffsetX = placement.OffsetX;
    Shared.ViewOffsetY = placement.OffsetY;
    viewZoom_ = placement.Zoom;
    ShowZoom();
}

void TForm1::ShowZoom() { stat1->SetPanelText(1, ZoomText(viewZoom_)); }

void TForm1::ViewFitClick() {
    viewFit_ = true;
    const TFittedView fitted = FitView(Shared.WorkBitmap.Width(), Shared.WorkBitmap.Height(),
                                       img1->width(), img1->height(), kFitMargin);
    SetZoom({fitted.OffsetX, fitted.OffsetY, fitted.Zoom});
    RedrawUnchanged();
}

void TForm1::ViewOneToOneClick() {
    viewFit_ = false;
    SetZoom(ZoomAbout(ViewPlacement(), {1, 1}, {img1->width() / 2, img1->height() / 2}));
    RedrawUnchanged();
}

void TForm1::ViewZoomInClick() {
    viewFit_ = false;
    SetZoom(ZoomAbout(ViewPlacement(), ZoomIn(viewZoom_), {img1->width() / 2, img1->height() / 2}));
    RedrawUnchanged();
}

void TForm1::ViewZoomOutClick() {
    viewFit_ = false;
    SetZoom(
        ZoomAbout(ViewPlacement(), ZoomOut(viewZoom_), {img1->width() / 2, img1->height() / 2}));
    RedrawUnchanged();
}

void TForm1::img1MouseWheel(int x, int y, int deltaY, int deltaX, Qt::KeyboardModifiers modifiers) {
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        // A notch (120) moves the view by kWheelScroll pixels, the picture following
        // the wheel as a page does.
        constexpr int kWheelScroll = 60;
        if (modifiers.testFlag(Qt::ShiftModifier)) std::swap(deltaX, deltaY);
        if (deltaX == 0 && deltaY == 0) return;
        Shared.ViewOffsetX += deltaX * kWheelScroll / 120;
        Shared.ViewOffsetY += deltaY * kWheelScroll / 120;
    } else {
        if (deltaY == 0) return;
        viewFit_ = false;
        SetZoom(ZoomAbout(ViewPlacement(), deltaY > 0 ? ZoomIn(viewZoom_) : ZoomOut(viewZoom_),
                          {x, y}));
    }
    if (Shared.ViewDragging) {
        // A pan that goes on continues from the new place.
        Shared.DragStartX = x;
        Shared.DragStartY = y;
        Shared.DragBaseX = -Shared.ViewOffsetX;
        Shared.DragBaseY = -Shared.ViewOffsetY;
    }
    RedrawUnchanged();
}

void TForm1::ApplyZoomMode() {
    if (viewFit_) {
        const TFittedView fitted = FitView(Shared.WorkBitmap.Width(), Shared.WorkBitmap.Height(),
                                           img1->width(), img1->height(), kFitMargin);
        SetZoom({fitted.OffsetX, fitted.OffsetY, fitted.Zoom});
    } else {
        // The picture's top-left pixel where a picture opens one to one.
        SetZoom({kStartOffsetX, kStartOffsetY, viewZoom_});
    }
}

void TForm1::ReadViewSettings(const TIniFile& ini) {
    const TZoomMode mode = ParseZoomMode(ini.ReadString(kViewSection, kZoomKey, ""));
    viewFit_ = mode.Fit;
    viewZoom_ = mode.Fit ? TZoom{} : mode.Zoom;
}

void TForm1::WriteViewSettings(TIniFile& ini) const {
    ini.WriteString(kViewSection, kZoomKey, ZoomModeText(viewFit_, viewZoom_));
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Command([this] { FormCanResize(); });
}

}  // namespace pyrolux

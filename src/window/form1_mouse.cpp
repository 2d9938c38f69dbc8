// The picture's mouse handlers: panning the view while no tool is on, and the mouse
// tools (angled text, eraser, crop frame, element), which the dispatcher runs in their
// fixed order while their flags are on. The eraser's group. The window's own surface:
// a release there gives the default cursor back.

#include <algorithm>
#include <cstdint>

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include "core/numbers.h"
#include "tools/picture_size.h"
#include "window/form1.h"

namespace pyrolux {
namespace {

// The window as the tools see it: the shared pictures and the view of the work picture.
// A tool that took a picture may have changed it: the next redraw makes the view's
// zoomed copy anew; a preview alone redraws from the copy kept.
class TWindowSurface final : public TToolSurface {
public:
    explicit TWindowSurface(TForm1& form) : form_(form) {}
    TBitmap& SourcePicture() override {
        changed_ = true;
        return form_.Shared.SourceBitmap;
    }
    TBitmap& WorkPicture() override {
        changed_ = true;
        return form_.Shared.WorkBitmap;
    }
    TBitmap& RedrawView() override {
        if (changed_) form_.redraw(form_.Shared.WorkBitmap);
        else form_.RedrawUnchanged();
        changed_ = false;
        return form_.Shared.ViewBitmap;
    }
    void ShowView() override { form_.ShowViewBitmap(); }
    TViewPlacement Placement() const override { return form_.ViewPlacement(); }

private:
    TForm1& form_;
    bool changed_ = false;
};

// The step of the history that a left release begins, if any: the stamp or the cut of
// the first tool that commits (an eraser stroke began at its press).
const char* ReleaseStep(const TToolFlags& flags, bool ctrl) {
    if (flags.AngledText) return "Текст под углом";
    if (flags.Crop) return "Обрезать в размер";
    if (flags.Element && flags.ElementPlacing && ctrl) return "Вставить элемент";
    return nullptr;
}

long double NumberIn(const QLineEdit* field) { return StrToFloatExt(field->text().toStdString()); }

// A dot count as a side of a frame; counts beyond an int are refused as too large by
// the cut, like any other size too large to be held.
int FrameSide(std::int64_t dots) { return ClampToInt(dots); }

}  // namespace

void TForm1::CreateMouseTools() {
    angledTextTool_ = std::make_unique<TAngledTextTool>([this] { return AngledTextSettings(); });
    eraserTool_ = std::make_unique<TEraserTool>([this] {
        return TEraserSettings{trckbr7->value(), chk9->isChecked()};
    });
    cropFrameTool_ = std::make_unique<TCropFrameTool>([this] { return CropFrameDots(); },
                                                      [this](TSize dots) { CropCut(dots); });
    elementTool_ = std::make_unique<TElementTool>(Shared.ElementWorkBitmap,
                                                  [this] { return ElementKeyColour(); });
    MouseTools = {angledTextTool_.get(), eraserTool_.get(), cropFrameTool_.get(),
                  elementTool_.get()};
}

TToolFlags TForm1::ToolFlags() const {
    return {Shared.AngledTextActive, Shared.EraserActive, Shared.CropToolActive,
            Shared.ElementToolActive, chk7->isChecked()};
}

// ---- the mouse handlers ----

void TForm1::img1MouseDown(int x, int y, Qt::MouseButton button) {
    Shared.ViewDragging = true;
    Shared.DragStartX = x;
    Shared.DragStartY = y;
    Shared.DragBaseX = -Shared.ViewOffsetX;
    Shared.DragBaseY = -Shared.ViewOffsetY;
    // The rulers follow the dot size and the zero point as they are now.
    SetDotSize(Shared, StrToFloat(edt1->text().toStdString()));
    SetZeroPointFlags(Shared, rb1->isChecked(), rb2->isChecked(), rb3->isChecked(),
                      rb4->isChecked());
    // An eraser stroke, from this press to the release, is one step.
    if (button == Qt::LeftButton && Shared.EraserActive) RememberStep("Ластик");
    TWindowSurface surface(*this);
    DispatchPress(ToolFlags(), MouseTools, surface, {{x, y}, false, false});
}

void TForm1::img1MouseMove(int x, int y, Qt::MouseButtons buttons) {
    const TToolFlags flags = ToolFlags();
    if (Shared.ViewDragging && !AnyToolOn(flags)) {
        // The picture follows the mouse from where it was at the press.
        Shared.ViewOffsetX = x - Shared.DragStartX - Shared.DragBaseX;
        Shared.ViewOffsetY = y - Shared.DragStartY - Shared.DragBaseY;
        RedrawUnchanged();
    }
    TWindowSurface surface(*this);
    DispatchMove(flags, MouseTools, surface, {{x, y}, buttons.testFlag(Qt::LeftButton), false});
}

void TForm1::img1MouseUp(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    Shared.ViewDragging = false;
    // The next drag starts from the offset in force now, also one set between drags.
    Shared.DragBaseX = -Shared.ViewOffsetX;
    Shared.DragBaseY = -Shared.ViewOffsetY;
    if (button != Qt::LeftButton) return;
    const TToolFlags flags = ToolFlags();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (const char* step = ReleaseStep(flags, ctrl)) RememberStep(step);
    TWindowSurface surface(*this);
    DispatchLeftRelease(flags, MouseTools, surface, {{x, y}, false, ctrl});
}

void TForm1::FormMouseUp() {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

// ---- the crop frame's side of the window ----

// The frame: the crop width and height in millimetres at the dot size, read afresh.
TSize TForm1::CropFrameDots() const {
    const long double d = NumberIn(edt1);
    const std::int64_t w = MillimetresToDots(NumberIn(edt19), d);
    const std::int64_t h = MillimetresToDots(NumberIn(edt20), d);
    return {FrameSide(w), FrameSide(h)};
}

// A finished cut: the work-size fields show the frame, and the crop tool is off.
void TForm1::CropCut(TSize dots) {
    edt2->setText(QString::fromStdString(FloatToStr(NumberIn(edt19))));
    edt3->setText(QString::fromStdString(FloatToStr(NumberIn(edt20))));
    edt5->setText(QString::number(dots.cx));
    edt6->setText(QString::number(dots.cy));
    grp6->hide();
    Shared.CropToolActive = false;
}

// ---- the eraser ----

void TForm1::N33Click() {
    Shared.EraserActive = true;
    grp3->show();
}

void TForm1::trckbr7Change() {
    vrlbl11->setText(QString::fromStdString(
        EraserRadiusLabel(trckbr7->value(), Shared.LangText[35], Shared.LangText[12])));
}

void TForm1::btn41Click() {
    grp3->hide();
    Shared.EraserActive = false;
    btn4Click();
}

void TForm1::btn40Click() {
    grp3->hide();
    Shared.EraserActive = false;
}

}  // namespace pyrolux

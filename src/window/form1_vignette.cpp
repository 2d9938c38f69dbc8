// The vignette panel grp1: its sliders, shape buttons, labels and the recompute.
#include <string>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include "filters/vignette.h"
#include "window/form1.h"

namespace pyrolux {

void TForm1::WireVignette() {
    vignetteTimer_ = new QTimer(this);
    vignetteTimer_->setSingleShot(true);
    vignetteTimer_->setInterval(0);
    connect(vignetteTimer_, &QTimer::timeout, this,
            [this] { Command([this] { VignetteRecompute(); }); });

    connect(N30, &QAction::triggered, this, [this] { Command([this] { N30Click(); }); });
    for (QRadioButton* button : {rb5, rb6})
        connect(button, &QRadioButton::toggled, this, [this, button](bool selected) {
            if (selected) Command([this, button] { button == rb5 ? rb5Click() : rb6Click(); });
        });
    connect(trckbr4, &QSlider::valueChanged, this,
            [this] { Command([this] { trckbr4Change(); }); });
    connect(trckbr5, &QSlider::valueChanged, this,
            [this] { Command([this] { trckbr5Change(); }); });
    connect(btn35, &QPushButton::clicked, this, [this] { Command([this] { btn35Click(); }); });
    connect(btn39, &QPushButton::clicked, this, [this] { Command([this] { btn39Click(); }); });
}

// Opening the panel computes the shape whose button is checked, so that the preview
// always matches the panel.
void TForm1::N30Click() {
    RememberStep("Виньетка");
    grp1->show();
    vignetteOpen_ = true;
    if (rb6->isChecked()) rb6Click();
    else rb5Click();
}

void TForm1::rb5Click() {
    Shared.VignetteRectangular = true;
    VignetteRecompute();
    VignetteLabels(true, true);
    trckbr5->setEnabled(true);
}

void TForm1::rb6Click() {
    Shared.VignetteRectangular = false;
    VignetteRecompute();
    VignetteLabels(true, true);
    trckbr5->setEnabled(false);
}

void TForm1::trckbr4Change() {
    VignettePost();
    VignetteLabels(true, false);
}

void TForm1::trckbr5Change() {
    VignettePost();
    VignetteLabels(false, true);
}

void TForm1::btn35Click() {
    VignetteFlush();
    btn4Click();
    grp1->hide();
    vignetteOpen_ = false;
}

// The preview stays in the work picture, uncommitted.
void TForm1::btn39Click() {
    VignetteFlush();
    grp1->hide();
    vignetteOpen_ = false;
}

void TForm1::VignettePost() {
    // Closed (a stored position set at start-up, a maximum lowered by a new picture),
    // the change recomputes at once.
    if (!vignetteOpen_) {
        VignetteRecompute();
        return;
    }
    vignetteTimer_->start();
}

void TForm1::VignetteFlush() {
    if (!vignetteTimer_->isActive()) return;
    vignetteTimer_->stop();
    VignetteRecompute();
}

void TForm1::VignetteRecompute() {
    vignetteTimer_->stop();
    Shared.VignetteRadius = trckbr5->value();
    ApplyVignette(Shared.SourceBitmap, trckbr4->value(),
                  TVignetteShape{Shared.VignetteRectangular, Shared.VignetteRadius}, vignetteState_,
                  Shared.WorkBitmap);
    redraw(Shared.WorkBitmap);
}

// With a language pack's "bleaching" the labels read its texts and the unit word of
// "zpoint"; otherwise the built-in Russian ones.
void TForm1::VignetteLabels(bool width, bool radius) {
    const std::string& bleaching = Shared.LangText[18];
    const std::string& unit = Shared.LangText[12];
    const std::string band = std::to_string(trckbr4->value());
    const std::string corner = std::to_string(trckbr5->value());
    if (width)
        vrlbl9->setText(QString::fromStdString(!bleaching.empty()
                                                   ? bleaching + " " + band + " " + unit
                                                   : "Осветление: " + band + " точек"));
    if (radius)
        vrlbl8->setText(QString::fromStdString(!bleaching.empty()
                                                   ? Shared.LangText[19] + " " + corner + " " + unit
                                                   : "Радиус: " + corner + " точек"));
}

}  // namespace pyrolux

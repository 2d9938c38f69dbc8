#include "window/status_line.h"

#include <algorithm>

#include <QLabel>

namespace pyrolux {

TStatusLine::TStatusLine(QWidget* parent) : QStatusBar(parent) {
    setObjectName("stat1");
    setSizeGripEnabled(false);
    setMouseTracking(true);
    for (int i = 0; i < kPanelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("stat1_panel%1").arg(i));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextInteractionFlags(Qt::NoTextInteraction);
        panel->setMouseTracking(true);
        // The first panel takes what the window leaves it, up to its width below.
        addWidget(panel, i == 0 ? 1 : 0);
        panels_[i] = panel;
    }
    FitToWindowWidth(1024);
}

std::string TStatusLine::PanelText(int index) const {
    return panels_.at(index)->text().toStdString();
}

void TStatusLine::SetPanelText(int index, const std::string& text) {
    panels_.at(index)->setText(QString::fromStdString(text));
}

int TStatusLine::PanelWidth(int index) const { return panels_.at(index)->maximumWidth(); }

void TStatusLine::FitToWindowWidth(int windowWidth) {
    // A maximum, not a fixed width: the status bar must never make the window wider.
    panels_[0]->setMinimumWidth(0);
    panels_[0]->setMaximumWidth(std::max(0, windowWidth - 240));
    panels_[1]->setFixedWidth(120);
    panels_[2]->setFixedWidth(120);
}

void TStatusLine::mouseMoveEvent(QMouseEvent* event) {
    // Moving over the status bar, its panels included, empties the status line.
    SetPanelText(0, "");
    QStatusBar::mouseMoveEvent(event);
}

}  // namespace pyrolux

/*
 * Builds two auto-repeating arrow buttons and passes each click to OnUp or OnDown; the callback is
 * looked up at the click, so the owner may set it after construction, and an empty one is skipped.
 */
#include "window/spinner.h"

#include <QBoxLayout>
#include <QToolButton>

namespace pyrolux {

TSpinner::TSpinner(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    bool vertical = orientation == Qt::Vertical;
    // RightToLeft puts up_, which is added first, on the right, where its arrow points.
    auto* layout =
        new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::RightToLeft, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    down_->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        // A click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        if (vertical) button->setFixedSize(18, 12);
        else button->setFixedSize(22, 20);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, [this] {
        if (OnUp) OnUp();
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        if (OnDown) OnDown();
    });
}

}  // namespace pyrolux

#pragma once
// TSpinner: a pair of small arrow buttons (up and down, or left and right) that step a
// value held elsewhere; each click runs OnUp or OnDown.

#include <functional>

#include <QWidget>

class QToolButton;

namespace pyrolux {

class TSpinner final : public QWidget {
public:
    TSpinner(Qt::Orientation orientation, QWidget* parent = nullptr);

    std::function<void()> OnUp;
    std::function<void()> OnDown;

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace pyrolux

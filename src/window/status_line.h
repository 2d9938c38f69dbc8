#pragma once
// TStatusLine: the main window's status bar stat1 with its three panels. The first
// panel (index 0) is the status line: the loader writes the path of the picture just
// opened into it, and moving the mouse over the bare side panel, the status bar or the
// window's own surface empties it. The other two panels stay empty. Their widths follow
// the window: the first is the window's width less 240, the others 120 each.

#include <array>
#include <string>

#include <QStatusBar>

class QLabel;

namespace pyrolux {

class TStatusLine final : public QStatusBar {
public:
    static constexpr int kPanelCount = 3;

    explicit TStatusLine(QWidget* parent = nullptr);

    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);
    // The width the panel is given (the most the first panel may take).
    int PanelWidth(int index) const;

    // Panel widths for a window of the given width.
    void FitToWindowWidth(int windowWidth);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::array<QLabel*, kPanelCount> panels_{};
};

}  // namespace pyrolux

#pragma once
// TScrollText: a one-line caption that scrolls itself from right to left when it is
// wider than the control, and stands still when it fits. It shows the description of
// the chosen post-processor.

#include <QString>
#include <QWidget>

class QTimer;

namespace pyrolux {

class TScrollText final : public QWidget {
public:
    explicit TScrollText(QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Step();

    QString caption_;
    int offset_ = 0;
    QTimer* timer_;
};

}  // namespace pyrolux

#include "window/form4.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include "core/clock.h"

namespace pyrolux {
namespace {

constexpr int kClientWidth = 473;
constexpr int kClientHeight = 52;
// The Cancel button to the right of the bar, inside the outline.
constexpr int kButtonWidth = 72;
constexpr int kButtonHeight = 22;
constexpr int kMargin = 8;
// The percentage and time left, right-aligned above the button.
constexpr int kHowFarWidth = 150;
// The estimate waits until the job has run this long, so that it rests on some rows.
constexpr std::uint64_t kEstimateAfterMs = 1000;

}  // namespace

QString ProgressText(int done, int total, std::uint64_t elapsedMs, bool english) {
    if (total <= 0) return {};
    done = std::clamp(done, 0, total);
    QString text = QStringLiteral("%1 %").arg(static_cast<int>(100LL * done / total));
    if (done == 0 || done == total || elapsedMs < kEstimateAfterMs) return text;
    const auto left = static_cast<std::uint64_t>(
        (static_cast<long double>(elapsedMs) * (total - done) / done + 999) / 1000);
    const std::uint64_t minutes = left / 60;
    const std::uint64_t seconds = left % 60;
    if (minutes > 0)
        text += english ? QStringLiteral("  ~%1 min %2 s")
                              .arg(minutes)
                              .arg(seconds, 2, 10, QLatin1Char('0'))
                        : QStringLiteral("  ~%1 мин %2 с")
                              .arg(minutes)
                              .arg(seconds, 2, 10, QLatin1Char('0'));
    else
        text += english ? QStringLiteral("  ~%1 s").arg(seconds)
                        : QStringLiteral("  ~%1 с").arg(seconds);
    return text;
}

bool CompositorDrawsTransparency() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

TForm4::TForm4(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      owner_(owner),
      transparent_(CompositorDrawsTransparency()) {
    setObjectName("Form4");
    setWindowTitle(QStringLiteral("Обрабатываю точки...."));
    setFixedSize(kClientWidth, kClientHeight);
    if (transparent_) setAttribute(Qt::WA_TranslucentBackground);

    lbl1 = new QLabel(QStringLiteral("Обрабатываю точки....."), this);
    lbl1->setObjectName("lbl1");
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setGeometry(kMargin, 4, kClientWidth - 3 * kMargin - 5 - kHowFarWidth, 18);

    lbl2 = new QLabel(this);
    lbl2->setObjectName("lbl2");
    lbl2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl2->setGeometry(kClientWidth - 5 - kMargin - kHowFarWidth, 4, kHowFarWidth, 18);

    const int buttonLeft = kClientWidth - 5 - kMargin - kButtonWidth;
    pb1 = new QProgressBar(this);
    pb1->setObjectName("pb1");
    pb1->setTextVisible(false);
    pb1->setGeometry(kMargin, 25, buttonLeft - 2 * kMargin, 16);
    pb1->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid #707070; background: #e8e8e8; }"
                       "QProgressBar::chunk { background: #2fa82f; }"));

    btn1 = new QPushButton(QStringLiteral("Отмена"), this);
    btn1->setObjectName("btn1");
    btn1->setAutoDefault(false);
    btn1->setGeometry(buttonLeft, 22, kButtonWidth, kButtonHeight);
    connect(btn1, &QPushButton::clicked, this, [this] { RequestCancel(); });
    // Escape works wherever the program has the keyboard: the main window keeps it
    // while the progress shows (this window takes no focus of its own).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::ApplicationShortcut);
    connect(escape, &QShortcut::activated, this, [this] { RequestCancel(); });
}

void TForm4::ShowCentred() {
    if (owner_) {
        QRect area = owner_->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void TForm4::Start(int maximum) {
    running_ = true;
    cancelRequested_ = false;
    // The position first: a range that shrinks below it would move it anyway.
    pb1->setValue(0);
    pb1->setRange(0, std::max(maximum, 0));
    pb1->setValue(0);
    btn1->setEnabled(true);
    qApp->installEventFilter(this);
    startedAt_ = clock_ ? clock_->TickCount() : 0;
    ShowHowFar();
    ShowCentred();
}

void TForm4::SetPosition(int position) {
    const int before = pb1->value();
    pb1->setValue(std::clamp(position, pb1->minimum(), pb1->maximum()));
    if (pb1->value() != before) ShowHowFar();
}

void TForm4::ShowHowFar() {
    const std::uint64_t elapsed = clock_ ? clock_->TickCount() - startedAt_ : 0;
    const QString text = ProgressText(pb1->value(), pb1->maximum(), elapsed, english_);
    if (lbl2->text() != text) lbl2->setText(text);
}

void TForm4::Finish() {
    running_ = false;
    qApp->removeEventFilter(this);
    hide();
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (running_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        RequestCancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm4::RequestCancel() {
    if (!running_ || cancelRequested_) return;
    cancelRequested_ = true;
    // One request is enough; the job stops at its next look.
    btn1->setEnabled(false);
    if (OnCancel) OnCancel();
}

void TForm4::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!transparent_) painter.fillRect(rect(), palette().window());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The rectangle from (0, 0) to (width - 5, height - 5), its right and bottom edges
    // exclusive as the window system draws them: QPainter's outline includes both ends.
    painter.drawRect(0, 0, width() - 6, height() - 6);
}

void TForm4::closeEvent(QCloseEvent* event) {
    // Closing the window while a job runs (a window manager's close key) is a cancel;
    // the window goes when the job has stopped.
    if (running_) {
        event->ignore();
        RequestCancel();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace pyrolux

/*
 * Builds a fixed-size dialog from pixel coordinates and keeps it for reuse: closing it through its
 * button only hides it, and ShowAbout brings the same object back. The constructor creates the
 * widgets as children of the dialog, which deletes them with itself. A click on the link passes
 * through a stored callback to lbl8Click, which gives the donation address to the URL opener. The
 * links and the opener are held by reference, so both must outlive the dialog.
 */
#include "window/form3.h"

#include <functional>
#include <initializer_list>

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "window/web_links.h"

namespace pyrolux {
namespace {

constexpr int kClientWidth = 359;
constexpr int kClientHeight = 226;

// A label that acts as a link: a click runs the action.
class TLinkLabel final : public QLabel {
public:
    TLinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a left button released inside the label counts, so dragging off the link before
        // letting go cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onClick_;
};

// The label spans the whole client width, so centring its text also centres it in the window.
QLabel* CentredLine(QWidget* parent, const char* name, const QString& text, int top, int height) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, top, kClientWidth, height);
    return label;
}

// Makes the description lines fit the window's width in one size: where the
// desktop's substitute for Tahoma is wider than Tahoma, the size comes down a little.
void FitToWidth(std::initializer_list<QLabel*> lines) {
    // The list must not be empty: its first label supplies the starting font for them all. The
    // size must be set in pixels, since pixelSize() gives -1 for a font sized in points and the
    // loop below would never shrink it. From 11 the size drops until the widest line takes at most
    // 351 pixels (359 - 8), or stops at 7 even if a line is still too wide.
    QFont font = (*lines.begin())->font();
    auto fits = [&] {
        for (QLabel* line : lines)
            if (QFontMetrics(font).horizontalAdvance(line->text()) > kClientWidth - 8) return false;
        return true;
    };
    while (font.pixelSize() > 7 && !fits()) font.setPixelSize(font.pixelSize() - 1);
    for (QLabel* line : lines) line->setFont(font);
}

}  // namespace

TForm3::TForm3(QWidget* parent, const TWebLinks& links, TUrlOpener& opener)
    : QDialog(parent), links_(links), opener_(opener) {
    setObjectName("Form3");
    setWindowTitle(QStringLiteral("О Программе"));
    setFixedSize(kClientWidth, kClientHeight);
    setModal(false);

    // Set before the labels are made, as FitToWidth reads the font they inherit from the dialog.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);

    lbl7 = CentredLine(this, "lbl7", QStringLiteral("Pyrolux 2020"), 14, 30);
    QFont title = tahoma;
    title.setPixelSize(21);
    lbl7->setFont(title);

    lbl2 = CentredLine(
        this, "lbl2", QStringLiteral("Программа для подготовки управляющих программ  по исходному"),
        62, 18);
    lbl3 = CentredLine(
        this, "lbl3",
        QStringLiteral("изображению в формате *.bmp и *.jpg .  Поддерживаемые станки"), 80, 18);
    lbl4 = CentredLine(
        this, "lbl4",
        QStringLiteral("это фрезерные, лазерные, долбежные, нихромовые пиропринтеры."), 98, 18);
    FitToWidth({lbl2, lbl3, lbl4});

    lbl8 = new TLinkLabel(QStringLiteral("PAYPAL donation for the development of the project"),
                          this, [this] { lbl8Click(); });
    lbl8->setObjectName("lbl8");
    lbl8->setAlignment(Qt::AlignCenter);
    lbl8->setGeometry(0, 136, kClientWidth, 20);
    QPalette linkPalette = lbl8->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    lbl8->setPalette(linkPalette);
    lbl8->setCursor(Qt::PointingHandCursor);

    btn2 = new QPushButton(QStringLiteral("Закрыть"), this);
    btn2->setObjectName("btn2");
    // Centred at x = (359 - 75) / 2 = 142, with its top at 226 - 31 - 14 = 181, which leaves 14
    // pixels below it.
    btn2->setGeometry((kClientWidth - 75) / 2, kClientHeight - 31 - 14, 75, 31);
    connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });
}

void TForm3::ShowAbout() {
    // Only a hidden window is centred; one already showing stays where the user moved it.
    if (!isVisible()) {
        if (QWidget* owner = parentWidget()) {
            QRect area = owner->frameGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
        show();
    }
    raise();
    activateWindow();
}

void TForm3::lbl8Click() { opener_.Open(links_.Donation); }

void TForm3::btn2Click() { hide(); }

}  // namespace pyrolux

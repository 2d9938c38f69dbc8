// Controls that show one value twice and follow each other: the laser power display
// follows its slider, and the angle field and the angle slider of the angled text set
// each other.

#include <QLCDNumber>
#include <QLineEdit>
#include <QSlider>

#include "core/error.h"
#include "core/numbers.h"
#include "window/form1.h"

namespace pyrolux {

void TForm1::vrsldr1Change() { vrnm1->display(vrsldr1->value()); }

void TForm1::trckbr6Change() { edt16->setText(QString::number(trckbr6->value())); }

void TForm1::edt16Change() {
    // The field is typed into: while it holds no number yet (empty, a lone "-") the
    // slider waits for one instead of reporting every keystroke.
    long double angle;
    try {
        angle = StrToFloatExt(edt16->text().toStdString());
    } catch (const Error&) {
        return;
    }
    if (angle < -2147483648.0L || angle > 2147483647.0L) return;
    trckbr6->setValue(static_cast<int>(RoundHalfEven(angle)));
}

}  // namespace pyrolux

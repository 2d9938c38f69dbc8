#pragma once
// TForm3: the About window "О Программе". Created at start-up and kept for the whole
// run; shown without being modal, brought to the front when it is shown already.
// A fixed-size dialog: the program's name, three lines of description, the donation
// link and the button "Закрыть". Esc closes it too.

#include <QDialog>

class QLabel;
class QPushButton;

namespace pyrolux {

class TUrlOpener;
struct TWebLinks;

class TForm3 final : public QDialog {
public:
    TForm3(QWidget* parent, const TWebLinks& links, TUrlOpener& opener);

    // Shows the window centred on its parent, or brings it to the front.
    void ShowAbout();

    // The donation link: hands the donation address to the desktop.
    void lbl8Click();
    // "Закрыть": hides the window.
    void btn2Click();

    QLabel* lbl7;
    QLabel* lbl2;
    QLabel* lbl3;
    QLabel* lbl4;
    QLabel* lbl8;
    QPushButton* btn2;

private:
    const TWebLinks& links_;
    TUrlOpener& opener_;
};

}  // namespace pyrolux

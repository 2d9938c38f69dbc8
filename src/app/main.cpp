// The program entry: the application titled "Pyrolux", the main window (whose
// creation runs the start-up sequence, and which makes the About and progress windows
// after it), the message loop until the main window closes, then the shut-down
// sequence.

#include <QApplication>

#include "core/clock.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/web_links.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application's title. (A display name would be appended to every window
    // title on X11, so none is set.)
    QApplication::setApplicationName("Pyrolux");

    pyrolux::TQtDialogs dialogs;
    pyrolux::TSteadyClock clock;
    pyrolux::TDesktopUrlOpener opener;
    pyrolux::TForm1 form1({dialogs, clock, opener});
    dialogs.SetParent(&form1);
    form1.show();
    int result = QApplication::exec();
    form1.Command([&] { form1.FormDestroy(); });
    return result;
}

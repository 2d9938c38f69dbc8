// The status line, the About window and the web links of the main window.

#include "window/form1.h"
#include "window/form3.h"
#include "window/status_line.h"

namespace pyrolux {

void TForm1::ClearStatusLine() { stat1->SetPanelText(0, ""); }

void TForm1::N20Click() { Form3->ShowAbout(); }

void TForm1::N43Click() { Environment.UrlOpener.Open(WebLinks.Site); }

void TForm1::N29Click() { Environment.UrlOpener.Open(WebLinks.Updates); }

}  // namespace pyrolux

// The status line, the About window and the web links of the main window, and the
// folders it opens through the desktop.

#include <QString>

#include "window/dialogs.h"
#include "window/editor_launcher.h"
#include "window/form1.h"
#include "window/form3.h"
#include "window/status_line.h"

namespace pyrolux {
namespace {

constexpr TText kNoFolderBrowser = {
    "Не удалось открыть папку\n%1\nна рабочем столе не найдена программа для просмотра папок.",
    "Could not open the folder\n%1\nthe desktop has no program to show folders."};

}  // namespace

void TForm1::OpenFolder(const std::filesystem::path& folder) {
    if (Environment.UrlOpener.Open(LocalFileUrl(folder))) return;
    Environment.Dialogs.ShowMessage(QString::fromUtf8(Text(kNoFolderBrowser))
                                        .arg(QString::fromStdString(folder.string()))
                                        .toStdString(),
                                    TMessageKind::Warning);
}

void TForm1::ClearStatusLine() { stat1->SetPanelText(0, ""); }

void TForm1::N20Click() { Form3->ShowAbout(); }

void TForm1::N43Click() { Environment.UrlOpener.Open(WebLinks.Site); }

void TForm1::N29Click() { Environment.UrlOpener.Open(WebLinks.Updates); }

}  // namespace pyrolux

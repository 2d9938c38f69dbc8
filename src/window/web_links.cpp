#include "window/web_links.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace pyrolux {

void TDesktopUrlOpener::Open(const std::string& url) {
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

}  // namespace pyrolux

/*
 * Passes the address to the desktop; fromUserInput also takes one without a scheme.
 */
#include "window/web_links.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace pyrolux {

bool TDesktopUrlOpener::Open(const std::string& url) {
    return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

}  // namespace pyrolux

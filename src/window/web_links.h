#pragma once
// Opening the program's web pages (core/web_links.h holds their addresses): each command
// only hands an address to the desktop and returns; a failure to open it is not reported.

#include <string>
#include <vector>

#include "core/web_links.h"

namespace pyrolux {

// Opens an address (or a local folder given as a file: URL) with the desktop's default
// application; false when the desktop has nothing to open it with. Window tests
// replace it with TRecordingUrlOpener.
class TUrlOpener {
public:
    virtual ~TUrlOpener() = default;
    virtual bool Open(const std::string& url) = 0;
};

// QDesktopServices::openUrl.
class TDesktopUrlOpener final : public TUrlOpener {
public:
    bool Open(const std::string& url) override;
};

// Remembers what it was asked to open, and answers Succeeds.
class TRecordingUrlOpener final : public TUrlOpener {
public:
    bool Open(const std::string& url) override {
        Opened.push_back(url);
        return Succeeds;
    }
    std::vector<std::string> Opened;
    bool Succeeds = true;
};

}  // namespace pyrolux

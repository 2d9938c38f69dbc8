#pragma once
// The three web pages the program offers: its home page (the "О Программе" menu's
// second item, captioned with the address), the page with new versions ("Проверить
// обновление") and the donation page (the About window's link). Their addresses are
// settings (section "Links" of Pyrolux.ini). Each command only hands an address to the
// desktop and returns; a failure to open it is not reported.

#include <string>
#include <vector>

namespace pyrolux {

class TIniFile;

// Opens an address (or a local folder given as a file: URL) with the desktop's default
// application. Window tests replace it with TRecordingUrlOpener.
class TUrlOpener {
public:
    virtual ~TUrlOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

// QDesktopServices::openUrl.
class TDesktopUrlOpener final : public TUrlOpener {
public:
    void Open(const std::string& url) override;
};

// Remembers what it was asked to open.
class TRecordingUrlOpener final : public TUrlOpener {
public:
    void Open(const std::string& url) override { Opened.push_back(url); }
    std::vector<std::string> Opened;
};

struct TWebLinks {
    std::string Site = "https://pyrolux.org/";
    std::string Updates = "https://pyrolux.org/releases/";
    std::string Donation = "https://pyrolux.org/donate/";

    // Reads the addresses, keeping the defaults for missing keys; an empty value also
    // keeps the default, since an empty address opens nothing.
    void Load(const TIniFile& ini);
    void Save(TIniFile& ini) const;
};

}  // namespace pyrolux

#pragma once
// The three web pages the program offers: its home page (the "О Программе" menu's
// second item, captioned with the address), the page with new versions ("Проверить
// обновление") and the donation page (the About window's link). Their addresses are
// settings (section "Links" of Pyrolux.ini).

#include <string>

namespace pyrolux {

class TIniFile;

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

#include "core/web_links.h"

#include "core/inifile.h"

namespace pyrolux {
namespace {

constexpr const char* kSection = "Links";

void ReadAddress(const TIniFile& ini, const char* key, std::string& address) {
    std::string stored = ini.ReadString(kSection, key, address);
    if (!stored.empty()) address = stored;
}

}  // namespace

void TWebLinks::Load(const TIniFile& ini) {
    ReadAddress(ini, "site", Site);
    ReadAddress(ini, "updates", Updates);
    ReadAddress(ini, "donation", Donation);
}

void TWebLinks::Save(TIniFile& ini) const {
    ini.WriteString(kSection, "site", Site);
    ini.WriteString(kSection, "updates", Updates);
    ini.WriteString(kSection, "donation", Donation);
}

}  // namespace pyrolux

#include "core/settings.h"

#include <charconv>

#include <algorithm>

#include "core/error.h"
#include "core/inifile.h"
#include "core/numbers.h"

namespace pyrolux {

TStoredSettings ReadStoredSettings(const TIniFile& ini) {
    TStoredSettings s;
    s.DotSize = ini.ReadString("Point", "mm", s.DotSize);
    s.Dpi = ini.ReadString("Point", "dpi", s.Dpi);
    s.BurnTime = ini.ReadString("LaserTime", "ms", s.BurnTime);
    // The power is kept as text and converted strictly: a value that is not an integer
    // is reported, and the default stands in for it.
    std::string power = ini.ReadString("LaserPower", "LS", "255");
    try {
        s.LaserPower = StrToInt(power);
    } catch (const Error& error) {
        s.LaserPower = 255;
        s.LaserPowerError = error.what();
    }
    s.Feedrate = ini.ReadString("Feedrate", "F", s.Feedrate);
    s.PostProcessor = ini.ReadString("Postp", "post", s.PostProcessor);
    // The designed default is one blank, which reads as an empty text.
    s.Description = ini.ReadString("Postp", "desc", "");
    s.ContourCut = ini.ReadBool("Rez", "sost", s.ContourCut);
    s.Passes = ini.ReadString("Rez", "kolp", s.Passes);
    s.WindowLeft = ini.ReadInteger("Window", "pos.x", s.WindowLeft);
    s.WindowTop = ini.ReadInteger("Window", "pos.y", s.WindowTop);
    s.WindowWidth = ini.ReadInteger("Window", "width", s.WindowWidth);
    s.WindowHeight = ini.ReadInteger("Window", "height", s.WindowHeight);
    s.TextOutline = ini.ReadBool("Text", "kontur", s.TextOutline);
    s.TextInverted = ini.ReadBool("Text", "inv", s.TextInverted);
    s.Text = ini.ReadString("Text", "text", s.Text);
    s.TextAngle = ini.ReadString("Text", "angle", s.TextAngle);
    s.TextAngleSlider = ini.ReadInteger("Text", "angle_tr", s.TextAngleSlider);
    s.VignetteLightening = ini.ReadInteger("Vtka", "svetl", s.VignetteLightening);
    s.VignetteRadius = ini.ReadInteger("Vtka", "radius", s.VignetteRadius);
    s.CropWidth = ini.ReadInteger("Cut", "width", s.CropWidth);
    s.CropHeight = ini.ReadInteger("Cut", "height", s.CropHeight);
    return s;
}

void WriteStoredSettings(TIniFile& ini, const TStoredSettings& s) {
    ini.WriteString("Point", "mm", s.DotSize);
    ini.WriteString("Point", "dpi", s.Dpi);
    ini.WriteString("LaserTime", "ms", s.BurnTime);
    ini.WriteString("Feedrate", "F", s.Feedrate);
    ini.WriteString("LaserPower", "LS", IntToStr(s.LaserPower));
    ini.WriteString("Postp", "post", s.PostProcessor);
    ini.WriteString("Postp", "desc", s.Description);
    ini.WriteBool("Rez", "sost", s.ContourCut);
    ini.WriteString("Rez", "kolp", s.Passes);
    ini.WriteInteger("Window", "pos.x", s.WindowLeft);
    ini.WriteInteger("Window", "pos.y", s.WindowTop);
    ini.WriteInteger("Window", "width", s.WindowWidth);
    ini.WriteInteger("Window", "height", s.WindowHeight);
    ini.WriteBool("Text", "kontur", s.TextOutline);
    ini.WriteBool("Text", "inv", s.TextInverted);
    ini.WriteString("Text", "text", s.Text);
    ini.WriteString("Text", "angle", s.TextAngle);
    ini.WriteInteger("Text", "angle_tr", s.TextAngleSlider);
    ini.WriteInteger("Vtka", "svetl", s.VignetteLightening);
    ini.WriteInteger("Vtka", "radius", s.VignetteRadius);
    ini.WriteInteger("Cut", "width", s.CropWidth);
    ini.WriteInteger("Cut", "height", s.CropHeight);
}

std::string ReadPreferredEditor(const TIniFile& ini) {
    return ini.ReadString("Editor", "preferred", kDefaultPreferredEditor);
}

void WritePreferredEditor(TIniFile& ini, const std::string& editor) {
    ini.WriteString("Editor", "preferred", editor);
}

std::optional<std::int32_t> ParseScriptMemoryLimit(const std::string& text) {
    std::int32_t mib = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, mib);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    if (mib < 1 || mib > kMaxScriptMemoryMiB) return std::nullopt;
    return mib;
}

std::int32_t ReadScriptMemoryLimit(const TIniFile& ini) {
    return ParseScriptMemoryLimit(ini.ReadString("Script", "memory_mb", ""))
        .value_or(kDefaultScriptMemoryMiB);
}

std::optional<int> ReadGenerationJobs(const TIniFile& ini) {
    const std::string text = ini.ReadString("Script", "jobs", "");
    int jobs = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, jobs);
    if (ec != std::errc() || end != last || jobs < 1 || jobs > kMaxGenerationJobs)
        return std::nullopt;
    return jobs;
}

TScreenRect FitWindowPlacement(TScreenRect stored, const std::vector<TScreenRect>& screens,
                               TScreenRect minimum) {
    // Far beyond any desktop, and small enough that no sum below overflows an int.
    constexpr std::int64_t kLimit = 1 << 20;
    TScreenRect r = stored;
    if (r.Width <= 0) r.Width = 1024;
    if (r.Height <= 0) r.Height = 768;
    r.Width = std::clamp<std::int64_t>(r.Width, minimum.Width, kLimit);
    r.Height = std::clamp<std::int64_t>(r.Height, minimum.Height, kLimit);
    r.Left = std::clamp<std::int64_t>(r.Left, -kLimit, kLimit);
    r.Top = std::clamp<std::int64_t>(r.Top, -kLimit, kLimit);
    if (screens.empty()) return r;

    const auto holdsCorner = [&](const TScreenRect& screen) {
        // The top-left 100 x 50 pixels overlap the screen.
        return r.Left < screen.Left + screen.Width && r.Left + 100 > screen.Left &&
               r.Top < screen.Top + screen.Height && r.Top + 50 > screen.Top;
    };
    const auto found = std::find_if(screens.begin(), screens.end(), holdsCorner);
    const TScreenRect& screen = found != screens.end() ? *found : screens.front();
    if (found == screens.end()) {
        r.Left = screen.Left;
        r.Top = screen.Top;
    }
    r.Width = std::clamp<std::int64_t>(r.Width, 1, std::max<std::int64_t>(screen.Width, 1));
    r.Height = std::clamp<std::int64_t>(r.Height, 1, std::max<std::int64_t>(screen.Height, 1));
    r.Left = std::clamp(r.Left, screen.Left, screen.Left + screen.Width - r.Width);
    r.Top = std::clamp(r.Top, screen.Top, screen.Top + screen.Height - r.Height);
    return r;
}

}  // namespace pyrolux

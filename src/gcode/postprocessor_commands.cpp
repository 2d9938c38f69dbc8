#include "gcode/postprocessor_commands.h"

#include <algorithm>

#include "core/numbers.h"
#include "gcode/postprocessor_file.h"

namespace pyrolux {

std::string ChoosePostprocessor(ScriptHost& host, const std::filesystem::path& script) {
    LoadPostprocessorFile(script, [&](const std::string& text) {
        host.SetLanguage("VBScript");
        host.AddCode(text);
    });
    return host.Eval("DESCRIPTION");
}

std::int32_t LaserPowerFromAnswer(std::string_view answer) {
    const std::int32_t power = StrToInt(answer.empty() ? std::string_view("255") : answer);
    return std::clamp<std::int32_t>(power, 0, kMaxLaserPower);
}

}  // namespace pyrolux

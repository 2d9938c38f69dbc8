#pragma once
// The logic of the post-processor commands, for the window's handlers: choosing a
// post-processor (its description) and the laser power answer.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "gcode/script_host.h"

namespace pyrolux {

// Choosing a post-processor: reads its file, starts an empty module, adds the script
// alone (no parameter statements), rewrites the file once the script has loaded
// without an error (LoadPostprocessorFile) and returns the text of its
// DESCRIPTION (empty when the script has none). The text is the script's bytes; the
// window decodes it for display.
std::string ChoosePostprocessor(ScriptHost& host, const std::filesystem::path& script);

// The laser power for the power input box's answer: an empty answer (also what
// cancelling gives) counts as "255"; the number is limited to 0..65535. An answer
// that is not an integer raises "'%s' is not a valid integer value".
std::int32_t LaserPowerFromAnswer(std::string_view answer);

inline constexpr std::int32_t kMaxLaserPower = 65535;

}  // namespace pyrolux

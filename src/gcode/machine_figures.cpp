#include "gcode/machine_figures.h"

#include <cmath>
#include <string>

#include "core/error.h"
#include "core/numbers.h"
#include "gcode/postprocessor_commands.h"

namespace pyrolux {
namespace {

// A positive number the script declares, or the default when it declares none.
double PositiveFigure(ScriptHost& host, const char* name, const char* unit, double fallback) {
    const std::string text = host.Eval(name);
    if (text.empty()) return fallback;
    double value = 0;
    try {
        value = StrToFloat(text);
    } catch (const Error&) {
        value = 0;
    }
    if (!(value > 0) || !std::isfinite(value))
        throw Error(std::string(name) + " must be a number above 0 (" + unit + "), not \"" + text +
                    "\"");
    return value;
}

}  // namespace

MachineFigures MachineFiguresFromScript(ScriptHost& host) {
    MachineFigures figures;
    figures.rapidRate = PositiveFigure(host, "MACHINE_RAPID", "mm/min", kDefaultRapidRate);
    figures.acceleration = PositiveFigure(host, "MACHINE_ACCEL", "mm/s²", kDefaultAcceleration);
    const std::string units = host.Eval("DWELL_UNITS");
    if (units == "ms") figures.dwellUnits = DwellUnits::Milliseconds;
    else if (units.empty() || units == "s") figures.dwellUnits = DwellUnits::Seconds;
    else throw Error("DWELL_UNITS must be \"s\" or \"ms\", not \"" + units + "\"");
    return figures;
}

MachineFigures LoadMachineFigures(ScriptHost& host, const std::filesystem::path& script) {
    ChoosePostprocessor(host, script);
    return MachineFiguresFromScript(host);
}

}  // namespace pyrolux

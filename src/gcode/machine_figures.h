#pragma once
// The machine's figures as a post-processor declares them, through three optional
// names of its own:
//   MACHINE_RAPID   the rapid rate (the machine's top speed), mm/min
//   MACHINE_ACCEL   the acceleration, mm/s²
//   DWELL_UNITS     "s" or "ms": what the P of a G4 dwell counts
// A name the script does not define keeps the default of a typical hobby GRBL
// machine (machine_model.h).

#include <filesystem>

#include "gcode/machine_model.h"
#include "gcode/script_host.h"

namespace pyrolux {

// The figures from the module the host holds (after a generation, or after
// ChoosePostprocessor). A value that is not a number above 0, or a DWELL_UNITS other
// than "s" and "ms", raises an error that names it.
MachineFigures MachineFiguresFromScript(ScriptHost& host);

// Loads the post-processor file (as choosing it does: the file is rewritten in its
// normal form) and reads its figures.
MachineFigures LoadMachineFigures(ScriptHost& host, const std::filesystem::path& script);

}  // namespace pyrolux

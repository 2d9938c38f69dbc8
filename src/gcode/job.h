#pragma once
// The parameters of one G-code job, as the working-parameter controls hold them.
//
// The numbers stay the texts the user typed; the generator converts each one with the
// number module's messages before it hands it to the script ("Feedrate =" followed by
// the feed rate), since the statements are script code and a text must not run as
// code.

#include <cstdint>
#include <string>

#include "core/zero_point.h"

namespace pyrolux {

struct GcodeJob {
    std::string feedRate = "300";   // mm/min (edt8)
    std::string burnTime = "1";     // milliseconds per dot (edt7)
    std::string dotSize = "0.2";    // millimetres per dot, "." as separator (edt1)
    std::int32_t laserPower = 255;  // 0 to 65535 (vrnm1)
    bool contourCut = false;        // cut along the picture's frame at the end (chk2)
    std::string passes = "1";       // passes of the contour cut (edt14)
    ZeroPoint zeroPoint = ZeroPoint::BottomLeft;
};

}  // namespace pyrolux

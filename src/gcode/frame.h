#pragma once
// The picture's frame as the generator hands it to the script: the MARKER text (rapid
// moves around the frame, which a script may put into its start) and the moves of the
// contour cut. Both go around the same four corners, clockwise, ending at the zero point
// (for the centre: at the bottom-left corner):
//
//   zero point     corner 1        corner 2       corner 3        corner 4
//   centre         (-W/2, H/2)     (W/2, H/2)     (W/2, -H/2)     (-W/2, -H/2)
//   bottom-left    (0, H)          (W, H)         (W, 0)          (0, 0)
//   top-left       (W, 0)          (W, -H)        (0, -H)         (0, 0)
//   bottom-right   (-W, 0)         (-W, H)        (0, H)          (0, 0)
//   top-right      (0, -H)         (-W, -H)       (-W, 0)         (0, 0)

#include <array>
#include <string>

#include "gcode/job.h"
#include "gcode/scan_order.h"
#include "gcode/script_host.h"

namespace pyrolux {

// The statement that assigns MARKER, for example (bottom-left, W = H = 20):
//   MARKER = "M03 S1"& Chr(13) & Chr(10)& "G00 X0 Y20"& Chr(13) & Chr(10)& "G00 X20 Y20"...
// Numbers are in the general format; in the corner variants a zero coordinate is the
// literal "0" and a negative one "-" followed by the formatted size.
std::string MarkerStatement(ZeroPoint zero, const PictureGeometry& g);

// The arguments of the contour cut's calls. In the corner variants a zero coordinate is
// the Long 0 and the rapid move's feed is 0; in the centre variant every coordinate is a
// Double and the rapid move's feed is the feed rate.
struct ContourMoves {
    ScriptArg rapidX, rapidY;
    bool rapidTakesFeed = false;  // pass the feed rate as the rapid move's third value
    std::array<std::array<ScriptArg, 2>, 4> feedTargets;
};

ContourMoves ContourMovesFor(ZeroPoint zero, const PictureGeometry& g);

}  // namespace pyrolux

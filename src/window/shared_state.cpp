/*
 * Keeps linked fields of the shared state in step: the dot size with its two derived values, the
 * four zero-point flags, and the accessors with the pictures they read.
 */
#include "window/shared_state.h"

#include <cmath>

#include "core/error.h"
#include "core/numbers.h"

namespace pyrolux {

void SetDotSize(TSharedState& state, double mm) {
    // A quotient beyond a double, or beyond the ruler step's int, overflows.
    const double perMm = static_cast<double>(Divide(1.0L, mm));
    // Checked before the first assignment, so a refused size leaves all three fields as they were;
    // 1e-10 mm would need 1e10 dots per mm.
    if (!std::isfinite(perMm) || std::fabs(perMm) > 2147483647.0)
        throw Error("Floating point overflow");
    state.DotSizeMm = mm;
    state.DotsPerMm = perMm;
    // 0.4 mm gives 2.5 dots per mm, which rounds to 2.
    state.DotsPerMmRounded = static_cast<int>(RoundHalfEven(perMm));
}

void SetZeroPointFlags(TSharedState& state, bool bottomLeft, bool topLeft, bool bottomRight,
                       bool topRight) {
    state.ZeroBottomLeft = bottomLeft;
    state.ZeroTopLeft = topLeft;
    state.ZeroBottomRight = bottomRight;
    state.ZeroTopRight = topRight;
}

void CreateAccessors(TSharedState& state) {
    state.SourcePixels = std::make_unique<TQuickPixels>();
    state.WorkPixels = std::make_unique<TQuickPixels>();
}

void FreePictures(TSharedState& state) {
    // The accessors go first, as they may still be attached to the pictures.
    state.SourcePixels.reset();
    state.WorkPixels.reset();
    for (TBitmap* picture :
         {&state.SourceBitmap, &state.ElementWorkBitmap, &state.ElementBitmap, &state.WorkBitmap,
          &state.ViewBitmap, &state.VignetteScratch1, &state.VignetteScratch2,
          &state.VignetteScratch3, &state.VignetteScratch4})
        *picture = TBitmap{};
}

}  // namespace pyrolux

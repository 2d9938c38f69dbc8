#pragma once
// Where the machine's X0 Y0 lies relative to the picture: the one type for the zero
// point, used by the generator, the view's rulers and the window's radio buttons (rb18
// centre, rb1 bottom-left, rb2 top-left, rb3 bottom-right, rb4 top-right).

namespace pyrolux {

enum class ZeroPoint { Centre, BottomLeft, TopLeft, BottomRight, TopRight };

// The corner that the four corner flags choose, in the order of their buttons rb1 to
// rb4; Centre when none is set (the view then draws no rulers).
constexpr ZeroPoint ZeroPointOf(bool bottomLeft, bool topLeft, bool bottomRight, bool topRight) {
    if (bottomLeft) return ZeroPoint::BottomLeft;
    if (bottomRight) return ZeroPoint::BottomRight;
    if (topLeft) return ZeroPoint::TopLeft;
    if (topRight) return ZeroPoint::TopRight;
    return ZeroPoint::Centre;
}

}  // namespace pyrolux

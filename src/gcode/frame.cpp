#include "gcode/frame.h"

#include <cstdint>

#include "core/numbers.h"

namespace pyrolux {
namespace {

// One coordinate of a frame corner: zero, or plus or minus a size (W, H or their
// halves).
struct Term {
    int sign;     // -1, 0 or +1
    bool alongX;  // the size is W (or W/2), else H (or H/2)
};

using Corner = std::array<Term, 2>;
using Frame = std::array<Corner, 4>;

constexpr Term kZero{0, true};
constexpr Term kPlusX{1, true}, kMinusX{-1, true};
constexpr Term kPlusY{1, false}, kMinusY{-1, false};

constexpr Frame FrameOf(ZeroPoint zero) {
    switch (zero) {
        case ZeroPoint::Centre:
            return {{{kMinusX, kPlusY}, {kPlusX, kPlusY}, {kPlusX, kMinusY}, {kMinusX, kMinusY}}};
        case ZeroPoint::BottomLeft:
            return {{{kZero, kPlusY}, {kPlusX, kPlusY}, {kPlusX, kZero}, {kZero, kZero}}};
        case ZeroPoint::TopLeft:
            return {{{kPlusX, kZero}, {kPlusX, kMinusY}, {kZero, kMinusY}, {kZero, kZero}}};
        case ZeroPoint::BottomRight:
            return {{{kMinusX, kZero}, {kMinusX, kPlusY}, {kZero, kPlusY}, {kZero, kZero}}};
        case ZeroPoint::TopRight:
            return {{{kZero, kMinusY}, {kMinusX, kMinusY}, {kMinusX, kZero}, {kZero, kZero}}};
    }
    return {};
}

// The centre's frame reaches half the picture's size each way, a corner's all of it.
double SizeOf(ZeroPoint zero, const PictureGeometry& g, const Term& term) {
    const double size = term.alongX ? g.W : g.H;
    return zero == ZeroPoint::Centre ? size / 2 : size;
}

std::string MarkerNumber(ZeroPoint zero, const PictureGeometry& g, const Term& term) {
    if (zero == ZeroPoint::Centre) return FloatToStr(term.sign * SizeOf(zero, g, term));
    if (term.sign == 0) return "0";
    const std::string size = FloatToStr(SizeOf(zero, g, term));
    return term.sign < 0 ? "-" + size : size;
}

ScriptArg MoveArgument(ZeroPoint zero, const PictureGeometry& g, const Term& term) {
    if (zero != ZeroPoint::Centre && term.sign == 0) return std::int32_t{0};
    return term.sign * SizeOf(zero, g, term);
}

}  // namespace

std::string MarkerStatement(ZeroPoint zero, const PictureGeometry& g) {
    constexpr const char* kLineBreak = "& Chr(13) & Chr(10)";
    std::string statement = "MARKER = \"M03 S1\"";
    for (const Corner& corner : FrameOf(zero)) {
        statement += kLineBreak;
        statement += "& \"G00 X" + MarkerNumber(zero, g, corner[0]) + " Y" +
                     MarkerNumber(zero, g, corner[1]) + "\"";
    }
    return statement;
}

ContourMoves ContourMovesFor(ZeroPoint zero, const PictureGeometry& g) {
    ContourMoves moves;
    if (zero == ZeroPoint::Centre) {
        moves.rapidX = -g.W / 2;
        moves.rapidY = -g.H / 2;
        moves.rapidTakesFeed = true;
    } else {
        moves.rapidX = std::int32_t{0};
        moves.rapidY = std::int32_t{0};
    }
    const Frame frame = FrameOf(zero);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        moves.feedTargets[i][0] = MoveArgument(zero, g, frame[i][0]);
        moves.feedTargets[i][1] = MoveArgument(zero, g, frame[i][1]);
    }
    return moves;
}

}  // namespace pyrolux

#include "gcode/frame.h"

#include <cmath>
#include <string>
#include <variant>

#include <gtest/gtest.h>

namespace pyrolux {
namespace {

// The four G00 lines of a MARKER statement, joined the way the statement joins them.
std::string Marker(const std::string& p1, const std::string& p2, const std::string& p3,
                   const std::string& p4) {
    const std::string lf = "& Chr(13) & Chr(10)";
    return "MARKER = \"M03 S1\"" + lf + "& \"G00 " + p1 + "\"" + lf + "& \"G00 " + p2 + "\"" + lf +
           "& \"G00 " + p3 + "\"" + lf + "& \"G00 " + p4 + "\"";
}

TEST(MarkerStatement, HasExactlyTheFormTheScriptsRelyOn) {
    EXPECT_EQ(
        "MARKER = \"M03 S1\"& Chr(13) & Chr(10)& \"G00 X0 Y20\"& Chr(13) & Chr(10)& "
        "\"G00 X20 Y20\"& Chr(13) & Chr(10)& \"G00 X20 Y0\"& Chr(13) & Chr(10)& \"G00 X0 Y0\"",
        MarkerStatement(ZeroPoint::BottomLeft, PictureGeometry(100, 100, 0.2)));
}

TEST(MarkerStatement, GoesAroundTheFrameOfEachZeroPoint) {
    // 100 x 59 dots of 0.2 mm: W = 20, H = 11.8 (59 * 0.2 is 11.800000000000001 in
    // binary; the general format shows 11.8).
    const PictureGeometry g(100, 59, 0.2);
    struct Case {
        ZeroPoint zero;
        std::string statement;
    };
    const Case cases[] = {
        {ZeroPoint::Centre, Marker("X-10 Y5.9", "X10 Y5.9", "X10 Y-5.9", "X-10 Y-5.9")},
        {ZeroPoint::BottomLeft, Marker("X0 Y11.8", "X20 Y11.8", "X20 Y0", "X0 Y0")},
        {ZeroPoint::TopLeft, Marker("X20 Y0", "X20 Y-11.8", "X0 Y-11.8", "X0 Y0")},
        {ZeroPoint::BottomRight, Marker("X-20 Y0", "X-20 Y11.8", "X0 Y11.8", "X0 Y0")},
        {ZeroPoint::TopRight, Marker("X0 Y-11.8", "X-20 Y-11.8", "X-20 Y0", "X0 Y0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.statement, MarkerStatement(c.zero, g)) << static_cast<int>(c.zero);
}

TEST(MarkerStatement, CentreOfAnOddPictureUsesTheGeneralFormat) {
    // W/2 = 0.3, H/2 = 0.1: halves that are not whole numbers.
    EXPECT_EQ(Marker("X-0.3 Y0.1", "X0.3 Y0.1", "X0.3 Y-0.1", "X-0.3 Y-0.1"),
              MarkerStatement(ZeroPoint::Centre, PictureGeometry(3, 1, 0.2)));
}

TEST(MarkerStatement, CornersWriteAMinusBeforeTheSizeAsFormatted) {
    // Only a negative dot size tells the two rules apart: a corner writes "-" and the
    // formatted size, the centre the formatted value with its own sign.
    const PictureGeometry g(100, 50, -0.2);  // W = -20, H = -10
    EXPECT_EQ(Marker("X0 Y--10", "X--20 Y--10", "X--20 Y0", "X0 Y0"),
              MarkerStatement(ZeroPoint::TopRight, g));
    EXPECT_EQ(Marker("X10 Y-5", "X-10 Y-5", "X-10 Y5", "X10 Y5"),
              MarkerStatement(ZeroPoint::Centre, g));
}

// A Long 0 prints as "0", a Double with its value.
std::string Show(const ScriptArg& arg) {
    // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    if (const auto* i = std::get_if<std::int32_t>(&arg)) {
        std::string s("L");
        s += std::to_string(*i);
        return s;
    }
    const double d = std::get<double>(arg);
    return (std::signbit(d) ? "D-" : "D") + std::to_string(std::abs(d)).substr(0, 4);
}

std::string Show(const ContourMoves& m) {
    std::string text = Show(m.rapidX) + "," + Show(m.rapidY) + (m.rapidTakesFeed ? ",F" : ",L0");
    for (const auto& t : m.feedTargets) {
        text += ' ';
        text += Show(t[0]);
        text += ',';
        text += Show(t[1]);
    }
    return text;
}

TEST(ContourMovesFor, StartAtTheZeroPointAndGoClockwise) {
    const PictureGeometry g(30, 20, 0.1);  // W = 3, H = 2
    struct Case {
        ZeroPoint zero;
        std::string moves;
    };
    const Case cases[] = {
        {ZeroPoint::Centre, "D-1.50,D-1.00,F D-1.50,D1.00 D1.50,D1.00 D1.50,D-1.00 D-1.50,D-1.00"},
        {ZeroPoint::BottomLeft, "L0,L0,L0 L0,D2.00 D3.00,D2.00 D3.00,L0 L0,L0"},
        {ZeroPoint::TopLeft, "L0,L0,L0 D3.00,L0 D3.00,D-2.00 L0,D-2.00 L0,L0"},
        {ZeroPoint::BottomRight, "L0,L0,L0 D-3.00,L0 D-3.00,D2.00 L0,D2.00 L0,L0"},
        {ZeroPoint::TopRight, "L0,L0,L0 L0,D-2.00 D-3.00,D-2.00 D-3.00,L0 L0,L0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.moves, Show(ContourMovesFor(c.zero, g))) << static_cast<int>(c.zero);
}

}  // namespace
}  // namespace pyrolux

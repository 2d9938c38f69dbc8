// Complete post-processors as users write them, driven the way the generator drives
// them: the parameter statements, the script, the settings evaluated, MARKER, StartNC,
// one GetPixel per dot, the contour moves, EndNC.

#include <gtest/gtest.h>

#include "vbscript/script_control.h"

namespace {

using vbs::ScriptArg;

// The eight parameter statements of a job: feed 300, burn time 1, a 590 x 465 picture,
// dot size 0.2, power 255, contour cut on with 1 pass.
void AddParameters(vbs::ScriptControl& c) {
    for (const char* s : {"Feedrate =300", "Burn_time =1", "Image_Width =590", "Image_Height =465",
                          "Pixel_Size =0.2", "LaserPower =255", "CutContur =-1", "CutVal =1"})
        c.AddCode(s);
}

std::string Pixel(vbs::ScriptControl& c, double x, double y, std::int32_t v) {
    ScriptArg args[] = {x, y, v};
    return std::string(c.Run("GetPixel", args));
}

// A user's own GRBL laser script, in the style of those brought from forums: power from
// the value, S only when it changes, white dots skipped. It is not the shipped "GRBL
// Laser" post-processor, whose whole output is pinned by the golden files of the
// G-code tests.
constexpr const char* kUsersGrblLaser =
    "' GRBL laser engraver\r\n"
    "FILE_EXTENSION = \"nc\"\r\n"
    "DESCRIPTION = \"GRBL laser, M4 dynamic power\"\r\n"
    "COLOR_MODE = \"FALSE\"\r\n"
    "NIHROM_MODE = \"FALSE\"\r\n"
    "LASER_CUT = \"M3 S\" & LaserPower\r\n"
    "Dim LastPower\r\n"
    "LastPower = -1\r\n"
    "\r\n"
    "Function Num(v)\r\n"
    "  Num = Replace(FormatNumber(v, 3, -1, 0, 0), \",\", \".\")\r\n"
    "End Function\r\n"
    "\r\n"
    "Function StartNC()\r\n"
    "  StartNC = \"G21\" & vbCrLf & \"G90\" & vbCrLf & \"F\" & Feedrate & vbCrLf & \"M4 S0\"\r\n"
    "End Function\r\n"
    "\r\n"
    "Function EndNC()\r\n"
    "  EndNC = \"M5\" & vbCrLf & \"G0 X0 Y0\"\r\n"
    "End Function\r\n"
    "\r\n"
    "Function GetPixel(x, y, v)\r\n"
    "  Dim power\r\n"
    "  If v >= 250 Then\r\n"
    "    GetPixel = \"\"\r\n"
    "    Exit Function\r\n"
    "  End If\r\n"
    "  power = CInt(LaserPower * (255 - v) / 255)\r\n"
    "  If power <> LastPower Then\r\n"
    "    GetPixel = \"G1 X\" & Num(x) & \" Y\" & Num(y) & \" S\" & power\r\n"
    "    LastPower = power\r\n"
    "  Else\r\n"
    "    GetPixel = \"G1 X\" & Num(x) & \" Y\" & Num(y)\r\n"
    "  End If\r\n"
    "End Function\r\n"
    "\r\n"
    "Function RAPID_MOVE(x, y, f)\r\n"
    "  RAPID_MOVE = \"G0 X\" & x & \" Y\" & y\r\n"
    "End Function\r\n"
    "\r\n"
    "Function FEED_MOVE(x, y, f)\r\n"
    "  FEED_MOVE = \"G1 X\" & x & \" Y\" & y & \" F\" & f\r\n"
    "End Function\r\n";

TEST(Postprocessor, UsersGrblLaser) {
    vbs::ScriptControl c;
    c.SetLanguage("VBScript");
    AddParameters(c);
    c.AddCode(kUsersGrblLaser);
    EXPECT_EQ("nc", c.Eval("FILE_EXTENSION"));
    EXPECT_EQ("GRBL laser, M4 dynamic power", c.Eval("DESCRIPTION"));
    EXPECT_EQ("FALSE", c.Eval("COLOR_MODE"));
    EXPECT_EQ("M3 S255", c.Eval("LASER_CUT"));
    c.AddCode("MARKER = \"G0 X0 Y118\" & vbCrLf & \"G0 X0 Y0\"");
    EXPECT_EQ("G21\r\nG90\r\nF300\r\nM4 S0", c.Eval("StartNC"));
    EXPECT_EQ("G1 X0.000 Y0.000 S255", Pixel(c, 0, 0, 0));
    EXPECT_EQ("G1 X0.200 Y0.000", Pixel(c, 0.2, 0, 0));
    EXPECT_EQ("", Pixel(c, 0.4, 0, 255));
    EXPECT_EQ("G1 X0.600 Y0.000 S128", Pixel(c, 0.6000000000000001, 0, 127));
    EXPECT_EQ("G1 X117.800 Y92.800 S6", Pixel(c, 117.8, 92.8, 249));
    ScriptArg rapid[] = {std::int32_t{0}, std::int32_t{0}, std::int32_t{0}};
    EXPECT_EQ("G0 X0 Y0", std::string(c.Run("RAPID_MOVE", rapid)));
    ScriptArg feed[] = {118.0, 93.0, std::int32_t{300}};
    EXPECT_EQ("G1 X118 Y93 F300", std::string(c.Run("FEED_MOVE", feed)));
    EXPECT_EQ("M5\r\nG0 X0 Y0", c.Eval("EndNC"));
}

// A CNC chisel: a dwell per dot whose length follows the value, in a Select Case.
constexpr const char* kDwellCnc =
    "FILE_EXTENSION = \"tap\"\r\n"
    "DESCRIPTION = \"Mach3 CNC, dwell per dot\"\r\n"
    "COLOR_MODE = \"TRUE\"\r\n"
    "Const SafeZ = 2\r\n"
    "Function StartNC\r\n"
    "  StartNC = \"G21 G90 G17\" & vbCrLf & \"G0 Z\" & SafeZ & vbCrLf & MARKER\r\n"
    "End Function\r\n"
    "Function EndNC\r\n"
    "  EndNC = \"G0 Z\" & SafeZ & vbCrLf & \"M30\"\r\n"
    "End Function\r\n"
    "Function GetPixel(x, y, v)\r\n"
    "  Dim dwell\r\n"
    "  Select Case v \\ 16384\r\n"
    "    Case 0: dwell = Burn_time * 4\r\n"
    "    Case 1: dwell = Burn_time * 2\r\n"
    "    Case 2: dwell = Burn_time\r\n"
    "    Case Else\r\n"
    "      GetPixel = \"\"\r\n"
    "      Exit Function\r\n"
    "  End Select\r\n"
    "  GetPixel = \"G0 X\" & Round(x, 2) & \" Y\" & Round(y, 2) & vbCrLf & _\r\n"
    "             \"G1 Z-0.5 F\" & Feedrate & vbCrLf & \"G4 P\" & FormatNumber(dwell / 1000, 3) & "
    "vbCrLf & _\r\n"
    "             \"G0 Z\" & SafeZ\r\n"
    "End Function\r\n";

TEST(Postprocessor, DwellPerDotCnc) {
    vbs::ScriptControl c;
    c.SetLanguage("VBScript");
    AddParameters(c);
    c.AddCode(kDwellCnc);
    EXPECT_EQ("TRUE", c.Eval("COLOR_MODE"));
    EXPECT_EQ("", c.Eval("LASER_CUT"));
    EXPECT_EQ("", c.Eval("NIHROM_MODE"));
    c.AddCode("MARKER = \"G0 X0 Y0\"");
    EXPECT_EQ("G21 G90 G17\r\nG0 Z2\r\nG0 X0 Y0", c.Eval("StartNC"));
    EXPECT_EQ("G0 X1.25 Y-3.4\r\nG1 Z-0.5 F300\r\nG4 P0.004\r\nG0 Z2", Pixel(c, 1.25, -3.4, 0));
    EXPECT_EQ("G0 X0.2 Y0\r\nG1 Z-0.5 F300\r\nG4 P0.001\r\nG0 Z2", Pixel(c, 0.2, 0, 40000));
    EXPECT_EQ("", Pixel(c, 0.4, 0, 65535));
    EXPECT_EQ("G0 Z2\r\nM30", c.Eval("EndNC"));
}

// A nichrome burner that keeps state between calls: it counts dots and rows and
// emits the row's header on the lead-in call (value 65535).
constexpr const char* kStatefulNichrome =
    "Option Explicit\r\n"
    "Dim FILE_EXTENSION, DESCRIPTION, COLOR_MODE, NIHROM_MODE, LASER_CUT\r\n"
    "FILE_EXTENSION = \"gcode\" : NIHROM_MODE = \"TRUE\" : COLOR_MODE = \"FALSE\"\r\n"
    "Dim Dots, Rows, Burnt(2)\r\n"
    "Dots = 0 : Rows = 0\r\n"
    "Function StartNC() : StartNC = \"; nichrome, \" & Image_Width & \"x\" & Image_Height : End "
    "Function\r\n"
    "Function EndNC()\r\n"
    "  EndNC = \"; rows \" & Rows & \", dots \" & Dots & \", dark \" & Burnt(0) & \"/\" & Burnt(1) "
    "& \"/\" & Burnt(2)\r\n"
    "End Function\r\n"
    "Sub Tally(ByRef slot)\r\n"
    "  slot = slot + 1\r\n"
    "End Sub\r\n"
    "Function GetPixel(x, y, v)\r\n"
    "  If v = 65535 Then\r\n"
    "    Rows = Rows + 1\r\n"
    "    GetPixel = \"G0 X\" & x & \" Y\" & y & \" ; row \" & Rows\r\n"
    "    Exit Function\r\n"
    "  End If\r\n"
    "  If v > 200 Then Exit Function\r\n"
    "  Dots = Dots + 1\r\n"
    "  Tally Burnt(v \\ 100)\r\n"
    "  GetPixel = \"G1 X\" & x & \" P\" & (Burn_time + (200 - v) \\ 50)\r\n"
    "End Function\r\n";

TEST(Postprocessor, StatefulNichrome) {
    vbs::ScriptControl c;
    c.SetLanguage("VBScript");
    AddParameters(c);
    c.AddCode(kStatefulNichrome);
    EXPECT_EQ("TRUE", c.Eval("NIHROM_MODE"));
    EXPECT_EQ("; nichrome, 590x465", c.Eval("StartNC"));
    EXPECT_EQ("G0 X118.2 Y0 ; row 1", Pixel(c, 591 * 0.2, 0, 65535));
    EXPECT_EQ("G1 X0.4 P5", Pixel(c, 0.4, 0, 0));
    EXPECT_EQ("", Pixel(c, 0.2, 0, 255));
    EXPECT_EQ("G1 X0 P2", Pixel(c, 0, 0, 150));
    EXPECT_EQ("G0 X118.2 Y0.2 ; row 2", Pixel(c, 591 * 0.2, 0.2, 65535));
    EXPECT_EQ("G1 X0 P1", Pixel(c, 0, 0.2, 200));
    EXPECT_EQ("; rows 2, dots 3, dark 1/1/1", c.Eval("EndNC"));
}

}  // namespace

// The host contract of the script control: modules, pieces, Eval, Run, errors, the
// host hook and the interrupt, and the sandbox.

#include <gtest/gtest.h>

#include <stdexcept>

#include "vbscript/script_control.h"

namespace {

using vbs::ScriptArg;
using vbs::ScriptControl;
using vbs::ScriptError;

// Each test gets a fresh control that already has an empty module, so no script state passes
// between tests; within a test, the pieces, calls and errors act on the same module in the order
// written. ErrorOf turns a failure into a value to compare: the script error's number and message,
// -1 for an interrupt, 0 when nothing was thrown.
class Facade : public testing::Test {
protected:
    void SetUp() override { control.SetLanguage("VBScript"); }

    // The error an operation raises, as number and message.
    template <typename F>
    std::pair<int, std::string> ErrorOf(F f) {
        // The interrupt is recognised by its type, so a script's own error 1 still comes back as
        // 1. Other exceptions, such as a std::runtime_error thrown by a host hook, pass through.
        try {
            f();
        } catch (const vbs::ScriptInterrupted&) {
            return {-1, "interrupted"};
        } catch (const ScriptError& e) {
            return {e.Number(), e.what()};
        }
        return {0, ""};
    }

    ScriptControl control;
};

TEST_F(Facade, SettingTheLanguageStartsAnEmptyModule) {
    control.AddCode("Dim kept : kept = 5\nFunction F() : F = 1 : End Function");
    EXPECT_EQ("5", control.Eval("kept"));
    // The language name is matched without regard to case, and setting the same language again
    // still drops the module: the variable reads as empty and F is no longer found.
    control.SetLanguage("vbscript");
    EXPECT_EQ("", control.Eval("kept"));
    EXPECT_EQ(35, ErrorOf([&] { control.Run("F", {}); }).first);
    EXPECT_THROW(control.SetLanguage("JScript"), ScriptError);
}

TEST_F(Facade, PiecesShareOneModuleInOrder) {
    // The program's order: parameter statements, the script, then MARKER.
    control.AddCode("Feedrate =300");
    control.AddCode("Pixel_Size =0.2");
    // Option Explicit comes after the pieces that assign Feedrate and Pixel_Size without a Dim,
    // and those names stay usable. StartNC also names MARKER, which no piece has set yet; it is
    // looked up when the function runs, so the MARKER piece must be added before StartNC is
    // evaluated.
    control.AddCode(
        "Option Explicit\r\n"
        "Dim FILE_EXTENSION\r\n"
        "FILE_EXTENSION = \"nc\"\r\n"
        "Function StartNC()\r\n"
        "  StartNC = \"F\" & Feedrate & vbCrLf & MARKER\r\n"
        "End Function\r\n");
    control.AddCode("MARKER = \"G0 X0 Y0\" & vbCrLf & \"G0 X1 Y1\"");
    EXPECT_EQ("nc", control.Eval("FILE_EXTENSION"));
    // A bare function name in Eval calls the function.
    EXPECT_EQ("F300\r\nG0 X0 Y0\r\nG0 X1 Y1", control.Eval("StartNC"));
    EXPECT_EQ("0.2", control.Eval("Pixel_Size"));
}

TEST_F(Facade, EvalOfAnUndefinedNameIsEmptyEvenUnderOptionExplicit) {
    control.AddCode("Option Explicit\nDim x");
    EXPECT_EQ("", control.Eval("DESCRIPTION"));
    EXPECT_EQ("", control.Eval("NIHROM_MODE"));
    EXPECT_EQ("", control.Eval("x"));
    // Null has no text of its own and reaches the host as an empty string, just like an unset
    // variable.
    EXPECT_EQ("", control.Eval("Null"));
    EXPECT_EQ("True", control.Eval("1 < 2"));
}

TEST_F(Facade, RunPassesLongsDoublesAndStrings) {
    control.AddCode(
        "Function Kinds(x, y, v)\n"
        "  Kinds = TypeName(x) & \" \" & TypeName(y) & \" \" & TypeName(v) & \" \" & x & \" \" & y "
        "& \" \" & v\n"
        "End Function");
    // The C++ type held by each argument picks the script type: double gives Double, int32_t gives
    // Long, std::string gives String.
    ScriptArg args[] = {1.5, std::int32_t{0}, std::string("text")};
    EXPECT_EQ("Double Long String 1.5 0 text", control.Run("Kinds", args));
    // The first value differs from 0.3 only in its seventeenth digit, which the conversion to text
    // rounds away. 65535 would not fit VBScript's 16-bit Integer and arrives as a Long.
    ScriptArg pixel[] = {0.30000000000000004, -2.5, std::int32_t{65535}};
    // Procedure names ignore case here too: "kinds" finds Kinds.
    EXPECT_EQ("Double Double Long 0.3 -2.5 65535", control.Run("kinds", pixel));
}

TEST_F(Facade, RunConvertsResultsToText) {
    control.AddCode(
        "Function R(k, y, z)\n"
        "  Select Case k\n"
        "    Case 1: R = Empty\n"
        "    Case 2: R = Null\n"
        "    Case 3: R = True\n"
        "    Case 4: R = 1E+20\n"
        "    Case 5: R = \"a\" & vbCrLf & \"b\"\n"
        "  End Select\n"
        "End Function\n"
        "Sub S(a, b, c)\nEnd Sub");
    const std::pair<int, const char*> cases[] = {
        {1, ""}, {2, ""}, {3, "True"}, {4, "1E+20"}, {5, "a\r\nb"}};
    for (auto [k, text] : cases) {
        ScriptArg args[] = {std::int32_t{k}, 0.0, std::int32_t{0}};
        EXPECT_EQ(text, control.Run("R", args)) << k;
    }
    // A Sub has no result, so Run returns empty text for it.
    ScriptArg args[] = {0.0, 0.0, std::int32_t{0}};
    EXPECT_EQ("", control.Run("S", args));
}

// Texts that grow by appends, in place or into new blocks with room to grow, give
// the budget back every byte once nothing holds them; short texts cost nothing.
TEST_F(Facade, AppendedTextsGiveBackWhatTheyTook) {
    control.AddCode(
        "Dim keep(9), short\n"
        "Sub Build()\n"
        "  Dim t, i\n"
        "  For i = 1 To 2000\n"
        "    t = t & \"0123456789\"\n"
        "    If i Mod 200 = 0 Then keep(i \\ 200 - 1) = t\n"
        "  Next\n"
        "End Sub\n"
        "Sub Shorts()\n"
        "  Dim i\n"
        "  For i = 1 To 1000 : short = CStr(i) & \"mm\" : Next\n"
        "End Sub\n"
        "Sub Drop()\n"
        "  Erase keep\n"
        "  short = Empty\n"
        "End Sub");
    // Taken after AddCode, so the compiled code and the empty array are already counted and only
    // the texts can move the figure.
    const std::size_t start = control.MemoryUsed();
    // The longest text here is "1000mm", six bytes. The last one is still held in the variable
    // when the figure is compared, so it must cost nothing, not merely be freed.
    control.Run("Shorts", {});
    EXPECT_EQ(start, control.MemoryUsed());
    // A text is kept at every 200th turn: i = 200 stores 2000 bytes in keep(0), i = 2000 stores
    // 20000 in keep(9). Together that is 2000 * (1 + 2 + ... + 10) = 110000 bytes.
    control.Run("Build", {});
    // The ten kept texts hold 2000 to 20000 bytes each.
    EXPECT_GT(control.MemoryUsed(), start + 110000);
    // Erase on a fixed array empties its elements and leaves the array in place, so the figure can
    // return exactly to the start.
    control.Run("Drop", {});
    EXPECT_EQ(start, control.MemoryUsed());
}

// s = s & ... on a local (appended in place) gives what the same statement on a global
// (joined anew) gives, whatever the parts do to s on the way.
TEST_F(Facade, AppendsToALocalGiveWhatTheGeneralJoinGives) {
    // Change and Twice take s by reference and overwrite it while the join that reads it is still
    // under way. An append in place must therefore keep the old left part: with "short", the first
    // statement has to yield "short.+", not a text built on "changed".
    control.AddCode(
        "Dim g\n"
        "Function Change(ByRef x)\n  x = \"changed\"\n  Change = \"+\"\nEnd Function\n"
        "Function Twice(ByRef x)\n  x = x & x\n  Twice = Len(x)\nEnd Function\n"
        "Function OnLocal(first)\n"
        "  Dim s\n  s = first\n"
        "  s = s & \".\" & Change(s)\n  OnLocal = s\n"
        "  s = first\n  s = s & Twice(s) & s\n  OnLocal = OnLocal & \"|\" & s\n"
        "  s = first\n  s = s & s & Null\n  OnLocal = OnLocal & \"|\" & s\n"
        "End Function\n"
        "Function OnGlobal(first)\n"
        "  g = first\n"
        "  g = g & \".\" & Change(g)\n  OnGlobal = g\n"
        "  g = first\n  g = g & Twice(g) & g\n  OnGlobal = OnGlobal & \"|\" & g\n"
        "  g = first\n  g = g & g & Null\n  OnGlobal = OnGlobal & \"|\" & g\n"
        "End Function");
    // The two starting texts are 5 and 34 bytes long, on either side of the fourteen that the
    // second one mentions.
    for (const char* first : {"short", "a text of more than fourteen bytes"}) {
        ScriptArg args[] = {std::string(first)};
        // Copied out before OnGlobal runs, because Run reuses its result buffer from call to call.
        const std::string local(control.Run("OnLocal", args));
        EXPECT_EQ(local, control.Run("OnGlobal", args)) << first;
        // Equality alone would also hold if both functions were wrong in the same way, so one part
        // of the result is checked by itself.
        EXPECT_NE(std::string::npos, local.find(std::string(first) + ".+")) << local;
    }
}

TEST_F(Facade, RunOfAMissingProcedureOrWithWrongArgumentsIsAnError) {
    control.AddCode("Dim NotAFunction\nFunction Two(a, b) : Two = a + b : End Function");
    ScriptArg args[] = {1.0, 2.0, std::int32_t{3}};
    EXPECT_EQ(35, ErrorOf([&] { control.Run("GetPixel", args); }).first);
    // A name that exists but is a variable fails with the same number as a name that does not
    // exist.
    EXPECT_EQ(35, ErrorOf([&] { control.Run("NotAFunction", args); }).first);
    // Three arguments for two parameters. The message carries no line, unlike errors raised while
    // script code runs.
    auto [number, message] = ErrorOf([&] { control.Run("Two", args); });
    EXPECT_EQ(450, number);
    EXPECT_EQ("Wrong number of arguments or invalid property assignment", message);
}

TEST_F(Facade, ErrorsCarryNumberDescriptionAndLine) {
    control.AddCode("Function F(x, y, v)\n  Dim a\n  a = \"x\" * v\n  F = a\nEnd Function");
    ScriptArg args[] = {1.0, 2.0, std::int32_t{3}};
    try {
        control.Run("F", args);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(13, e.Number());
        EXPECT_EQ("Type mismatch", e.Description());
        // Lines count from 1 within the piece that holds the procedure. Description() leaves the
        // line out and what() appends it.
        EXPECT_EQ(3, e.Line());
        EXPECT_STREQ("Type mismatch (line 3)", e.what());
        EXPECT_EQ("Microsoft VBScript runtime error", e.Source());
    }
    auto [number, message] = ErrorOf([&] { control.AddCode("x = (1 + 2"); });
    EXPECT_EQ(1006, number);
    EXPECT_EQ("Expected ')' (line 1)", message);
    // After an error the module goes on working.
    EXPECT_EQ("F", control.Eval("\"F\""));
}

TEST_F(Facade, APieceWithASyntaxErrorChangesNothing) {
    control.AddCode("Dim a : a = 1");
    // The first two lines are valid, but the whole piece has to compile before any of it runs, so
    // the unfinished If keeps a at 1 and G undefined.
    EXPECT_THROW(control.AddCode("a = 2\nFunction G() : G = 1 : End Function\nIf"), ScriptError);
    EXPECT_EQ("1", control.Eval("a"));
    EXPECT_EQ(35, ErrorOf([&] { control.Run("G", {}); }).first);
}

TEST_F(Facade, TheSandboxRefusesObjectsFromOutside) {
    EXPECT_EQ(429,
              ErrorOf([&] { control.AddCode("Set f = CreateObject(\"WScript.Shell\")"); }).first);
    EXPECT_EQ(429, ErrorOf([&] { control.AddCode("Set f = GetObject(\"winmgmts:\")"); }).first);
    // MsgBox and InputBox never block: they give the default answer.
    control.AddCode("r = MsgBox(\"hello\", vbYesNo) : s = InputBox(\"power?\")");
    EXPECT_EQ("1", control.Eval("r"));
    EXPECT_EQ("", control.Eval("s"));
}

TEST_F(Facade, DeepNestingAndRecursionEndInErrors) {
    // Nothing closes these parentheses, nor the Ifs below. The nesting limit has to stop the
    // compiler before it reaches the end of the text, where a missing ")" would give 1006 instead
    // of 28.
    std::string deep(100000, '(');
    EXPECT_EQ(28, ErrorOf([&] { control.AddCode("x = " + deep); }).first);
    std::string ifs;
    for (int i = 0; i < 5000; ++i) ifs += "If True Then\n";
    EXPECT_EQ(28, ErrorOf([&] { control.AddCode(ifs); }).first);
    control.AddCode("Function R(n) : R = R(n + 1) : End Function");
    EXPECT_EQ(28, ErrorOf([&] { control.Eval("R(1)"); }).first);
    // Recursion through an object's methods nests the machine, and is bounded too.
    control.AddCode(
        "Class C\n Public Function M(n) : M = Me.M(n + 1) : End Function\nEnd Class\n"
        "Set o = New C");
    EXPECT_EQ(28, ErrorOf([&] { control.Eval("o.M(1)"); }).first);
    EXPECT_EQ("2", control.Eval("1 + 1"));
}

TEST_F(Facade, TheHostHookRunsDuringALongCallAndMayStopIt) {
    int calls = 0;
    control.SetHostHook([&] {
        // Two calls return normally, which shows that the loop carries on after the hook; the
        // third throws. The exception leaves Run with its own type, and the count of 3 shows that
        // the hook is not called again on the way out.
        if (++calls == 3) throw std::runtime_error("cancelled by host");
    });
    control.AddCode("Function Spin(x, y, v)\n  Do\n    n = n + 1\n  Loop\nEnd Function");
    ScriptArg args[] = {0.0, 0.0, std::int32_t{0}};
    EXPECT_THROW(control.Run("Spin", args), std::runtime_error);
    EXPECT_EQ(3, calls);
    // The hook refers to the local counter, while the control belongs to the fixture and outlives
    // the test body, so the hook is removed here.
    control.SetHostHook(nullptr);
    control.SetLanguage("VBScript");
    control.AddCode("Function Ok(x, y, v) : Ok = \"ok\" : End Function");
    EXPECT_EQ("ok", control.Run("Ok", args));
}

TEST_F(Facade, AnInterruptStopsARunawayLoopAndCannotBeCaught) {
    control.SetHostHook([&] { control.RequestInterrupt(); });
    // On Error Resume Next would pass over an ordinary error and go on to x = 1. The interrupt has
    // to end the piece instead, which the empty x at the end confirms.
    auto [number, message] =
        ErrorOf([&] { control.AddCode("On Error Resume Next\nDo\nLoop\nx = 1"); });
    EXPECT_EQ(-1, number);
    // With the hook gone, the next Eval can only be stopped by the request that is still pending.
    control.SetHostHook(nullptr);
    // Pending until cleared: the next operation stops at once.
    EXPECT_EQ(-1, ErrorOf([&] { control.Eval("1"); }).first);
    control.ClearInterrupt();
    EXPECT_EQ("1", control.Eval("1"));
    EXPECT_EQ("", control.Eval("x"));
}

TEST_F(Facade, ErrorOneIsAnOrdinaryErrorNotTheInterrupt) {
    // A script may raise and catch error 1 like any other number.
    control.AddCode("On Error Resume Next\nErr.Raise 1\nn = Err.Number\nd = Err.Description");
    // The script saved the number and description in variables of its own, so they can be read
    // after the piece has ended.
    EXPECT_EQ("1", control.Eval("n"));
    EXPECT_EQ("Unknown runtime error", control.Eval("d"));
    // Uncaught, it reaches the host as error 1, not as an interrupt.
    auto [number, message] = ErrorOf([&] { control.AddCode("Err.Raise 1, \"Src\", \"one\""); });
    // The On Error Resume Next of the earlier piece ended with that piece; otherwise this error
    // would have been passed over and the number would be 0.
    EXPECT_EQ(1, number);
    EXPECT_EQ("one (line 1)", message);
    // And the interrupt is still one, whichever error the script was handling.
    control.SetHostHook([&] { control.RequestInterrupt(); });
    // Every turn raises error 1 and passes over it, so the request arrives in a script busy
    // handling that number. The result must still be -1, not 1.
    EXPECT_EQ(
        -1, ErrorOf([&] { control.AddCode("On Error Resume Next\nDo\nErr.Raise 1\nLoop"); }).first);
}

}  // namespace

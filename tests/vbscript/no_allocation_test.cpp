// A Run whose procedure only does arithmetic, or only passes a text on, allocates
// nothing: the frames, the operand stack and the result's text buffer are reused from
// call to call.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "vbscript/script_control.h"

namespace {
bool g_counting = false;
long g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(NoAllocation, ArithmeticRunAllocatesNothing) {
    vbs::ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode(
        "Dim total\n"
        "Function GetPixel(x, y, v)\n"
        "  Dim k\n"
        "  For k = 1 To 3\n"
        "    total = total + x * k - y \\ 2 + (v Mod 7)\n"
        "  Next\n"
        "  If v > 128 Then GetPixel = total Else GetPixel = -1.5\n"
        "End Function");
    vbs::ScriptArg args[] = {1.5, 2.0, std::int32_t{200}};
    control.Run("GetPixel", args);  // warm up: the result buffer grows once
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 1000; ++i) {
        args[2] = std::int32_t{i % 256};
        control.Run("GetPixel", args);
    }
    g_counting = false;
    EXPECT_EQ(0, g_allocations);
}

// Replace that finds nothing to replace, and Left, Mid, Right and Trim that keep the
// whole text, give their argument back, shared, without making a copy.
TEST(NoAllocation, TextKeptWholeIsShared) {
    vbs::ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode(
        "Dim s\n"
        "s = \"X12.5 Y3\"\n"
        "Function GetPixel(x, y, v)\n"
        "  Dim t\n"
        "  t = Replace(s, \",\", \".\")\n"
        "  t = Trim(Right(Mid(Left(t, 100), 1), 8))\n"
        "  GetPixel = t\n"
        "End Function");
    vbs::ScriptArg args[] = {1.5, 2.0, std::int32_t{200}};
    EXPECT_EQ(control.Run("GetPixel", args), "X12.5 Y3");
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 1000; ++i) control.Run("GetPixel", args);
    g_counting = false;
    EXPECT_EQ(0, g_allocations);
}

}  // namespace

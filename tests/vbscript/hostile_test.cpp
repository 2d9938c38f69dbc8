// Hostile scripts against the script control: memory bombs end in "Out of memory"
// that On Error Resume Next cannot pass, long built-ins answer an interrupt, an
// interrupt wins over the terminators and error handlers that run after it, the
// module's tear-down ends, long parameter and argument lists get their limit.
//
// This program runs under a memory cap (tests/vbscript/CMakeLists.txt): a budget that
// regresses fails here instead of taking the machine's memory.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "vbscript/script_control.h"

namespace {

using vbs::ScriptControl;
using vbs::ScriptError;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The number an operation fails with: -1 for an interrupt, 0 for none.
template <typename F>
int ErrorNumber(F f, std::string* message = nullptr) {
    try {
        f();
    } catch (const vbs::ScriptInterrupted&) {
        return -1;
    } catch (const ScriptError& e) {
        if (message) *message = e.what();
        return e.Number();
    }
    return 0;
}

struct Bomb {
    const char* name;
    const char* code;
};

void PrintTo(const Bomb& b, std::ostream* out) { *out << b.name; }

class MemoryBomb : public testing::TestWithParam<Bomb> {};

// Each bomb runs with On Error Resume Next and sets `done` after the loop: the budget
// ends it there, with error 7, and `done` stays unset.
TEST_P(MemoryBomb, EndsInOutOfMemoryThatNoErrorHandlerPasses) {
    ScriptControl control;
    control.SetMemoryLimit(64 * kMiB);
    control.SetLanguage("VBScript");
    std::string message;
    const std::string code = std::string("On Error Resume Next\n") + GetParam().code + "\ndone = 1";
    EXPECT_EQ(7, ErrorNumber([&] { control.AddCode(code); }, &message)) << message;
    EXPECT_EQ("", control.Eval("done"));
    EXPECT_LE(control.MemoryUsed(), 64 * kMiB);
    // The module goes on working, and a new one starts with nothing charged.
    EXPECT_EQ("3", control.Eval("1 + 2"));
    control.SetLanguage("VBScript");
    EXPECT_LT(control.MemoryUsed(), kMiB);
}

const Bomb kBombs[] = {
    {"LongStringsInAnArray",
     "Dim a(200), i\nFor i = 0 To 200\n  a(i) = String(10000000, \"a\")\nNext"},
    {"TheLongestStrings",
     "Dim a(200), i\nFor i = 0 To 200\n  a(i) = String(268435455, \"a\")\nNext"},
    {"OneLargeReDim", "ReDim a(15000000)"},
    {"ReDimPreserveInALoop",
     "Dim a(), i\nFor i = 0 To 20000000\n  ReDim Preserve a(i)\n  a(i) = i\nNext"},
    {"NestedArrays", "Dim a, i\nFor i = 0 To 10000000\n  a = Array(a, Space(20))\nNext"},
    {"ObjectCycles",
     "Class Node\n  Public other, pad\nEnd Class\nDim n, i\nFor i = 0 To 10000000\n"
     "  Set n = New Node\n  n.pad = Space(50)\n  Set n.other = n\nNext"},
    {"DoublingConcatenation", "s = \"x\"\nDo\n  s = s & s\nLoop"},
    {"SplitIntoManyParts", "a = Split(Space(30000000), \" \")"},
    {"ReplaceThatGrows", "s = Replace(Space(1000000), \" \", Space(100))"},
    {"JoinThatGrows",
     "Dim a(100), i\nFor i = 0 To 100\n  a(i) = Space(400000)\nNext\ns = Join(a, \"\")"},
    {"TerminatorsThatAllocate",
     "Dim kept\nClass Leaky\n  Sub Class_Terminate()\n    kept = kept & Space(1000000)\n  End Sub\n"
     "End Class\nDim i\nFor i = 0 To 1000\n  Set o = New Leaky\nNext"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, MemoryBomb, testing::ValuesIn(kBombs),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Memory, FreeingReturnsWhatItTook) {
    ScriptControl control;
    control.SetMemoryLimit(64 * kMiB);
    control.SetLanguage("VBScript");
    // Forty megabytes a hundred times over: only what is held at once counts.
    control.AddCode("Dim i, s\nFor i = 1 To 100\n  s = Space(40000000)\n  s = Empty\nNext");
    EXPECT_LT(control.MemoryUsed(), kMiB);
    control.AddCode(
        "Dim a\nFor i = 1 To 100\n  ReDim a(2000000)\n  a(5) = Space(1000)\nNext\nErase a");
    EXPECT_LT(control.MemoryUsed(), kMiB);
}

TEST(Memory, ObjectCyclesAreReclaimedWhenTheModuleEnds) {
    // Each module leaves 40 MB in cycles; thirty of them would pass the test's cap.
    ScriptControl control;
    for (int round = 0; round < 30; ++round) {
        control.SetLanguage("VBScript");
        control.AddCode(
            "Class Node\n  Public other, pad\nEnd Class\nDim i, a, b\nFor i = 1 To 400\n"
            "  Set a = New Node : Set b = New Node\n  a.pad = Space(100000)\n"
            "  Set a.other = b : Set b.other = a\nNext");
    }
    SUCCEED();
}

TEST(Memory, SourceTextBeyondTheBudgetIsOutOfMemory) {
    ScriptControl control;
    control.SetMemoryLimit(32 * kMiB);
    control.SetLanguage("VBScript");
    std::string code;
    code.reserve(16 * kMiB);
    while (code.size() < 16 * kMiB) code += "x = x + 1 + 2 + 3 + 4 + 5 + 6 + 7\n";
    EXPECT_EQ(7, ErrorNumber([&] { control.AddCode(code); }));
    EXPECT_EQ("2", control.Eval("1 + 1"));
}

TEST(Memory, TheMachineRunningOutFirstIsOutOfMemoryToo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator reports instead of failing an allocation";
#else
    // A budget beyond the test's cap: the allocation fails first, and the script gets
    // error 7, not an exception of the C++ library.
    ScriptControl control;
    control.SetMemoryLimit(std::size_t{64} << 30);
    control.SetLanguage("VBScript");
    EXPECT_EQ(7, ErrorNumber([&] {
                  control.AddCode(
                      "Dim a(200), i\nFor i = 0 To 200\n  a(i) = String(200000000, \"a\")\nNext");
              }));
    EXPECT_EQ(
        7, ErrorNumber([&] {
            control.AddCode("Dim b(40)\nFor i = 0 To 40\n  ReDim c(15000000)\n  b(i) = c\nNext");
        }));
    control.SetLanguage("VBScript");
    EXPECT_EQ("ok", control.Eval("\"ok\""));
#endif
}

// ---- long built-ins answer an interrupt ----

struct LongCall {
    const char* name;
    const char* expression;
};

void PrintTo(const LongCall& c, std::ostream* out) { *out << c.name; }

class LongBuiltin : public testing::TestWithParam<LongCall> {};

// `s` and `t` hold 64 MB each. The hook asks for an interrupt at its first call: the
// built-in must check it again before it ends.
TEST_P(LongBuiltin, StopsOnAnInterrupt) {
    ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode("s = Space(64000000) : t = Space(64000000)");
    int calls = 0;
    control.SetHostHook([&] {
        ++calls;
        control.RequestInterrupt();
    });
    EXPECT_EQ(-1, ErrorNumber([&] { control.Eval(GetParam().expression); }));
    EXPECT_GE(calls, 1);
}

// Errors passed over by On Error Resume Next cost a throw each, far more than an
// instruction: a hundred of them in a short loop reach the hook, which a hundred plain
// loop turns would not.
TEST(HostHook, IsReachedByErrorsPassedOver) {
    ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode(
        "Dim finished\nSub Job()\n  On Error Resume Next\n  Dim i\n"
        "  For i = 1 To 100 : x = 1 / 0 : Next\n  finished = 1\nEnd Sub\n");
    control.SetHostHook([&] { control.RequestInterrupt(); });
    EXPECT_EQ(-1, ErrorNumber([&] { control.Run("Job", {}); }));
    control.SetHostHook(nullptr);
    control.ClearInterrupt();
    EXPECT_EQ("", control.Eval("finished"));
}

const LongCall kLongCalls[] = {
    {"InStr", "InStr(s, \"x\")"},
    {"InStrText", "InStr(1, s, \"X\", vbTextCompare)"},
    {"InStrRev", "InStrRev(s, \"x\")"},
    {"Replace", "Len(Replace(s, \"x\", \"y\"))"},
    {"ReplaceText", "Len(Replace(s, \"X\", \"y\", 1, -1, vbTextCompare))"},
    {"Split", "UBound(Split(s, \"x\"))"},
    {"StrComp", "StrComp(s, t)"},
    {"StrCompText", "StrComp(s, t, vbTextCompare)"},
    {"String", "Len(String(200000000, \"a\"))"},
    {"Space", "Len(Space(200000000))"},
    {"Filter", "UBound(Filter(Array(s), \"x\"))"},
    {"Join", "Len(Join(Array(s, t), \"\"))"},
};
INSTANTIATE_TEST_SUITE_P(Strings, LongBuiltin, testing::ValuesIn(kLongCalls),
                         [](const auto& row) { return std::string(row.param.name); });

// Searches whose naive form compares the pattern at every position: a megabyte of
// "a" searched for a hundred thousand "a" and a "b" ends (and finds nothing).
TEST(Searches, AreLinearForPatternsThatAlmostMatchEverywhere) {
    ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode("s = String(1000000, \"a\") : p = String(100000, \"a\") & \"b\"");
    EXPECT_EQ("0", control.Eval("InStr(s, p)"));
    EXPECT_EQ("0", control.Eval("InStr(1, s, UCase(p), vbTextCompare)"));
    EXPECT_EQ("0", control.Eval("InStrRev(s, p)"));
    EXPECT_EQ("0", control.Eval("UBound(Split(s, p, -1, vbTextCompare))"));
    EXPECT_EQ("1000000", control.Eval("Len(Replace(s, p, \"\", 1, -1, vbTextCompare))"));
    // And they find what is there, in either mode, at either end.
    control.AddCode("s = s & \"B\" & s");
    EXPECT_EQ("900001", control.Eval("InStr(s, Mid(p, 1, 100000) & \"B\")"));
    EXPECT_EQ("900001", control.Eval("InStr(1, s, p, vbTextCompare)"));
    EXPECT_EQ("900001", control.Eval("InStrRev(s, p, -1, vbTextCompare)"));
    EXPECT_EQ("1", control.Eval("InStrRev(s, \"a\", 1)"));
}

// ---- an interrupt wins over what runs after it ----

struct AfterInterrupt {
    const char* name;
    const char* job;
};

void PrintTo(const AfterInterrupt& a, std::ostream* out) { *out << a.name; }

class InterruptWins : public testing::TestWithParam<AfterInterrupt> {};

// The terminator of Slow loops long enough for the hook to ask for an interrupt; the
// interrupt reaches it there, and the job must end interrupted whatever comes after
// (straight-line code up to the next loop or call may still run, but nothing later).
TEST_P(InterruptWins, OverTerminatorsAndErrorHandlers) {
    ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode(
        "Dim finished\nClass Slow\n  Sub Class_Terminate()\n    Dim i\n"
        "    For i = 1 To 100000 : Next\n  End Sub\nEnd Class\n");
    control.AddCode(GetParam().job);
    control.SetHostHook([&] { control.RequestInterrupt(); });
    EXPECT_EQ(-1, ErrorNumber([&] { control.Run("Job", {}); }));
    control.SetHostHook(nullptr);
    control.ClearInterrupt();
    EXPECT_EQ("", control.Eval("finished"));
}

const AfterInterrupt kAfterInterrupt[] = {
    {"ReleasedBySet", "Sub Job()\n  Dim o : Set o = New Slow\n  Set o = Nothing\nEnd Sub"},
    {"ReleasedByReturn", "Sub Job()\n  Dim o : Set o = New Slow\nEnd Sub"},
    {"UnderOnErrorResumeNext",
     "Sub Job()\n  On Error Resume Next\n  Dim o, i : Set o = New Slow\n  Set o = Nothing\n"
     "  For i = 1 To 10 : Next\n  finished = 1\nEnd Sub"},
    {"FollowedByAnError",
     "Sub Job()\n  Dim o : Set o = New Slow\n  Set o = Nothing\n  x = 1 / 0\nEnd Sub"},
};
INSTANTIATE_TEST_SUITE_P(Jobs, InterruptWins, testing::ValuesIn(kAfterInterrupt),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- the module's end ----

constexpr const char* kEndlessTerminator =
    "Class Endless\n  Sub Class_Terminate()\n    Do : Loop\n  End Sub\nEnd Class\n"
    "Set keep = New Endless\nSet other = New Endless\n";

TEST(Teardown, EndsWhenAGlobalsTerminatorLoops) {
    // The hook gives up after half a minute, which the tear-down must never need.
    const auto start = std::chrono::steady_clock::now();
    bool gaveUp = false;
    {
        ScriptControl control;
        control.SetLanguage("VBScript");
        control.AddCode(kEndlessTerminator);
        control.SetHostHook([&] {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
                gaveUp = true;
                throw std::runtime_error("gave up");
            }
        });
        control.SetLanguage("VBScript");  // the first module ends here
        control.AddCode(kEndlessTerminator);
    }  // and the second one here
    EXPECT_FALSE(gaveUp);
}

TEST(Teardown, AnInterruptEndsItAtOnce) {
    bool gaveUp = false;
    ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode(kEndlessTerminator);
    int calls = 0;
    control.SetHostHook([&] {
        // The first call asks for the interrupt; a tear-down that heeds it makes no
        // more than a few more calls.
        if (++calls > 100) gaveUp = true;
        control.RequestInterrupt();
        if (gaveUp) throw std::runtime_error("gave up");
    });
    control.SetLanguage("VBScript");
    EXPECT_FALSE(gaveUp);
}

// ---- long parameter and argument lists ----

TEST(Limits, ParameterAndArgumentListsNameTheirLimit) {
    ScriptControl control;
    control.SetLanguage("VBScript");
    auto list = [](int n, const char* prefix) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::string(prefix) + std::to_string(i);
        return s;
    };
    // 255 of each compile and run.
    control.AddCode("Function F(" + list(255, "p") + ")\n  F = p254\nEnd Function");
    EXPECT_EQ("254", control.Eval("F(" + list(255, "") + ")"));
    std::string message;
    EXPECT_EQ(1002, ErrorNumber([&] { control.AddCode("Sub G(" + list(256, "p") + ")\nEnd Sub"); },
                                &message));
    EXPECT_EQ("Syntax error: a procedure takes at most 255 parameters (line 1)", message);
    EXPECT_EQ(1002, ErrorNumber([&] { control.Eval("F(" + list(256, "") + ")"); }, &message));
    EXPECT_EQ("Syntax error: a call takes at most 255 arguments (line 1)", message);
    // A list of a hundred thousand stops at its limit, at once.
    EXPECT_EQ(1002,
              ErrorNumber([&] { control.AddCode("Sub H(" + list(100000, "p") + ")\nEnd Sub"); }));
}

TEST(Limits, CompilingALongPieceAnswersAnInterrupt) {
    ScriptControl control;
    control.SetLanguage("VBScript");
    std::string code;
    for (int i = 0; i < 200000; ++i) code += "x = " + std::to_string(i) + "\n";
    control.SetHostHook([&] { control.RequestInterrupt(); });
    EXPECT_EQ(-1, ErrorNumber([&] { control.AddCode(code); }));
    control.SetHostHook(nullptr);
    control.ClearInterrupt();
    EXPECT_EQ("", control.Eval("x"));
}

}  // namespace

// ScriptControl::StateImage: two modules of the same code have equal images exactly
// when what they hold is the same, and none when their state cannot be told from
// values.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "vbscript/script_control.h"

namespace vbs {
namespace {

constexpr const char* kCode =
    "Dim A, B, List(3)\r\n"
    "Sub SetA(v)\r\n A = v\r\nEnd Sub\r\n"
    "Sub SetItem(i, v)\r\n List(i) = v\r\nEnd Sub\r\n"
    "Sub Fail()\r\n On Error Resume Next\r\n Err.Raise 5, \"here\", \"why\"\r\nEnd Sub\r\n"
    "Sub Draw()\r\n B = Rnd\r\nEnd Sub\r\n";

std::optional<std::string> ImageAfter(const std::string& statements) {
    ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode(kCode);
    if (!statements.empty()) control.AddCode(statements);
    return control.StateImage();
}

TEST(StateImage, EqualExactlyWhenTheModulesHoldTheSame) {
    struct Case {
        const char* first;
        const char* second;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"SetA 1", "SetA 1", true},
        {"SetA 1", "SetA 2", false},
        {"SetA 1", "SetA \"1\"", false},  // Integer and String
        {"SetA 1", "SetA CLng(1)", false},
        {"SetA 1.5", "SetA 1.5", true},
        {"SetA 0.0", "SetA -0.0 * 1", false},  // -0 is written differently
        {"SetA \"ab\"", "SetA \"a\" & \"b\"", true},
        {"SetA \"a\" & Chr(0)", "SetA \"a\"", false},
        {"SetA Empty", "", true},
        {"SetA Null", "", false},
        {"SetItem 2, 7", "SetItem 2, 7", true},
        {"SetItem 2, 7", "SetItem 1, 7", false},
        {"SetA Array(1, Array(2))", "SetA Array(1, Array(2))", true},
        {"SetA Array(1, Array(2))", "SetA Array(1, Array(3))", false},
        {"Set A = Nothing", "Set A = Nothing", true},  // Nothing is a value
        {"Set A = Nothing", "", false},
        {"Fail", "", false},  // what Err holds
        {"Fail", "Fail", true},
        {"Draw", "Draw", true},
        {"Draw : Draw", "Draw", false},  // the random-number state
        {"SetA 1 : SetA Empty", "", true},
    };
    for (const Case& c : cases) {
        const auto first = ImageAfter(c.first);
        const auto second = ImageAfter(c.second);
        ASSERT_TRUE(first && second) << c.first << " / " << c.second;
        EXPECT_EQ(c.equal, *first == *second) << c.first << " / " << c.second;
    }
}

TEST(StateImage, NoneWhenTheStateIsMoreThanValues) {
    const char* const kStatements[] = {
        "Set A = New RegExp",  // an object: an identity of its own
        "Set B = GetRef(\"SetA\")", "SetA Now", "SetA Timer", "Randomize", "Execute \"A = 1\"",
        "ExecuteGlobal \"Dim C\"",
    };
    for (const char* statements : kStatements)
        EXPECT_EQ(std::nullopt, ImageAfter(statements)) << statements;
    EXPECT_TRUE(ImageAfter("Randomize 4").has_value()) << "a fixed seed";
    EXPECT_TRUE(ImageAfter("SetA DateSerial(2020, 1, 2)").has_value()) << "no clock read";
}

TEST(StateImage, NoneBeyondItsSizeLimit) {
    EXPECT_TRUE(ImageAfter("SetA Space(1000000)").has_value());
    EXPECT_EQ(std::nullopt, ImageAfter("SetA Space(70000000)"));
}

}  // namespace
}  // namespace vbs

/*
 * Tests reading a post-processor's description through a script host, and turning a typed laser
 * power into a number. The fake host logs its calls, so the first test checks their order as well
 * as the result.
 */
#include "gcode/postprocessor_commands.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "fake_script_host.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::FakeScriptHost;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

TEST(ChoosePostprocessor, RunsTheScriptAloneAndGivesItsDescription) {
    TempFolder folder;
    const auto script = folder / "Laser.ppc";
    WriteFile(script,
              "\xEF\xBB\xBF"
              "DESCRIPTION = \"GRBL\"\n");
    FakeScriptHost host;
    host.values = {{"DESCRIPTION", "GRBL laser"}};
    EXPECT_EQ("GRBL laser", ChoosePostprocessor(host, script));
    // The host gets the text without its three mark bytes and with CR LF, the same form the file
    // has afterwards.
    EXPECT_EQ((std::vector<std::string>{"SetLanguage VBScript",
                                        "AddCode DESCRIPTION = \"GRBL\"\r\n", "Eval DESCRIPTION"}),
              host.log);
    EXPECT_EQ("DESCRIPTION = \"GRBL\"\r\n", ReadFile(script));

    host = FakeScriptHost();
    EXPECT_EQ("", ChoosePostprocessor(host, script)) << "a script without DESCRIPTION";
}

TEST(LaserPowerFromAnswer, EmptyIs255AndTheRangeIsLimited) {
    struct Case {
        const char* answer;
        std::int32_t power;
    };
    // 65536 is one past the upper limit and gives 65535, while -1 rises to 0. $FF is hexadecimal:
    // 15 * 16 + 15 = 255.
    const Case cases[] = {{"", 255},        {"0", 0},  {"1000", 1000}, {"65535", 65535},
                          {"65536", 65535}, {"-1", 0}, {"$FF", 255}};
    for (const Case& c : cases) EXPECT_EQ(c.power, LaserPowerFromAnswer(c.answer)) << c.answer;
    try {
        LaserPowerFromAnswer("half");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ("'half' is not a valid integer value", e.what());
    }
}

}  // namespace
}  // namespace pyrolux

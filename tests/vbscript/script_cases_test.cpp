// Runs every annotated script under scripts/ through the script host. A script prints
// with Print (defined by the runner as a piece of its own before the script); its
// comments hold what it must give:
//
//   ' expect: TEXT          the next printed line is TEXT
//   ' expect error: TEXT    AddCode of the script raises an error whose message is TEXT
//
// Each script is one test case, named after its folder and file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vbscript/script_control.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    fs::path path;
    std::string name;
};

std::vector<Case> FindCases() {
    std::vector<Case> cases;
    fs::path root = VBS_SCRIPT_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".vbs") continue;
        std::string name = fs::relative(entry.path(), root).replace_extension().string();
        std::replace_if(
            name.begin(), name.end(),
            [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        cases.push_back({entry.path(), name});
    }
    std::sort(cases.begin(), cases.end(),
              [](const Case& a, const Case& b) { return a.name < b.name; });
    return cases;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The expectations in the script's comments, in order.
void Expectations(const std::string& source, std::vector<std::string>& lines, std::string& error) {
    std::istringstream in(source);
    std::string line;
    const std::string kExpect = "' expect: ";
    const std::string kError = "' expect error: ";
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t at = line.find(kError);
        if (at != std::string::npos) {
            error = line.substr(at + kError.size());
            continue;
        }
        at = line.find(kExpect);
        if (at != std::string::npos) lines.push_back(line.substr(at + kExpect.size()));
        else if (line.size() >= 9 && line.compare(line.size() - 9, 9, "' expect:") == 0)
            lines.emplace_back();
    }
}

class ScriptCase : public testing::TestWithParam<Case> {};

TEST_P(ScriptCase, GivesWhatItsCommentsExpect) {
    const Case& c = GetParam();
    std::string source = ReadAll(c.path);
    std::vector<std::string> expected;
    std::string expectedError;
    Expectations(source, expected, expectedError);

    vbs::ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode("Dim Printed__\nSub Print(text)\nPrinted__ = Printed__ & text & vbLf\nEnd Sub");
    std::string error;
    try {
        control.AddCode(source);
    } catch (const vbs::ScriptError& e) {
        error = e.what();
    }
    std::string printed = control.Eval("Printed__");
    std::vector<std::string> actual;
    std::istringstream out(printed);
    for (std::string line; std::getline(out, line);) actual.push_back(line);
    EXPECT_EQ(expectedError, error) << c.path;
    EXPECT_EQ(expected, actual) << c.path;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptCase, testing::ValuesIn(FindCases()),
                         [](const testing::TestParamInfo<Case>& p) { return p.param.name; });

}  // namespace

// pyrolux-script, run as a program: operands in order, argument types, output lines,
// errors on standard error with exit code 1.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace {

struct Result {
    int status;
    std::string out;
};

// Runs the tool with a shell-quoted argument string; standard error joins the output.
// With a time limit, a tool that hangs is stopped (and its test fails) after it.
Result RunTool(const std::string& arguments, int timeLimitSeconds = 0) {
    const std::string limit =
        timeLimitSeconds > 0 ? "timeout " + std::to_string(timeLimitSeconds) + " " : "";
    std::string command = limit + "'" + PYROLUX_BIN_DIR + "/pyrolux-script' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Result r{-1, ""};
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(ScriptTool, CarriesOutOperandsInOrder) {
    const pyrolux::testing::TempFolder folder;
    const auto path = folder / "tool_test.ppc";
    {
        std::ofstream f(path, std::ios::binary);
        f << "\xEF\xBB\xBF"
             "Function GetPixel(x, y, v)\r\n"
             "  GetPixel = TypeName(x) & \" \" & TypeName(y) & \" \" & TypeName(v) & \" \" & x & "
             "\" \" & v & \" \" & Power\r\n"
             "End Function\r\n"
             "Function Lines() : Lines = \"a\" & vbLf & \"b\" : End Function\r\n";
    }
    Result r =
        RunTool("-c 'Power =255' '" + path.string() +
                "' -r GetPixel -1.5 -2 x -- -e Lines -e Undefined -e '1E15' -r GetPixel 1e3 7 ''");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ("Double Long String -1.5 x 255\na\nb\n\n1E+15\nDouble Long String 1000  255\n",
              r.out);
}

TEST(ScriptTool, TheMemoryLimitEndsAScriptInOutOfMemory) {
    // The option applies wherever it stands; On Error Resume Next does not pass it.
    Result r = RunTool(
        "-c 'On Error Resume Next : a = Space(20000000) : b = a & a' "
        "--memory-limit 32 -e 'Len(a)'");
    EXPECT_EQ(1, r.status) << r.out;
    EXPECT_EQ("error 7: Out of memory (line 1)\n", r.out);
    r = RunTool("--memory-limit 128 -e 'Len(Space(20000000) & Space(20000000))'");
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ("40000000\n", r.out);
    for (const char* bad :
         {"--memory-limit 0 -e 1", "--memory-limit x -e 1", "-e 1 --memory-limit"}) {
        r = RunTool(bad);
        EXPECT_EQ(2, r.status) << bad << ": " << r.out;
        EXPECT_NE(std::string::npos, r.out.find("--memory-limit must be")) << r.out;
    }
}

TEST(ScriptTool, ReportsScriptErrorsAndExitsWithOne) {
    Result r = RunTool("-c 'x = 1' -e 'x + 1' -c 'y = 1 / 0'");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("2\nerror 11: Division by zero (line 1)\n", r.out);
    r = RunTool("-r Missing 1");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("error 35: Sub or Function not defined: 'Missing'\n", r.out);
    r = RunTool("--help");
    EXPECT_EQ(0, r.status);
    EXPECT_NE(std::string::npos, r.out.find("Usage: pyrolux-script"));
}

TEST(ScriptTool, DisassemblesAProcedureAndRefusesAMissingOne) {
    Result r = RunTool(
        "-c 'Function F(x) : F = \"G1 X\" & x & \" Y\" & x : End Function' --disassemble F");
    EXPECT_EQ(0, r.status) << r.out;
    // One line an instruction: the joined text is one Concat of its four parts.
    EXPECT_NE(std::string::npos, r.out.find("Concat")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("4 parts")) << r.out;
    r = RunTool("--disassemble Missing");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("error 35: Sub or Function not defined: 'Missing'\n", r.out);
}

TEST(ScriptTool, CtrlCInterruptsARunawayScript) {
    // The tool prints "1" once it runs (its handler is installed by then), then loops;
    // the interrupt is sent only after that, however slow the machine.
    const pyrolux::testing::TempFolder folder;
    const auto out = folder / "ctrlc.txt";
    Result r =
        RunTool("-e 1 -c 'Do : n = n + 1 : Loop' > '" + out.string() +
                "' 2>&1 & for i in $(seq 600); do grep -q 1 '" + out.string() +
                "' && break; sleep 0.05; done; kill -INT $! ; wait $!; echo status $?; cat '" +
                out.string() + "'");
    EXPECT_NE(std::string::npos, r.out.find("pyrolux-script: interrupted")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("status 130")) << r.out;
}

TEST(ScriptTool, ReadsOnlyRegularFilesOfAScriptsSize) {
    // Each would hang or fill the memory if it were read; `timeout` ends a regression.
    const pyrolux::testing::TempFolder temp;
    const std::filesystem::path& folder = temp.Path();
    const auto fifo = folder / "fifo.ppc";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
    std::filesystem::create_symlink("/dev/zero", folder / "zero.ppc");
    struct Case {
        std::filesystem::path file;
        std::string message;
    };
    const Case cases[] = {
        {fifo, "Cannot open file \"" + fifo.string() + "\": not a regular file"},
        {folder / "zero.ppc",
         "Cannot open file \"" + (folder / "zero.ppc").string() + "\": not a regular file"},
        {folder, "Cannot open file \"" + folder.string() + "\": not a regular file"},
        {folder / "none.ppc", "File not found: \"" + (folder / "none.ppc").string() + "\""},
    };
    for (const Case& c : cases) {
        const Result r = RunTool("'" + c.file.string() + "'", 30);
        EXPECT_EQ(1, r.status) << c.file;
        EXPECT_EQ("pyrolux-script: " + c.message + "\n", r.out);
    }
}

TEST(ScriptTool, AnErrorTextReachesTheTerminalOnlyAsVisibleEscapes) {
    const Result r =
        RunTool("-c 'Err.Raise 5, , \"a\" & Chr(27) & \"[2J\" & Chr(0) & \"b\" & vbLf & \"c\"'");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("error 5: a\\x1B[2J\\0b\\nc (line 1)\n", r.out);
}

}  // namespace

// The programs of the post-processors written in LinuxCNC's dialect, read by LinuxCNC's
// own interpreter, rs274 (Debian's linuxcnc-uspace; scripts/setup.sh installs it). It
// prints the canonical machine commands on standard output and its complaints on
// standard error, and exits with 0 either way, so the test reads what it printed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "shipped_postprocessors.h"

extern char** environ;

namespace pyrolux {
namespace {

using namespace testing;

std::optional<std::filesystem::path> FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        const auto candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

struct Rs274Output {
    int status = -1;
    std::string canon;   // standard output: the canonical commands
    std::string errors;  // standard error, less its "executing" line
};

Rs274Output RunRs274(const std::filesystem::path& rs274, const std::filesystem::path& program,
                     const TempFolder& folder) {
    const auto out = folder / "rs274.out";
    const auto err = folder / "rs274.err";
    std::vector<std::string> args = {rs274.string(), "-g", program.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // rs274 keeps its tool table in $HOME/.tool.mmap, truncated and mapped shared at
    // every start: two runs at once with one home end in SIGBUS. Each run gets the
    // test's own folder as its home.
    std::vector<std::string> environment = {"HOME=" + folder.Path().string()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string_view(*variable).rfind("HOME=", 0) != 0) environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    Rs274Output result;
    const int error = posix_spawn(&pid, rs274.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return result;
    int status = 0;
    pid_t waited = -1;
    do waited = ::waitpid(pid, &status, 0);
    while (waited == -1 && errno == EINTR);
    if (waited == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (waited == pid && WIFSIGNALED(status))
        result.errors += "rs274 ended by signal " + std::to_string(WTERMSIG(status)) + "\n";
    result.canon = ReadFile(out);
    std::istringstream lines(ReadFile(err));
    std::string line;
    while (std::getline(lines, line))
        if (line != "executing" && !line.empty()) result.errors += line + "\n";
    return result;
}

TEST(Rs274, ReadsEveryLinuxCncDialectProgramWithoutAComplaint) {
    const auto rs274 = FindOnPath("rs274");
    if (!rs274)
        GTEST_SKIP() << "LinuxCNC's rs274 is not installed (Debian package linuxcnc-uspace, which "
                        "scripts/setup.sh installs): the shipped programs were not read by it";
    TempFolder folder;
    int programs = 0;
    for (const Shipped& shipped : kShipped) {
        if (!shipped.rs274) continue;
        SCOPED_TRACE(shipped.name);
        ShippedRun run(shipped);
        unsigned seed = 100;
        for (const auto& [zero, zeroName] : kZeroPoints) {
            SCOPED_TRACE(zeroName);
            for (const TBitmap& picture : {DottedPicture(), RandomPicture(seed++, 31, 19)}) {
                const auto file = folder / (std::string("job.") + shipped.extension);
                WriteFile(file, run.Generate(TrialJob(zero, "0.25", "1"), picture));
                const Rs274Output read = RunRs274(*rs274, file, folder);
                ++programs;
                EXPECT_EQ(0, read.status);
                EXPECT_EQ("", read.errors) << ReadFile(file);
                EXPECT_NE(std::string::npos, read.canon.find("PROGRAM_END()")) << "read to its end";
                // The tool is never switched by the rows' spindle: LinuxCNC would stop the
                // motion for each switching.
                if (std::string(shipped.name) == "LinuxCNC") {
                    EXPECT_EQ(std::string::npos, read.canon.find("START_SPINDLE"));
                    EXPECT_NE(std::string::npos, read.canon.find("SET_MOTION_OUTPUT_VALUE(0,255"));
                }
            }
        }
    }
    EXPECT_GT(programs, 0);
}

// A program rs274 refuses is reported, so that the test above can fail at all.
TEST(Rs274, ReportsAnErrorOnStandardError) {
    const auto rs274 = FindOnPath("rs274");
    if (!rs274)
        GTEST_SKIP() << "LinuxCNC's rs274 is not installed (Debian package linuxcnc-uspace)";
    TempFolder folder;
    const auto file = folder / "bad.ngc";
    WriteFile(file, "G21 G90\r\nG1 X1 F100\r\nX2 Q3\r\nM2\r\n");
    const Rs274Output read = RunRs274(*rs274, file, folder);
    EXPECT_NE("", read.errors);
    EXPECT_EQ(std::string::npos, read.canon.find("PROGRAM_END()"));
}

}  // namespace
}  // namespace pyrolux

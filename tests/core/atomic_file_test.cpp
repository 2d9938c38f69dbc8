/*
 * Checks how a file's content is replaced through a pending file that shows under its target name
 * only at the commit, and what stays in the folder when the writer dies before that. Child
 * processes are killed half way to leave real remains, and the names in a fresh temporary folder
 * are then compared with the expected ones. Whether temporaries are unnamed or named is a switch
 * outside the pending files, so a test that changes it must set it back. The last test covers the
 * targets that a replacement refuses and the error code for each.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Switches to the named temporary files of file systems without O_TMPFILE.
class NamedTemporaries {
public:
    NamedTemporaries() { UseUnnamedTemporaryFiles(false); }
    // Sets the switch to true rather than to a saved earlier value, so the guard fits only where
    // unnamed files were in use before it; of two nested guards the inner one would already switch
    // back.
    ~NamedTemporaries() { UseUnnamedTemporaryFiles(true); }
    // A copy would run the destructor a second time and switch back too early.
    NamedTemporaries(const NamedTemporaries&) = delete;
    NamedTemporaries& operator=(const NamedTemporaries&) = delete;
};

// Starts a TPendingFile for `target` in a child process, writes to it and kills the
// child with SIGKILL before the commit, as a crash or `kill -9` would.
void KilledWhileWriting(const std::filesystem::path& target) {
    // The child starts with a copy of the parent's memory, so a NamedTemporaries guard of the
    // caller holds in it too.
    const pid_t pid = ::fork();
    // ASSERT macros return from this function only, which must therefore be void; the calling test
    // goes on after a failure here.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // SIGKILL runs no destructor, so `file` gets no chance to tidy up. The _exit after it
        // keeps a surviving child from running on into the parent's tests.
        TPendingFile file(target, 0644);
        file.Write(std::string(100000, 'G'));
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
    // A child that ended by _exit(1), or by another signal, did not die at the intended point and
    // fails here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

void MakeOld(const std::filesystem::path& path) {
    // The access and the modification time, in this order, both one hour back.
    const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
}

TEST(TPendingFile, IsUnnamedUntilItsCommit) {
    TempFolder folder;
    const auto target = folder / "job.nc";
    TPendingFile file(target, 0644);
    file.Write("G21\r\n");
    EXPECT_TRUE(file.TemporaryPath().empty());
    EXPECT_TRUE(folder.Names().empty()) << "nothing in the folder while it is written";
    file.Commit();
    EXPECT_EQ(std::vector<std::string>{"job.nc"}, folder.Names());
    EXPECT_EQ("G21\r\n", ReadFile(target));

    // The same target a second time: the commit must now replace a file instead of creating one.
    TPendingFile again(target, 0644);
    again.Write("new\r\n");
    again.Commit();
    EXPECT_EQ("new\r\n", ReadFile(target)) << "an existing file is replaced";
    EXPECT_EQ(std::vector<std::string>{"job.nc"}, folder.Names());
}

TEST(TPendingFile, AKilledWriterLeavesNothing) {
    TempFolder folder;
    KilledWhileWriting(folder / "job.nc");
    EXPECT_TRUE(folder.Names().empty());
}

TEST(TPendingFile, NamedTemporariesOfKilledWritersGoAtTheNextJobInTheFolder) {
    TempFolder folder;
    // Declared before the pending files below, so they are destroyed first, while the switch still
    // says named.
    const NamedTemporaries named;
    KilledWhileWriting(folder / "job.nc");
    const std::vector<std::string> left = folder.Names();
    // Must stop the test when it fails, since left[0] is read next.
    ASSERT_EQ(1u, left.size());
    EXPECT_TRUE(left[0].starts_with(".job.nc.") && left[0].ends_with(".part")) << left[0];
    const auto stale = folder / left[0];

    // A living writer's file, a fresh one (its writer may not hold its lock yet), and
    // files that only look alike stay.
    TPendingFile living(folder / "other.nc", 0644);
    const auto livingName = living.TemporaryPath().filename().string();
    // As old as the stale file, so age alone cannot be what condemns a file: this one stays
    // because its writer still runs.
    MakeOld(living.TemporaryPath());
    KilledWhileWriting(folder / "fresh.nc");
    WriteFile(folder / ".notes.txt.part", "mine");
    MakeOld(folder / ".notes.txt.part");
    // Aged last on purpose: the pending files for other.nc and fresh.nc were started in this
    // folder while the stale file was still new, so its removal falls to `next`.
    MakeOld(stale);

    TPendingFile next(folder / "job.nc", 0644);
    next.Write("G21\r\n");
    next.Commit();
    const std::vector<std::string> names = folder.Names();
    EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), left[0]))
        << "the stale file is gone";
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), livingName));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), ".notes.txt.part"));
    EXPECT_EQ(4u, names.size()) << "job.nc, the living, the fresh and the look-alike";
}

TEST(ReplaceFileContent, ReplacesOnlyRegularFiles) {
    TempFolder folder;
    const auto fifo = folder / "fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
    std::filesystem::create_directory(folder / "dir");
    std::filesystem::create_symlink("/dev/null", folder / "null");
    // Relative link targets are resolved from the link's own folder, so this one leads to the pipe
    // created above.
    std::filesystem::create_symlink("fifo", folder / "to-fifo");
    std::filesystem::create_symlink("nothing", folder / "dangling");
    // An error_code is equal only if both number and category match: the folder must give the
    // system's EISDIR, the others a code of the replacement's own category.
    const std::error_code notRegular(static_cast<int>(FileReplaceError::NotRegularFile),
                                     FileReplaceCategory());
    const std::error_code dangling(static_cast<int>(FileReplaceError::DanglingLink),
                                   FileReplaceCategory());
    struct Case {
        const char* name;
        std::error_code code;
    };
    const Case cases[] = {
        {"fifo", notRegular},   {"to-fifo", notRegular},
        {"null", notRegular},   {"dir", std::error_code(EISDIR, std::generic_category())},
        {"dangling", dangling},
    };
    for (const Case& c : cases) {
        try {
            ReplaceFileContent(folder / c.name, "x");
            ADD_FAILURE() << c.name;
        } catch (const std::system_error& e) {
            EXPECT_EQ(c.code, e.code()) << c.name << ": " << e.what();
        }
    }
    // The refused targets must still be what they were: a rename over the link `null`, for
    // example, would have left a regular file there.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "null"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ("not a regular file (a device, a pipe or a socket)", notRegular.message());
    EXPECT_EQ("a symbolic link to a file that does not exist", dangling.message());
    // The vectors are compared in order, and a temporary file left by a refused attempt would show
    // up as a sixth name.
    EXPECT_EQ((std::vector<std::string>{"dangling", "dir", "fifo", "null", "to-fifo"}),
              folder.Names());
}

}  // namespace
}  // namespace pyrolux

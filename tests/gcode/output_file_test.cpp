/*
 * Writes small and large programs through GcodeOutputFile into a temporary folder and compares the
 * folder's names and bytes with what should be there. The constructor opens the output or refuses
 * the target, WriteLine streams lines to the disk, and Commit alone puts the result under its
 * name. An object destroyed before Commit leaves the folder as it was. The tests therefore end the
 * object's scope, or commit, before they look at the final state.
 */
#include "gcode/output_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

TEST(GcodeOutputFile, WritesEachLineWithCrLfAndAppearsOnlyOnCommit) {
    TempFolder folder;
    const auto target = folder / "job.nc";
    {
        GcodeOutputFile out(target);
        out.WriteLine("G21");
        out.WriteLine("");
        // A line break inside the text is kept as it is; only one CR LF is added, at the end.
        out.WriteLine("G00 X1\r\nG01 X2");
        EXPECT_FALSE(std::filesystem::exists(target));
        out.Commit();
    }
    EXPECT_EQ("G21\r\n\r\nG00 X1\r\nG01 X2\r\n", ReadFile(target));
    EXPECT_EQ(std::vector<std::string>{"job.nc"}, folder.Names());
}

TEST(GcodeOutputFile, LeavesNothingWhenNotCommitted) {
    TempFolder folder;
    const auto target = folder / "job.nc";
    {
        GcodeOutputFile out(target);
        // 24 bytes a line with CR LF make 2.4 MB, so much of the program has gone to the disk
        // before it is abandoned.
        for (int i = 0; i < 100000; ++i) out.WriteLine("G01 X1.234 Y5.678 S255");
    }
    EXPECT_TRUE(folder.Names().empty());
}

TEST(GcodeOutputFile, AnExistingFileStaysUntilTheCommitReplacesIt) {
    TempFolder folder;
    const auto target = folder / "job.nc";
    WriteFile(target, "old program\r\n");
    {
        GcodeOutputFile out(target);
        out.WriteLine("new");
        EXPECT_EQ("old program\r\n", ReadFile(target));
    }
    EXPECT_EQ("old program\r\n", ReadFile(target)) << "an abandoned file replaces nothing";
    GcodeOutputFile out(target);
    out.WriteLine("new");
    out.Commit();
    // Read while the object still exists: the content must be complete after Commit, without
    // waiting for the destructor.
    EXPECT_EQ("new\r\n", ReadFile(target));
}

TEST(GcodeOutputFile, StreamsToTheDiskInsteadOfHoldingTheProgram) {
    TempFolder folder;
    GcodeOutputFile out(folder / "job.nc");
    const std::string line(100, 'X');
    for (int i = 0; i < 10000; ++i) out.WriteLine(line);
    EXPECT_TRUE(folder.Names().empty()) << "the file has no name yet";
    // The folder lists no name, so the size is taken from the files this process holds open.
    const auto sizes = testing::OpenFileSizesIn(::getpid(), folder.Path());
    ASSERT_EQ(1u, sizes.size());
    // 1020000 bytes were written, of which at most 65536 may still wait in memory.
    EXPECT_GT(sizes[0], 10000u * 102u - (1u << 16) - 1) << "at most one buffer is held back";
    // Longer than the whole buffer; it must still land behind the short lines held back before it.
    const std::string longLine(200000, 'Y');
    out.WriteLine(longLine);
    out.Commit();
    const std::string content = ReadFile(folder / "job.nc");
    EXPECT_EQ(10000u * 102u + 200002u, content.size());
    EXPECT_EQ(longLine + "\r\n", content.substr(10000u * 102u));
}

// Makes the system refuse to let a file grow past `bytes`, as a full disk does (with
// "File too large" in place of "No space left on device"), until it goes out of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Set before the limit, because the signal's default action would end the process at the
        // first write past it.
        previousSignal_ = ::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
        rlimit limit = saved_;
        // Only the soft limit is lowered, so the destructor may raise it again without special
        // rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previousSignal_);
    }
    // A copy would restore the limit and the signal a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previousSignal_ = SIG_DFL;
};

TEST(GcodeOutputFile, AWriteTheDiskRefusesFailsAndLeavesTheOldFile) {
    TempFolder folder;
    const auto target = folder / "job.nc";
    WriteFile(target, "old program\r\n");
    try {
        const FileSizeLimit limit(300000);
        GcodeOutputFile out(target);
        for (int i = 0; i < 10000; ++i) out.WriteLine(std::string(100, 'X'));
        out.Commit();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ("Cannot write file \"" + target.string() + "\". File too large", e.what());
    }
    EXPECT_EQ(std::vector<std::string>{"job.nc"}, folder.Names()) << "the part written is removed";
    EXPECT_EQ("old program\r\n", ReadFile(target));
}

TEST(GcodeOutputFile, ATargetThatCannotBeMadeIsRefusedAtOnce) {
    TempFolder folder;
    const auto protectedFile = folder / "kept.nc";
    WriteFile(protectedFile, "kept\r\n");
    ASSERT_EQ(0, ::chmod(protectedFile.c_str(), 0444));
    struct Case {
        std::filesystem::path target;
        const char* reason;
    };
    const Case cases[] = {
        {folder / "missing" / "job.nc", "No such file or directory"},
        {protectedFile, "Permission denied"},  // the rename itself would be allowed
    };
    for (const Case& c : cases) {
        try {
            // No line is written: the constructor itself has to throw, before any work is spent on
            // a program that could not be saved.
            GcodeOutputFile out(c.target);
            ADD_FAILURE() << "no error for " << c.target;
        } catch (const Error& e) {
            EXPECT_EQ("Cannot create file \"" + c.target.string() + "\". " + c.reason, e.what());
        }
    }
    EXPECT_EQ(std::vector<std::string>{"kept.nc"}, folder.Names());
    EXPECT_EQ("kept\r\n", ReadFile(protectedFile));
}

}  // namespace
}  // namespace pyrolux

/*
 * Checks the reading of files, whole or in parts, with a size limit given in bytes or by the kind
 * of file. Both ways of reading must accept the same files and refuse the others with the same
 * message, so the tests turn each outcome into text and compare it. Pipes and endless devices are
 * among the cases, and an alarm guards the tests that open them. The last test covers how an error
 * number becomes a message.
 */
#include "core/file_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// Gives the error's text, or "read" when the file was read, so a case that wrongly succeeds shows
// up as a plain mismatch. Exceptions other than FileError pass through and fail the test.
std::string MessageOf(const std::filesystem::path& path, std::uint64_t limit) {
    try {
        ReadWholeFile(path, limit);
    } catch (const FileError& e) {
        return e.what();
    }
    return "read";
}

TEST(ReadWholeFile, ReadsRegularFilesUpToTheirKindsLimit) {
    TempFolder folder;
    // The length is given because of the zero byte: without it the string would end after "a".
    const std::string bytes("a\0\r\n\xFF", 5);
    WriteFile(folder / "plain", bytes);
    std::filesystem::create_symlink("plain", folder / "link");
    EXPECT_EQ(bytes, ReadWholeFile(folder / "plain", FileKind::Script));
    EXPECT_EQ(bytes, ReadWholeFile(folder / "link", FileKind::Script))
        << "a link reads as its file";
    // The limit is inclusive: five bytes pass a limit of 5, while the six-byte file in the next
    // test is refused with it.
    EXPECT_EQ(bytes, ReadWholeFile(folder / "plain", 5)) << "exactly the limit";
    WriteFile(folder / "empty", "");
    EXPECT_EQ("", ReadWholeFile(folder / "empty", FileKind::Settings));
    // Files under /proc say they are empty and are not.
    EXPECT_NE(std::string::npos,
              ReadWholeFile("/proc/self/status", FileKind::Settings).find("Name:"));

    // 2048 << 20 is 2^31, one more than a 32-bit int holds, hence the ull.
    EXPECT_EQ(2048ull << 20, MaxFileBytes(FileKind::Picture));
    EXPECT_EQ(4ull << 20, MaxFileBytes(FileKind::Script));
    EXPECT_EQ(1ull << 20, MaxFileBytes(FileKind::Settings));
    EXPECT_EQ(1ull << 20, MaxFileBytes(FileKind::LanguagePack));
}

TEST(ReadWholeFile, RefusesWhatCouldNeverEndOrIsTooLarge) {
    // Each of these would block for ever or fill the memory if it were read; the alarm
    // ends a regression instead of hanging the test run.
    TempFolder folder;
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    const auto fifo = folder / "fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
    std::filesystem::create_symlink("/dev/zero", folder / "zero");
    std::filesystem::create_symlink(fifo, folder / "to-fifo");
    WriteFile(folder / "six", "123456");
    const auto quoted = [&](const char* name) { return "\"" + (folder / name).string() + "\""; };
    struct Case {
        std::filesystem::path path;
        std::uint64_t limit;
        std::string message;
    };
    // The link cases show that the file behind a link decides, while the message names the path
    // that was asked for. /proc/self/status reports a size of 0, so its limit of 10 can only be
    // noticed by counting the bytes read. "six/x" goes through a regular file as if it were a
    // folder, and that too counts as not found.
    const Case cases[] = {
        {fifo, 100, "Cannot open file " + quoted("fifo") + ": not a regular file"},
        {folder / "to-fifo", 100, "Cannot open file " + quoted("to-fifo") + ": not a regular file"},
        {folder / "zero", 100, "Cannot open file " + quoted("zero") + ": not a regular file"},
        {"/dev/null", 100, "Cannot open file \"/dev/null\": not a regular file"},
        {folder.Path(), 100,
         "Cannot open file \"" + folder.Path().string() + "\": not a regular file"},
        {folder / "six", 5,
         "Cannot open file " + quoted("six") + ": the file is larger than 5 bytes"},
        {"/proc/self/status", 10,
         "Cannot open file \"/proc/self/status\": the file is larger than 10 bytes"},
        {folder / "none", 100, "File not found: " + quoted("none")},
        {folder / "six" / "x", 100, "File not found: " + quoted("six/x")},
    };
    ::alarm(30);
    // The 30 seconds cover the whole loop. The signal ends the whole test process, so the alarm
    // has to be cancelled after it.
    for (const Case& c : cases) EXPECT_EQ(c.message, MessageOf(c.path, c.limit)) << c.path;
    ::alarm(0);
}

// A file read in parts is checked as a whole file is, with its kind's limit.
TEST(TInputFile, OpensWhatReadWholeFileReadsAndReadsItsParts) {
    TempFolder folder;
    WriteFile(folder / "ten", "0123456789");
    const TInputFile file(folder / "ten", FileKind::Script);
    EXPECT_EQ(10u, file.Size());
    char part[8] = {};
    // Four bytes from offset 3 are the digits 3 to 6. The offset comes with each call, so the
    // reads need no order.
    EXPECT_EQ(4u, file.ReadAt(3, part, 4));
    EXPECT_EQ("3456", std::string(part, 4));
    // Eight bytes are asked for at offset 8 of 10, and the count returned is the 2 that exist.
    // Only these two in `part` are new; behind them stand bytes of the earlier read.
    EXPECT_EQ(2u, file.ReadAt(8, part, 8)) << "the end of the file";
    EXPECT_EQ("89", std::string(part, 2));
    // Starting exactly at the end is no error but a read of 0 bytes.
    EXPECT_EQ(0u, file.ReadAt(10, part, 8));

    const auto fifo = folder / "fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
    const auto messageOf = [](const std::filesystem::path& path) -> std::string {
        try {
            TInputFile opened(path, FileKind::Settings);
        } catch (const FileError& e) {
            return e.what();
        }
        return "opened";
    };
    ::alarm(30);
    // The limits differ, 100 bytes against the settings' 1 MB, but these refusals do not depend on
    // size, so the texts must be equal.
    EXPECT_EQ(MessageOf(fifo, 100), messageOf(fifo));
    EXPECT_EQ(MessageOf(folder / "none", 100), messageOf(folder / "none"));
    EXPECT_EQ(MessageOf(folder.Path(), 100), messageOf(folder.Path()));
    ::alarm(0);
    // 1048577 bytes, one more than a settings file may have. The limit is written as "1 MB" here,
    // but as "5 bytes" for the small limit above.
    WriteFile(folder / "large", std::string((1u << 20) + 1, 'x'));
    EXPECT_EQ(
        "Cannot open file \"" + (folder / "large").string() + "\": the file is larger than 1 MB",
        messageOf(folder / "large"));
}

TEST(ReadWholeFile, AFileThatMayNotBeReadIsAccessDenied) {
    // Permission bits do not stop the superuser, so the expected failure could not occur.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    TempFolder folder;
    WriteFile(folder / "locked", "x");
    ::chmod((folder / "locked").c_str(), 0);
    EXPECT_EQ("File access denied: \"" + (folder / "locked").string() + "\"",
              MessageOf(folder / "locked", 100));
}

TEST(FileErrorMessage, NamesTheFile) {
    // For a missing file and for a denied access the given "Cannot open file" is replaced by a
    // fixed text; other errors keep it and add the system's description, as EIO does below.
    EXPECT_EQ("File not found: \"a b\"", FileErrorMessage(ENOENT, "Cannot open file", "a b"));
    EXPECT_EQ("File access denied: \"x\"", FileErrorMessage(EPERM, "Cannot open file", "x"));
    EXPECT_EQ("Cannot read file \"x\": Input/output error",
              FileErrorMessage(EIO, "Cannot read file", "x"));
}

}  // namespace
}  // namespace pyrolux

#include "gcode/postprocessor_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/program_folder.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

const std::string kBom = "\xEF\xBB\xBF";

TEST(NormalisePostprocessorText, LinesEndInCrLfAndLoseALeadingByteOrderMark) {
    struct Case {
        std::string file;
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"", "", "an empty file has no lines"},
        {"a", "a\r\n", "the last line gets its line end"},
        {"a\nb\n", "a\r\nb\r\n", "LF becomes CR LF"},
        {"a\r\nb\r\n", "a\r\nb\r\n", "CR LF stays"},
        {"a\r\nb\nc", "a\r\nb\r\nc\r\n", "mixed line ends"},
        {"\n\r\n", "\r\n\r\n", "empty lines are kept"},
        {kBom + "a\n" + kBom + "b\n", "a\r\nb\r\n", "a mark is removed from any line"},
        {kBom + kBom + "a\n", kBom + "a\r\n", "only the first three bytes of a line"},
        {"x" + kBom + "\n", "x" + kBom + "\r\n", "a mark inside a line stays"},
        {"a\r\r\n", "a\r\r\n", "a lone CR is part of the line"},
        {std::string("\xC0\xFF\0z\n", 5), std::string("\xC0\xFF\0z\r\n", 6), "bytes pass unchanged"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, NormalisePostprocessorText(c.file)) << c.why;
}

struct LoadTest : ::testing::Test {
    TempFolder folder;
    std::filesystem::path script = folder / "Mach3 CNC.ppc";
};

TEST_F(LoadTest, RewritesTheFileWithoutByteOrderMarkAndReturnsItsText) {
    WriteFile(script, kBom + "DESCRIPTION = \"x\"\nFunction StartNC()\n");
    const std::string text = LoadPostprocessorFile(script);
    EXPECT_EQ("DESCRIPTION = \"x\"\r\nFunction StartNC()\r\n", text);
    EXPECT_EQ(text, ReadFile(script));
    EXPECT_EQ(std::vector<std::string>{"Mach3 CNC.ppc"}, folder.Names()) << "no temporary file left";
}

TEST_F(LoadTest, ASecondLoadLeavesTheFileAsItWas) {
    WriteFile(script, "a\nb");
    const std::string first = LoadPostprocessorFile(script);
    struct stat before {};
    ASSERT_EQ(0, ::stat(script.c_str(), &before));
    EXPECT_EQ(first, LoadPostprocessorFile(script));
    struct stat after {};
    ASSERT_EQ(0, ::stat(script.c_str(), &after));
    EXPECT_EQ("a\r\nb\r\n", ReadFile(script));
    EXPECT_EQ(before.st_ino, after.st_ino) << "a file already in form is not replaced";
}

TEST_F(LoadTest, TheRewriteKeepsThePermissions) {
    WriteFile(script, "a\n");
    ASSERT_EQ(0, ::chmod(script.c_str(), 0640));
    LoadPostprocessorFile(script);
    struct stat status {};
    ASSERT_EQ(0, ::stat(script.c_str(), &status));
    EXPECT_EQ(0640u, status.st_mode & 07777);
    EXPECT_EQ("a\r\n", ReadFile(script));
}

TEST_F(LoadTest, TheRewriteKeepsTheOwner) {
    // Only the superuser can give a file to another user, and keep it theirs.
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser";
    WriteFile(script, "a\n");
    ASSERT_EQ(0, ::chown(script.c_str(), 4321, 4322));
    LoadPostprocessorFile(script);
    struct stat status {};
    ASSERT_EQ(0, ::stat(script.c_str(), &status));
    EXPECT_EQ(4321u, status.st_uid);
    EXPECT_EQ(4322u, status.st_gid);
    EXPECT_EQ("a\r\n", ReadFile(script));
}

TEST_F(LoadTest, ASymbolicLinkStaysALinkToTheRewrittenFile) {
    const auto real = folder / "real.ppc";
    WriteFile(real, "a\n");
    std::filesystem::create_symlink(real, script);
    EXPECT_EQ("a\r\n", LoadPostprocessorFile(script));
    EXPECT_TRUE(std::filesystem::is_symlink(script));
    EXPECT_EQ("a\r\n", ReadFile(real));
}

TEST_F(LoadTest, AMissingFileIsNotFound) {
    try {
        LoadPostprocessorFile(folder / "none.ppc");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ("File not found", e.what());
    }
}

TEST_F(LoadTest, AWriteProtectedFileIsDeniedAndStaysUnchanged) {
    WriteFile(script, kBom + "a\n");
    ASSERT_EQ(0, ::chmod(script.c_str(), 0444));
    try {
        LoadPostprocessorFile(script);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ("File access denied", e.what());
    }
    EXPECT_EQ(kBom + "a\n", ReadFile(script));
}

TEST_F(LoadTest, AFolderInPlaceOfTheFileIsDenied) {
    std::filesystem::create_directory(script);
    EXPECT_THROW(LoadPostprocessorFile(script), Error);
}

TEST(PostprocessorPath, IsTheChoiceInThePostprocessorFolder) {
    TempFolder folder;
    SetProgramFolder(folder.Path());
    EXPECT_EQ(folder.Path() / "postprocessor" / "Mach3 CNC.ppc", PostprocessorPath("Mach3 CNC"));
    EXPECT_EQ(folder.Path() / "postprocessor" / "a.b.ppc", PostprocessorPath("a.b"));
    SetProgramFolder({});
}

TEST(PostprocessorPath, ThePromptMeansNothingIsChosen) {
    try {
        PostprocessorPath("<Сделайте выбор>");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ("Не выбран постпроцессор !", e.what());
    }
}

}  // namespace
}  // namespace pyrolux

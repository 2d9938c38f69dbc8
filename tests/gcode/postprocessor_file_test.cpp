/*
 * Takes post-processor scripts from disk through loading: the text is read, brought to one form,
 * handed to a script host and, where the rules allow it, written back. The host is a callback, so
 * a test can accept the text, keep a copy of it or throw. The fixture gives each test its own
 * folder, and the file is then checked from outside by its bytes, permissions, owner or inode.
 * Some tests also set the program folder, which is shared state and is reset at their end.
 */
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

// A std::string rather than a literal pointer, so that the cases can join it to other text with +.
const std::string kBom = "\xEF\xBB\xBF";

TEST(NormalisePostprocessorText, LinesEndInCrLfAndLoseALeadingByteOrderMark) {
    struct Case {
        std::string file;
        std::string text;
        const char* why;
    };
    // In "a\r\r\n" one CR belongs to the line end and the other to the line, so the text comes
    // back unchanged. The last case passes its lengths, 5 and 6, because a string built from the
    // bare literal would stop at the zero byte; the sixth byte is the added CR.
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
        {std::string("\xC0\xFF\0z\n", 5), std::string("\xC0\xFF\0z\r\n", 6),
         "bytes pass unchanged"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, NormalisePostprocessorText(c.file)) << c.why;
}

// Loads with a script host that takes any text.
std::string Load(const std::filesystem::path& path) {
    return LoadPostprocessorFile(path, [](const std::string&) {});
}

// The folder must be declared before the script path, since members are initialised in that order
// and the path is built from the folder.
struct LoadTest : ::testing::Test {
    TempFolder folder;
    std::filesystem::path script = folder / "Mach3 CNC.ppc";
};

TEST_F(LoadTest, RewritesTheFileWithoutByteOrderMarkAndReturnsItsText) {
    WriteFile(script, kBom + "DESCRIPTION = \"x\"\nFunction StartNC()\n");
    const std::string text = Load(script);
    EXPECT_EQ("DESCRIPTION = \"x\"\r\nFunction StartNC()\r\n", text);
    EXPECT_EQ(text, ReadFile(script));
    EXPECT_EQ(std::vector<std::string>{"Mach3 CNC.ppc"}, folder.Names())
        << "no temporary file left";
}

TEST_F(LoadTest, ASecondLoadLeavesTheFileAsItWas) {
    WriteFile(script, "a\nb");
    const std::string first = Load(script);
    // The bytes would be the same after a needless second rewrite, so the text alone proves
    // nothing. The inode number does change when a new file is moved into the old one's place.
    struct stat before {};
    ASSERT_EQ(0, ::stat(script.c_str(), &before));
    EXPECT_EQ(first, Load(script));
    struct stat after {};
    ASSERT_EQ(0, ::stat(script.c_str(), &after));
    EXPECT_EQ("a\r\nb\r\n", ReadFile(script));
    EXPECT_EQ(before.st_ino, after.st_ino) << "a file already in form is not replaced";
}

TEST_F(LoadTest, TheRewriteKeepsThePermissions) {
    WriteFile(script, "a\n");
    // 0640 is neither the 0644 a new file gets under the common umask 022 nor the 0600 of a file
    // from mkstemp, so the mode can't come out right by chance.
    ASSERT_EQ(0, ::chmod(script.c_str(), 0640));
    Load(script);
    struct stat status {};
    ASSERT_EQ(0, ::stat(script.c_str(), &status));
    // The mask drops the file type bits that st_mode also carries and keeps the permission, set-id
    // and sticky bits.
    EXPECT_EQ(0640u, status.st_mode & 07777);
    EXPECT_EQ("a\r\n", ReadFile(script));
}

TEST_F(LoadTest, TheRewriteKeepsTheOwner) {
    // Only the superuser can give a file to another user, and keep it theirs.
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser";
    WriteFile(script, "a\n");
    // chown takes bare numbers, so no such user or group has to exist. The two differ so that a
    // swap of owner and group would show.
    ASSERT_EQ(0, ::chown(script.c_str(), 4321, 4322));
    Load(script);
    struct stat status {};
    ASSERT_EQ(0, ::stat(script.c_str(), &status));
    EXPECT_EQ(4321u, status.st_uid);
    EXPECT_EQ(4322u, status.st_gid);
    EXPECT_EQ("a\r\n", ReadFile(script));
}

TEST_F(LoadTest, ASymbolicLinkStaysALinkToTheRewrittenFile) {
    const auto real = folder / "real.ppc";
    WriteFile(real, "a\n");
    // Renaming a new file onto the link's path would replace the link itself and leave the real
    // file with its old text. The checks below therefore look at both.
    std::filesystem::create_symlink(real, script);
    EXPECT_EQ("a\r\n", Load(script));
    EXPECT_TRUE(std::filesystem::is_symlink(script));
    EXPECT_EQ("a\r\n", ReadFile(real));
}

TEST_F(LoadTest, AMissingFileIsNotFound) {
    try {
        Load(folder / "none.ppc");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ("File not found: \"" + (folder / "none.ppc").string() + "\"", e.what());
    }
}

TEST_F(LoadTest, AWriteProtectedFileIsDeniedAndStaysUnchanged) {
    // The mark and the bare LF make this a file that needs rewriting, so the load can't pass by
    // finding nothing to write.
    WriteFile(script, kBom + "a\n");
    ASSERT_EQ(0, ::chmod(script.c_str(), 0444));
    try {
        Load(script);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ("File access denied: \"" + script.string() + "\"", e.what());
    }
    EXPECT_EQ(kBom + "a\n", ReadFile(script));
}

TEST_F(LoadTest, AFolderInPlaceOfTheFileIsDenied) {
    std::filesystem::create_directory(script);
    EXPECT_THROW(Load(script), Error);
}

TEST_F(LoadTest, AScriptThatFailsToLoadIsLeftAsItWas) {
    const std::string original = kBom + "Function GetPixel(\n";
    WriteFile(script, original);
    std::string handed;
    // The callback stores the text before it throws, which shows that the host is called with
    // normalised text while the file still holds its original bytes.
    EXPECT_THROW(LoadPostprocessorFile(script,
                                       [&](const std::string& text) {
                                           handed = text;
                                           throw Error("Syntax error (line 1)");
                                       }),
                 Error);
    EXPECT_EQ("Function GetPixel(\r\n", handed) << "the host gets the normalised text";
    EXPECT_EQ(original, ReadFile(script)) << "rewritten only after a load without error";
}

TEST_F(LoadTest, OnlyAFileNamedPpcIsRewritten) {
    // Names given by mistake on the command line: the text file and the photo loaded
    // (here the host takes anything) but are never changed.
    for (const char* name : {"notes.txt", "photo.jpg", "script.ppc.bak", "noextension"}) {
        // Only what follows the last dot counts as the extension: script.ppc.bak ends in .bak and
        // is left alone. The returned text is normalised all the same.
        const auto path = folder / name;
        WriteFile(path, "a\nb\n");
        EXPECT_EQ("a\r\nb\r\n", Load(path)) << name;
        EXPECT_EQ("a\nb\n", ReadFile(path)) << name;
    }
    const auto upper = folder / "GRBL.PPC";
    WriteFile(upper, "a\n");
    Load(upper);
    EXPECT_EQ("a\r\n", ReadFile(upper)) << "the extension in any case";
}

TEST_F(LoadTest, AByteOrderMarkInsideALineIsNamedBeforeTheScriptRuns) {
    struct Case {
        std::string text;
        std::size_t line;  // 0: loads
    };
    const Case cases[] = {
        {"a = 1\nb = 2" + kBom + "\n", 2},  {"  " + kBom + "x = 1\n", 1},
        {"x = 1 : " + kBom + "y = 2\n", 1}, {kBom + "x = 1\n", 0},  // at the line's start: removed
        {"s = \"" + kBom + "\"\n", 0},                              // inside a string
        {"s = \"a\"\"" + kBom + "\"\n", 0},  // after a doubled quote, still inside
        {"x = 1 ' " + kBom + "\n", 0},       // in a comment
        {"Rem " + kBom + "\n", 0},          {"x = 1 : rem " + kBom + "\n", 0},
        {"Remark = 1" + kBom + "\n", 1},  // a name that starts with Rem
    };
    for (const Case& c : cases) {
        WriteFile(script, c.text);
        // Set by the callback alone, so the check after the try block also proves that a refused
        // script never reached the host.
        bool loaded = false;
        try {
            LoadPostprocessorFile(script, [&](const std::string&) { loaded = true; });
            EXPECT_EQ(0u, c.line) << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(
                "Line " + std::to_string(c.line) + " of \"" + script.string() +
                    "\" holds a byte-order mark (the bytes EF BB BF) inside the line, which is "
                    "not VBScript; remove it in a text editor",
                e.what())
                << c.text;
        }
        EXPECT_EQ(c.line == 0, loaded) << c.text;
    }
}

TEST_F(LoadTest, OnlyARegularFileOfAScriptsSizeIsRead) {
    // A FIFO would block the read (and its open) for ever; each case must end at once.
    ASSERT_EQ(0, ::mkfifo((folder / "fifo.ppc").c_str(), 0644));
    // The link leads to a character device that never reaches an end, so the type check has to
    // look at the target and not at the link.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.ppc");
    // 4 * 1024 * 1024 + 1 = 4194305 bytes, one more than the limit. Filled with apostrophes, the
    // text would be one long VBScript comment, so the size is the only thing to object to.
    WriteFile(folder / "huge.ppc", std::string(4 * 1024 * 1024 + 1, '\''));
    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"fifo.ppc", "not a regular file"},
        {"zero.ppc", "not a regular file"},
        {"huge.ppc", "the file is larger than 4 MB"},
    };
    ::alarm(30);
    // The alarm set above ends the process by SIGALRM after 30 seconds, so a load that blocks
    // fails the run instead of hanging it. The alarm(0) after the loop cancels it for the tests
    // that follow.
    for (const Case& c : cases) {
        const auto path = folder / c.name;
        try {
            Load(path);
            ADD_FAILURE() << c.name;
        } catch (const Error& e) {
            EXPECT_EQ("Cannot open file \"" + path.string() + "\": " + c.message, e.what());
        }
    }
    ::alarm(0);
}

TEST(PostprocessorPath, IsTheChoiceInThePostprocessorFolder) {
    TempFolder folder;
    SetProgramFolder(folder.Path());
    EXPECT_EQ(folder.Path() / "postprocessor" / "Mach3 CNC.ppc", PostprocessorPath("Mach3 CNC"));
    // The extension is added, not exchanged: replacing it would turn "a.b" into "a.ppc".
    EXPECT_EQ(folder.Path() / "postprocessor" / "a.b.ppc", PostprocessorPath("a.b"));
    // The setting outlives this test, so it is cleared before other tests run in the same process.
    SetProgramFolder({});
}

// An installed program folder: a shipped script loads as any other, write-protected
// and not in normal form as it may be, and stays byte for byte as it was shipped.
TEST(LoadPostprocessorFile, LeavesAShippedScriptOfAnInstalledFolderAlone) {
    TempFolder folder;
    SetProgramFolder(folder.Path());
    std::filesystem::create_directories(folder / "postprocessor");
    // This marker sets the case apart from the write-protected script above, which is denied: here
    // the load succeeds and skips the rewrite.
    WriteFile(folder / kInstalledMarkerFile, "");
    const std::filesystem::path shipped = folder / "postprocessor" / "Mach3 CNC.ppc";
    WriteFile(shipped, kBom + "DESCRIPTION = \"x\"\nFunction StartNC()\n");
    ::chmod(shipped.c_str(), 0444);
    EXPECT_EQ("DESCRIPTION = \"x\"\r\nFunction StartNC()\r\n", Load(shipped));
    EXPECT_EQ(kBom + "DESCRIPTION = \"x\"\nFunction StartNC()\n", ReadFile(shipped));
    SetProgramFolder({});
}

TEST(PostprocessorPath, ThePromptMeansNothingIsChosen) {
    try {
        PostprocessorPath("<Сделайте выбор>");
        FAIL() << "no error";
    } catch (const Error& e) {
        // Compares byte for byte, including the space before the exclamation mark.
        EXPECT_STREQ("Не выбран постпроцессор !", e.what());
    }
}

}  // namespace
}  // namespace pyrolux

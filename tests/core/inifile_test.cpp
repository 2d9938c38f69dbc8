/*
 * Checks an INI file class that loads its lines when constructed, answers reads from them, changes
 * them in memory and puts them on disk when UpdateFile is called. The tests start from exact
 * bytes, go through the class, and compare the lines in memory or the bytes of the file
 * afterwards. What matters most is that a user's hand-edited file survives: untouched lines,
 * comments, permissions and links stay. A failed update is reported in two ways, by a returned
 * text or by an exception, depending on the cause.
 */
#include "core/inifile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using pyrolux::TIniFile;
using Lines = std::vector<std::string>;

// A folder of its own for each test, removed afterwards.
class IniFileTest : public ::testing::Test {
protected:
    // The stream is a temporary that is destroyed at the end of its statement, so the bytes are
    // flushed and the file closed before the path is returned.
    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Binary and without any parsing, so that line ends and trailing blanks can be compared
    // exactly.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A directory iterator gives its entries in no particular order, so callers have to compare
    // them without regard to order.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    pyrolux::testing::TempFolder temp_;
    // Initialised from temp_, which must therefore stay declared before it.
    const fs::path& folder_ = temp_.Path();
};

// A hand-edited file with CR LF line ends, comments, blanks and odd lines.
const char kHandEdited[] =
    "; written by hand\r\n"
    "[Point]\r\n"
    " MM = 0.25 \r\n"
    "dpi=\t127\r\n"
    "\r\n"
    "[postp]\r\n"
    "desc= \r\n"
    "post=<Сделайте выбор>\r\n"
    "a line without an equals sign\r\n"
    ";kolp=7\r\n"
    "[ Window ]\r\n"
    "pos.x=0x10\r\n"
    "pos.y=$20\r\n"
    "width=wide\r\n"
    "height= 768\r\n"
    "left=\r\n"
    "[Rez]\r\n"
    "sost=2\r\n"
    "off=0\r\n"
    "word=true\r\n"
    "twice=first\r\n"
    "twice=second\r\n"
    "[Point]\r\n"
    "later=part two\r\n";

TEST_F(IniFileTest, ReadsValuesByCaseInsensitiveNamesTrimmed) {
    const TIniFile ini(Write("Pyrolux.ini", kHandEdited));
    // "fallback" is both the default passed to the read and the mark for a key that must not be
    // found.
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Point", "mm", "0.25"},
        {"POINT", "Dpi", "127"},
        {"Postp", "desc", ""},  // the one-space value reads back empty
        {"Postp", "post", "<Сделайте выбор>"},
        {"Window", "pos.x", "0x10"},  // "[ Window ]" names the section Window
        {"Window", "left", ""},
        {"Rez", "twice", "first"},
        {"Point", "later", "part two"},  // a section written twice is one section
        {"Postp", "kolp", "fallback"},   // commented out
        {"Postp", "a line without an equals sign", "fallback"},
        {"Point", "desc", "fallback"},  // a key of another section
        {"Missing", "mm", "fallback"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "fallback"), c.expected)
            << c.section << "/" << c.key;
        // An empty value still exists: "left=" reads as "" and not as the default, and only the
        // rows that expect "fallback" must be reported as missing.
        EXPECT_EQ(ini.ValueExists(c.section, c.key), std::string(c.expected) != "fallback")
            << c.section << "/" << c.key;
    }
}

TEST_F(IniFileTest, ReadsIntegersAndBooleans) {
    const TIniFile ini(Write("Pyrolux.ini", kHandEdited));
    // The default for integers is -1 and for booleans true, so a row with -1 and true got both
    // defaults. "height= 768" shows that the blank before a number does no harm.
    const struct {
        const char* section;
        const char* key;
        std::int32_t integer;  // read with the default -1
        bool boolean;          // read with the default true
    } cases[] = {
        {"Window", "pos.x", 16, true},  // "0x" is hexadecimal
        {"Window", "pos.y", 32, true}, {"Window", "height", 768, true},
        {"Window", "width", -1, true},                             // not an integer: the default
        {"Window", "left", -1, true},                              // empty: the default
        {"Rez", "sost", 2, true},                                  // any non-zero integer is true
        {"Rez", "off", 0, false},      {"Rez", "word", -1, true},  // "true" is not an integer
        {"Point", "mm", -1, true},     {"Rez", "missing", -1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, -1), c.integer) << c.section << "/" << c.key;
        EXPECT_EQ(ini.ReadBool(c.section, c.key, true), c.boolean) << c.section << "/" << c.key;
    }
    // With the default true, the row for "word" cannot tell a parsed "true" from the default. With
    // false it can: the text "true" is not understood, and the default comes back.
    EXPECT_FALSE(ini.ReadBool("Rez", "word", false));
}

TEST_F(IniFileTest, WritingChangesOnlyTheNamedKeys) {
    const fs::path path = Write("Pyrolux.ini", kHandEdited);
    TIniFile ini(path);
    // Only the value is exchanged, with the blank behind it: " MM = 0.25 " becomes " MM = 0.3",
    // although the caller wrote "mm".
    ini.WriteString("point", "mm", "0.3");      // existing key: spelling and blanks kept
    ini.WriteInteger("Window", "WIDTH", 1024);  // existing key in another case
    // The commented ";kolp=7" does not count as the key, so a new line is made. It goes right
    // after "post=", the last line with a key, and so before the line without an equals sign.
    ini.WriteString("Postp", "kolp", "2");      // new key after the section's last key
    // A boolean is stored as 1 or 0. Reading takes the first of two equal keys, so writing has to
    // change that one, or the new value would never be read back.
    ini.WriteBool("Rez", "twice", true);        // the first of two entries
    // The new key follows "dpi" and stands before the blank line, not at the end of the second
    // [Point] part.
    ini.WriteString("Point", "new", "x");       // goes to the section's first part
    ini.WriteString("Cut", "width", "50");      // new section at the end
    const Lines expected = {
        "; written by hand",
        "[Point]",
        " MM = 0.3",
        "dpi=\t127",
        "new=x",
        "",
        "[postp]",
        "desc= ",
        "post=<Сделайте выбор>",
        "kolp=2",
        "a line without an equals sign",
        ";kolp=7",
        "[ Window ]",
        "pos.x=0x10",
        "pos.y=$20",
        "width=1024",
        "height= 768",
        "left=",
        "[Rez]",
        "sost=2",
        "off=0",
        "word=true",
        "twice=1",
        "twice=second",
        "[Point]",
        "later=part two",
        "[Cut]",
        "width=50",
    };
    // The lines already show the changes before the update, which only carries them to the disk.
    EXPECT_EQ(ini.Lines(), expected);

    ini.UpdateFile();
    std::string written;
    for (const auto& line : expected) written += line + "\n";
    EXPECT_EQ(Read(path), written);  // LF line ends, nothing else changed
    // A second object reads the file anew and must find the same lines, so nothing is lost or
    // added on the way.
    EXPECT_EQ(TIniFile(path).Lines(), expected);
}

TEST_F(IniFileTest, NewFileHasItsSectionsInTheOrderOfFirstWriting) {
    const fs::path path = folder_ / "Pyrolux.ini";
    TIniFile ini(path);
    // A file that does not exist is no error: it counts as empty, and the reads below give their
    // defaults.
    EXPECT_TRUE(ini.Lines().empty());
    EXPECT_EQ(ini.ReadString("Point", "mm", "0.2"), "0.2");
    EXPECT_EQ(ini.ReadInteger("Window", "width", 1024), 1024);
    EXPECT_FALSE(ini.ReadBool("Rez", "sost", false));

    ini.WriteString("Point", "mm", "0.2");
    ini.WriteString("Feedrate", "F", "300");
    ini.WriteInteger("LaserPower", "LS", 255);
    // Comes after two other sections were begun, yet lands under [Point], since a section keeps
    // the place of its first write.
    ini.WriteString("Point", "dpi", "127");
    // The blank is written to the file as "desc= ", but values are trimmed on reading, so it comes
    // back as "" below.
    ini.WriteString("Postp", "desc", " ");
    ini.WriteBool("Rez", "sost", false);
    ini.WriteInteger("Window", "pos.x", -8);
    ini.UpdateFile();
    EXPECT_EQ(Read(path),
              "[Point]\nmm=0.2\ndpi=127\n"
              "[Feedrate]\nF=300\n"
              "[LaserPower]\nLS=255\n"
              "[Postp]\ndesc= \n"
              "[Rez]\nsost=0\n"
              "[Window]\npos.x=-8\n");

    const TIniFile reread(path);
    EXPECT_EQ(reread.ReadString("Postp", "desc", "?"), "");
    EXPECT_EQ(reread.ReadInteger("Window", "pos.x", 0), -8);
    EXPECT_EQ(reread.ReadInteger("LaserPower", "LS", 0), 255);
}

TEST_F(IniFileTest, ValueWithLineBreaksStaysOnOneLine) {
    TIniFile ini(folder_ / "Pyrolux.ini");
    // Each CR and each LF becomes one blank, so "\r\n" leaves two and "\n" one. Written as they
    // are, the breaks would turn "second" and "third" into lines of their own and cut the value
    // short on the next read.
    ini.WriteString("Postp", "desc", "first\r\nsecond\nthird");
    ini.WriteString("Postp", "post", "Mach3");
    EXPECT_EQ(ini.Lines(), (Lines{"[Postp]", "desc=first  second third", "post=Mach3"}));
}

TEST_F(IniFileTest, ReadsWindows1251AndUtf8WithByteOrderMark) {
    // "[Postp]\npost=<Сделайте выбор>" in Windows-1251.
    const fs::path legacy = Write("legacy.ini",
                                  "[Postp]\r\npost=<\xD1\xE4\xE5\xEB\xE0\xE9\xF2\xE5 "
                                  "\xE2\xFB\xE1\xEE\xF0>\r\n");
    TIniFile fromLegacy(legacy);
    EXPECT_EQ(fromLegacy.ReadString("Postp", "post", ""), "<Сделайте выбор>");
    // No value was changed, and still the update rewrites the file, now with LF line ends and in
    // UTF-8.
    fromLegacy.UpdateFile();
    EXPECT_EQ(Read(legacy), "[Postp]\npost=<Сделайте выбор>\n");  // written as UTF-8

    // If the mark were taken as text, the first line would not begin with "[", the section would
    // not be found, and the default "rus" would come back.
    const TIniFile withMark(Write("mark.ini", "\xEF\xBB\xBF[Language]\nLang=eng\n"));
    EXPECT_EQ(withMark.ReadString("Language", "Lang", "rus"), "eng");
}

TEST_F(IniFileTest, UpdateKeepsPermissionsAndSymbolicLinks) {
    const fs::path real = Write("real.ini", "[Point]\nmm=0.1\n");
    ::chmod(real.c_str(), 0640);
    const fs::path link = folder_ / "Pyrolux.ini";
    // The link is relative and the file is opened through it, so the update has to reach real.ini
    // and not put a new file in the link's place.
    fs::create_symlink("real.ini", link);

    TIniFile ini(link);
    ini.WriteString("Point", "mm", "0.2");
    ini.UpdateFile();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(real), "[Point]\nmm=0.2\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // The mask drops the file type from st_mode and keeps the permission and special bits. 0640
    // differs from the usual 0644, so a file created anew with default rights would be noticed.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // A third name would be a temporary file left over from the update.
    EXPECT_THAT(FolderEntries(), ::testing::UnorderedElementsAre("real.ini", "Pyrolux.ini"));
}

TEST_F(IniFileTest, FailedUpdateRaisesAndLeavesNoTemporaryFile) {
    // The tests may run as root, so permissions cannot force the failures: a parent
    // that is a file cannot hold a new file, and a folder cannot be renamed over.
    Write("plain", "not a folder");
    fs::create_directory(folder_ / "Pyrolux.ini");
    // The first target fails because its parent is the file "plain", the second because a folder
    // already has its name.
    const fs::path targets[] = {folder_ / "plain" / "Pyrolux.ini", folder_ / "Pyrolux.ini"};
    for (const fs::path& target : targets) {
        TIniFile ini(target);
        ini.WriteString("Point", "mm", "0.2");
        try {
            ini.UpdateFile();
            ADD_FAILURE() << "no error for " << target;
        } catch (const pyrolux::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + target.string());
        }
        // Checked after each target, so remains of the first failure cannot be mistaken for those
        // of the second.
        EXPECT_THAT(FolderEntries(), ::testing::UnorderedElementsAre("plain", "Pyrolux.ini"));
    }
    // Nothing may have been put inside the folder that stands in the target's place either.
    EXPECT_TRUE(fs::is_empty(folder_ / "Pyrolux.ini"));
}

TEST_F(IniFileTest, AFileThatWasNotReadOrIsWriteProtectedIsLeftAsItIs) {
    // A write-protected file is protected also from the superuser: no write bit is set.
    const fs::path locked = Write("locked.ini", "[Point]\nmm=0.5\n");
    ::chmod(locked.c_str(), 0444);
    // Larger than a settings file may be: reading it would lose it on writing.
    const fs::path large = Write("large.ini", "[Point]\nmm=0.5\n" + std::string(1 << 20, ';'));
    struct Case {
        fs::path path;
        std::string why;
    };
    // Both refusals come back as text with their reason. The large file has 15 bytes of real
    // content and 1048576 semicolons, so it is just over the 1 MB limit; had it been taken for
    // empty and then written, its content would be gone.
    const Case cases[] = {
        {locked, locked.string() + " is write-protected; the settings were not saved"},
        {large, "Cannot open file \"" + large.string() +
                    "\": the file is larger than 1 MB; the settings were not saved"},
    };
    for (const Case& c : cases) {
        // Taken before the object exists, so a change made while loading would be noticed as well.
        const std::string before = Read(c.path);
        TIniFile ini(c.path);
        ini.WriteString("Point", "mm", "0.2");
        // The reason is returned and not raised, unlike the failures to write in the test before;
        // a caller has to look at the result.
        EXPECT_EQ(ini.UpdateFile(), std::optional<std::string>(c.why));
        EXPECT_EQ(Read(c.path), before) << c.path;
    }
    TIniFile fresh(folder_ / "new.ini");
    fresh.WriteString("Point", "mm", "0.2");
    // No text means that the settings were saved, here to a file that did not exist before.
    EXPECT_EQ(fresh.UpdateFile(), std::nullopt);
}

TEST_F(IniFileTest, APipeOrADeviceIsNeitherReadNorReplaced) {
    const fs::path fifo = folder_ / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", folder_ / "zero.ini");
    ::alarm(30);  // reading either would never end
    for (const fs::path& path : {fifo, folder_ / "zero.ini"}) {
        // The constructor raises nothing for such a path and behaves as if the file were empty.
        // Only the update reports the trouble, and it does so by an exception.
        TIniFile ini(path);
        EXPECT_TRUE(ini.Lines().empty());
        ini.WriteString("Point", "mm", "0.2");
        try {
            (void)ini.UpdateFile();
            ADD_FAILURE() << "no error for " << path;
        } catch (const pyrolux::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path.string());
        }
    }
    ::alarm(0);
    // Both must keep their type, since a rename over them would have left regular files instead.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(folder_ / "zero.ini"));
}

}  // namespace

// Reading G-code lines and files: the words each line gives, the lines refused with
// their message, and files of every line end, size and kind.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gcode/gcode_reader.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::TempFolder;
using testing::WriteFile;
using Block = GcodeBlock;

std::string Words(const Block& b) {
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    auto number = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    };
    if (b.motion == Block::Motion::Rapid) add("rapid");
    if (b.motion == Block::Motion::Feed) add("feed");
    if (b.dwell) add("dwell");
    if (b.units == Block::Units::Inch) add("inch");
    if (b.units == Block::Units::Millimetre) add("mm");
    if (b.distance == Block::Distance::Absolute) add("absolute");
    if (b.distance == Block::Distance::Relative) add("relative");
    if (b.tool == Block::Tool::OnClockwise) add("on3");
    if (b.tool == Block::Tool::OnCounter) add("on4");
    if (b.tool == Block::Tool::Off) add("off");
    if (b.programEnd) add("end");
    if (b.analogOutput) add("out" + std::to_string(b.output) + "=" + number(b.outputValue));
    if (b.Has(Block::kX)) add("X" + number(b.x));
    if (b.Has(Block::kY)) add("Y" + number(b.y));
    if (b.Has(Block::kZ)) add("Z" + number(b.z));
    if (b.Has(Block::kF)) add("F" + number(b.f));
    if (b.Has(Block::kS)) add("S" + number(b.s));
    if (b.Has(Block::kP)) add("P" + number(b.p));
    return text;
}

struct GoodLine {
    const char* line;
    const char* words;  // what the line says, as Words() writes it
    bool any = true;    // the line holds words (false: blank, comment, tape mark)
};

const GoodLine kGoodLines[] = {
    {"G0 X1.5 Y-2", "rapid X1.5 Y-2"},
    {"G00X.5Y-.25", "rapid X0.5 Y-0.25"},
    {"g1 x10 s255 f300", "feed X10 F300 S255"},
    {"G01 X 3 Y +4", "feed X3 Y4"},
    {"N120 G1 Z-0.3 F300", "feed Z-0.3 F300"},
    {"X7", "X7"},
    {"G4 P0.001", "dwell P0.001"},
    {"G04 P1", "dwell P1"},
    {"G21 G90 G17 G64 P0.01", "mm absolute"},
    {"G20 G91", "inch relative"},
    {"M3 S1", "on3 S1"},
    {"M03", "on3"},
    {"M4 S0", "on4 S0"},
    {"M05", "off"},
    {"M2", "end"},
    {"M30", "end"},
    {"M8", ""},
    {"M67 E0 Q200 G1 X5", "feed out0=200 X5"},
    {"M68 E2 Q0", "out2=0"},
    {"(GRBL laser, 6 x 4 dots of 0.2 mm)", "", false},
    {"G1 X1 (stroke) S5 ; the rest is a comment G2", "feed X1 S5"},
    {"; G2 X1", "", false},
    {"", "", false},
    {"   \t ", "", false},
    {"%", "", false},
    {"G0 X0.1234567890123456789", "rapid X0.123457"},
    {"G1 X-0 Y12345678901234567", "feed X-0 Y12345678901234568"},
};

TEST(GcodeLine, GivesTheWordsOfEachLine) {
    for (const GoodLine& c : kGoodLines) {
        Block block;
        const bool any = ParseGcodeLine(c.line, 7, block);
        EXPECT_EQ(c.any, any) << c.line;
        EXPECT_EQ(c.words, Words(block)) << c.line;
        if (any) {
            EXPECT_EQ(7, block.line);
        }
    }
}

TEST(GcodeLine, ReadsNumbersExactly) {
    Block block;
    ASSERT_TRUE(ParseGcodeLine("X0.1 Y119.9 Z-0.3 F0.001", 1, block));
    EXPECT_EQ(0.1, block.x);
    EXPECT_EQ(119.9, block.y);
    EXPECT_EQ(-0.3, block.z);
    EXPECT_EQ(0.001, block.f);
}

struct BadLine {
    const char* line;
    const char* message;
};

const BadLine kBadLines[] = {
    {"G2 X1 Y1 I1", "line 9: unknown word \"G2\""},
    {"G28", "line 9: unknown word \"G28\""},
    {"M6 T1", "line 9: unknown word \"M6\""},
    {"G1 X1 Q5", "line 9: unknown word \"Q5\""},
    {"G1 X1 E0.5", "line 9: unknown word \"E0.5\""},
    {"G1 X", "line 9: \"X\" has no number"},
    {"G1 X1e3", "line 9: unknown word \"e3\""},
    {"G1 X1,5", "line 9: \",5\" is not G-code"},
    {"#1=5", "line 9: \"#1=5\" is not G-code"},
    {"G1 X1 (no end", "line 9: the comment \"(\" is not closed"},
    {"G0 G1 X1", "line 9: \"G0\" and \"G1\" in one line"},
    {"G20 G21", "line 9: \"G20\" and \"G21\" in one line"},
    {"M3 M5", "line 9: \"M3\" and \"M5\" in one line"},
    {"X1 X2", "line 9: two X words in one line"},
    {"G4", "line 9: G4 without its time P"},
    {"G4 P1 X2", "line 9: a dwell (G4) and a move in one line"},
    {"G4 P-1", "line 9: negative dwell \"P-1\""},
    {"G1 X1 P2", "line 9: \"P2\" without G4"},
    {"G1 X1 F-5", "line 9: negative feed \"F-5\""},
    {"M3 S-1", "line 9: negative power \"S-1\""},
    {"G1 N5 X1", "line 9: \"N5\" is not at the start of the line"},
    {"M67 E0", "line 9: \"M67\" without its E and Q"},
    {"M68 E0.5 Q1", "line 9: bad output number \"E0.5\""},
    {"M67 E0 Q-3", "line 9: negative power \"Q-3\""},
    {"G1 X1 E0 Q5", "line 9: unknown word \"E0\""},
};

TEST(GcodeLine, RefusesWhatIsNotUnderstood) {
    for (const BadLine& c : kBadLines) {
        Block block;
        try {
            ParseGcodeLine(c.line, 9, block);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const Error& e) {
            EXPECT_EQ(c.message, std::string(e.what())) << c.line;
        }
    }
}

TEST(GcodeLine, BinaryBytesAreNotGcode) {
    for (const std::string& line : {std::string("G1 X1\0", 6), std::string("\xff\xd8\xff\xe0", 4),
                                    std::string("(a\x01 comment)")}) {
        Block block;
        EXPECT_THROW(ParseGcodeLine(line, 1, block), GcodeSyntaxError) << line;
    }
}

// ---- files ------------------------------------------------------------------------

std::vector<std::string> ReadAll(const std::filesystem::path& path,
                                 std::vector<std::int64_t>* lines = nullptr) {
    GcodeFileReader reader(path);
    std::vector<std::string> words;
    Block block;
    while (reader.Next(block)) {
        words.push_back(Words(block));
        if (lines) lines->push_back(block.line);
    }
    EXPECT_EQ(reader.Size(), reader.BytesRead());
    return words;
}

TEST(GcodeFile, TakesEveryLineEnd) {
    TempFolder folder;
    for (const std::string& end : {std::string("\n"), std::string("\r\n"), std::string("\r")}) {
        WriteFile(folder / "p.nc", "G0 X1" + end + end + "(c)" + end + "G1 X2 F9" + end + "X3");
        std::vector<std::int64_t> lines;
        EXPECT_EQ((std::vector<std::string>{"rapid X1", "feed X2 F9", "X3"}),
                  ReadAll(folder / "p.nc", &lines));
        EXPECT_EQ((std::vector<std::int64_t>{1, 4, 5}), lines) << "line numbers count blank lines";
    }
}

// Lines that run across the reader's buffer, and a CR LF split between two reads.
TEST(GcodeFile, ReadsALargeFileWhole) {
    TempFolder folder;
    std::string text;
    int count = 0;
    while (text.size() < (9u << 20)) {
        text += "G1 X" + std::to_string(count % 1000) + " S" + std::to_string(count % 256) + "\r\n";
        ++count;
    }
    WriteFile(folder / "big.nc", text);
    GcodeFileReader reader(folder / "big.nc");
    Block block;
    int seen = 0;
    while (reader.Next(block)) {
        ASSERT_EQ(seen % 1000, block.x) << "line " << seen + 1;
        ASSERT_EQ(seen % 256, block.s);
        ++seen;
    }
    EXPECT_EQ(count, seen);
    EXPECT_EQ(count, reader.Lines());
}

TEST(GcodeFile, RefusesAnEndlessLine) {
    TempFolder folder;
    WriteFile(folder / "long.nc", "G0 X1\n" + std::string(GcodeFileReader::kMaxLine + 10, ' '));
    GcodeFileReader reader(folder / "long.nc");
    Block block;
    EXPECT_TRUE(reader.Next(block));
    try {
        reader.Next(block);
        ADD_FAILURE() << "read an endless line";
    } catch (const GcodeSyntaxError& e) {
        EXPECT_EQ("line 2 is longer than 1048576 bytes: not a G-code program",
                  std::string(e.what()));
    }
}

TEST(GcodeFile, AMissingFileGivesTheSystemsMessage) {
    TempFolder folder;
    try {
        GcodeFileReader reader(folder / "none.nc");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ("No such file or directory", std::string(e.what()));
    }
    EXPECT_THROW(GcodeFileReader reader(folder.Path()), Error) << "a folder";
}

}  // namespace
}  // namespace pyrolux

// The machine model on small hand-made programs: running times worked out by hand,
// where the tool marks and how strongly, the distances and extents, and the programs a
// controller refuses.

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "gcode/machine_model.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// 100 mm/s rapids and 100 mm/s²: a move of L mm from rest to rest that never reaches
// its top speed takes 2 * sqrt(L / 100) seconds; one that does, at v mm/s, takes
// L / v + v / 100.
MachineFigures HandFigures(DwellUnits units = DwellUnits::Seconds) {
    MachineFigures figures;
    // Rates are in mm a minute, as after an F word: 6000 / 60 gives the 100 mm/s used in the hand
    // calculations.
    figures.rapidRate = 6000;
    figures.acceleration = 100;
    figures.dwellUnits = units;
    return figures;
}

// Holds both results by value, because the model that made them is gone once RunProgram returns.
struct Run {
    MachineReport report;
    BurnPicture picture;
};

// Runs the lines of `program` (one a line) on a model.
Run RunProgram(const std::string& program, const MachineFigures& figures = HandFigures(),
               double dotSize = 0.2) {
    MachineModel model(figures, dotSize);
    std::istringstream lines(program);
    std::string line;
    // Goes up before each line is parsed, so a line for which the parser returns false still
    // counts and an error names the line as it stands in the text, the first being 1.
    std::int64_t number = 0;
    GcodeBlock block;
    while (std::getline(lines, line))
        if (ParseGcodeLine(line, ++number, block)) model.Run(block);
    return {model.Report(), model.Burns().Picture()};
}

// The units come last and have a default, so only the row with the millisecond dwell has to name
// them.
struct TimeCase {
    const char* what;
    const char* program;
    double seconds;
    DwellUnits units = DwellUnits::Seconds;
};

// Moves that go on in one direction are timed as one run, and a turn, a dwell or a tool switch
// brings the speed to zero. In the row with two feeds, 0.1 s and 0.5 mm bring the head to 10 mm/s
// and 4.5 mm take 0.45 s. Then 0.1 s and 1.5 mm bring it to 20 mm/s, 1.5 mm take 0.075 s, and
// stopping takes 0.2 s and 2 mm, so no stop falls between the feeds.
const TimeCase kTimes[] = {
    {"one move at full speed: 0.1 s up, 9 mm at 10 mm/s, 0.1 s down", "G1 X10 F600", 1.1},
    {"one move too short for its speed: up to 10 mm/s and down again", "G0 X1", 0.2},
    {"a feed above the rapid rate runs at the rapid rate", "G1 X10 F60000", 2 * std::sqrt(0.1)},
    {"a zig-zag stops at every turn", "G1 X1 F6000\nX0\nX1\nX0", 0.8},
    {"a diagonal zig-zag", "G0 X1 Y1\nX2 Y0\nX3 Y1", 3 * 2 * std::sqrt(std::sqrt(2.0) / 100)},
    {"moves on in one direction are one run", "G1 X1 F6000\nX2\nX3\nX4", 0.4},
    {"a rapid joins a feed move in the same direction", "G0 X1\nG1 X2 F6000", 2 * std::sqrt(0.02)},
    {"a run through two feeds: 0.55 s for the first, 0.375 s for the second",
     "G1 X5 F600\nX10 F1200", 0.925},
    {"relative moves", "G91\nG1 X1 F6000\nX1\nX1", 2 * std::sqrt(0.03)},
    {"inches: 25.4 mm at 25.4 mm/s", "G20\nG1 X1 F60", 1.254},
    {"switching the tool stops the machine", "G1 X1 F6000\nM3\nX2", 0.4},
    {"a change of power alone does not", "M3 S10\nG1 X1 F6000 S10\nX2 S20", 2 * std::sqrt(0.02)},
    {"a dwell in seconds", "G4 P1.5", 1.5},
    {"a dwell in milliseconds", "G4 P1500", 1.5, DwellUnits::Milliseconds},
    {"a dwell between two moves stops them", "G1 X1 F6000\nG4 P0.25\nX2", 0.65},
    {"dot by dot: move, fire, move on",
     "G0 X0.2\nM3 S255\nG4 P0.001\nM5\nG0 X0.4\nM3\nG4 P0.001\nM5",
     2 * (2 * std::sqrt(0.002) + 0.001)},
    {"Z moves count like the others", "G0 Z2\nG1 Z-0.3 F60\nG0 Z2",
     2 * std::sqrt(0.02) + (2.3 + 0.01) + 2 * std::sqrt(0.023)},
    {"nothing after the program's end", "G1 X1 F6000\nM2\nG1 X5", 0.2},
};

TEST(RunningTime, MatchesTimesWorkedOutByHand) {
    // Each row gets a fresh model, so no modal state carries over from one program to the next.
    for (const TimeCase& c : kTimes)
        EXPECT_NEAR(c.seconds, RunProgram(c.program, HandFigures(c.units)).report.seconds, 1e-9)
            << c.what;
}

TEST(RunningTime, TheTrapezoidOfOneMove) {
    // Reaches its speed: 10 / 10 + 10 / 100 = 1.1 s. The next move would need 100 mm to reach 100
    // mm/s, so it takes 2 * sqrt(1 / 100) = 0.2 s.
    EXPECT_DOUBLE_EQ(1.1, MoveSeconds(10, 10, 100));
    EXPECT_DOUBLE_EQ(0.2, MoveSeconds(1, 100, 100));
    // The border between the two formulas, where both give the same: 1 / 10 + 10 / 100 and 2 *
    // sqrt(1 / 100) are 0.2 s.
    EXPECT_DOUBLE_EQ(0.2, MoveSeconds(1, 10, 100)) << "reaches 10 mm/s exactly at the middle";
    // No length must give no time at all; the formula for a move that reaches its speed would
    // still add 10 / 100 s.
    EXPECT_EQ(0, MoveSeconds(0, 10, 100));
}

// ---- where the tool marks -----------------------------------------------------------

struct BurnCase {
    const char* what;
    const char* program;
    std::int64_t burnt;  // dots of 0.2 mm
};

// A stroke leaves out the dot at its end, which belongs to the next stroke: 0.2 mm burn one dot,
// 0.6 mm three, and four strokes in a row four, not five. A dot burnt more than once counts once,
// as in the cutter row, where the plunge at X0 and the path to X1 give 1 / 0.2 = 5 dots together.
const BurnCase kBurns[] = {
    {"a laser stroke across one dot", "M4 S255\nG1 X0.2 F300", 1},
    {"a stroke across three dots", "M3 S255\nG1 X0.6 F300", 3},
    {"strokes from dot to dot, one cell each", "M4 S9\nG1 X0.2 F300\nX0.4\nX0.6\nX0.8", 4},
    {"rapids never burn", "M3 S255\nG0 X1 Y1", 0},
    {"S0 does not burn", "M3 S0\nG1 X1 F300", 0},
    {"the laser off does not burn", "M3 S255\nM5\nG1 X1 F300", 0},
    {"no tool and no power: a plain move", "G1 X1 F300", 0},
    {"a laser that fires on G1 with its S (never switched)", "G1 X0.2 S0.5 F300", 1},
    {"but not in a dwell", "S1\nG4 P1", 0},
    {"and not once it has been switched off", "M5\nG1 X0.2 S1 F300", 0},
    {"a dwell with the tool on", "G0 X1\nM3 S255\nG4 P0.001", 1},
    {"a tool on a plain switch, no S at all", "M03\nG04 P1", 1},
    {"a dwell of no time", "M3 S255\nG4 P0", 0},
    {"a tip pressed below Z 0", "G0 Z2\nG1 Z-0.3 F300\nG0 Z2", 1},
    {"a tip resting at Z 0 does not", "G1 Z0 F300\nG4 P1", 0},
    {"a cutter moving below Z 0 burns its path", "G0 Z-1\nG0 X1", 5},
    {"M2 switches the tool off", "M3 S255\nM2\nG1 X1 F300", 0},
    {"a laser on analog output 0, whatever M5 says", "M5\nM68 E0 Q0\nM67 E0 Q200 G1 X0.2 F300", 1},
    {"the output at 0", "M67 E0 Q0 G1 X1 F300", 0},
    {"the output set, standing still", "M68 E0 Q50\nG4 P1", 1},
    {"but not on rapids", "M68 E0 Q50\nG0 X1", 0},
    {"another output drives something else", "M68 E1 Q50\nG1 X0.2 F300", 0},
};

TEST(Burning, FollowsTheTool) {
    for (const BurnCase& c : kBurns)
        EXPECT_EQ(c.burnt, RunProgram(c.program).report.burntPoints) << c.what;
}

// The grey of the dot at (x, y) of the picture, 255 when unburnt.
int GreyAt(const BurnPicture& p, double x, double y, double d = 0.2) {
    // Rounded, not cut off, because the quotient may fall just short of a whole number: 0.6 / 0.2
    // is a little under 3 in doubles and would give column 2.
    const int column = static_cast<int>(std::lround((x - p.left) / d));
    // The picture stores its top row first while y grows upwards, so in a picture two rows high
    // the bottom row, y = p.bottom, is row 1.
    const int row = p.height - 1 - static_cast<int>(std::lround((y - p.bottom) / d));
    // The point must lie inside the picture, since the index is used as it comes.
    return p.grey[static_cast<std::size_t>(row * p.width + column)];
}

TEST(Burning, MarksMoreStronglyWithMorePowerDwellAndDepth) {
    struct Pair {
        const char* what;
        const char* program;  // a weaker dot at X0, a stronger at X1
    };
    // Only the named quantity differs between the two dots of a program. The depth program lifts
    // the tip to Z1 before it moves on, or the way to X1 would be burnt as well.
    const Pair pairs[] = {
        {"power", "M3 S100\nG1 X0.2 F300\nG0 X1\nG1 X1.2 S200"},
        {"dwell", "M3 S100\nG4 P0.1\nG0 X1\nG4 P0.2"},
        {"depth", "G1 Z-0.1 F60\nG4 P0.1\nG0 Z1\nG0 X1\nG1 Z-0.2\nG4 P0.1"},
    };
    for (const Pair& c : pairs) {
        const BurnPicture p = RunProgram(c.program).picture;
        // Dots from X0 to X1 at 0.2 mm fill columns 0 to 5. This has to hold before GreyAt may
        // index the picture, hence the ASSERT.
        ASSERT_EQ(6, p.width) << c.what;
        // Greys are relative to the strongest dot of the same picture, so the tests compare two
        // dots of one program and not two programs.
        EXPECT_EQ(0, GreyAt(p, 1, 0)) << c.what << ": the strongest dot is black";
        EXPECT_GT(GreyAt(p, 0, 0), 0) << c.what;
        EXPECT_LT(GreyAt(p, 0, 0), 255) << c.what << ": a weak dot is burnt all the same";
        // X0.6 lies on the rapid between the two dots and must stay unburnt.
        EXPECT_EQ(255, GreyAt(p, 0.6, 0)) << c.what;
    }
}

TEST(Burning, ThePictureStandsUpright) {
    // Both dwells have the same power and time, so both dots come out black and only their places
    // matter: bottom left and top right.
    const BurnPicture p = RunProgram("M3 S1\nG4 P1\nG0 X0.4 Y0.2\nG4 P1").picture;
    ASSERT_EQ(3, p.width);
    ASSERT_EQ(2, p.height);
    EXPECT_EQ(0, p.left);
    EXPECT_EQ(0, p.bottom);
    EXPECT_EQ((std::vector<std::uint8_t>{255, 255, 0, 0, 255, 255}), p.grey) << "top row first";
}

TEST(Burning, RefusesAPictureTooLargeToDraw) {
    // At 0.1 mm a dot the first stroke is 100000 dots long and is refused, while the second, with
    // 10000, is still drawn.
    EXPECT_THROW(RunProgram("M3 S1\nG1 X10000 F300", HandFigures(), 0.1), Error);
    EXPECT_NO_THROW(RunProgram("M3 S1\nG1 X1000 F300", HandFigures(), 0.1));
}

TEST(Travel, CountsTheWayWithTheToolOffAndOn) {
    const MachineReport r =
        RunProgram("M3 S10\nG0 X1\nG1 X3 F600\nM5\nG0 X0 Y-2\nG0 Z1\nG1 Z-1 F60").report;
    // In order: the rapid to X1, which counts as off although M3 is set, the diagonal from X3 Y0
    // to X0 Y-2, the lift to Z1, and the half of the plunge above Z 0.
    EXPECT_NEAR(1 + std::sqrt(13.0) + 1 + 1, r.travelOff, 1e-9) << "the plunge is half above Z 0";
    // The stroke from X1 to X3 and the half of the plunge below Z 0.
    EXPECT_NEAR(2 + 1, r.travelOn, 1e-9);
    EXPECT_EQ(0, r.travel.left);
    EXPECT_EQ(3, r.travel.right);
    EXPECT_EQ(-2, r.travel.bottom);
    EXPECT_EQ(0, r.travel.top) << "the head starts at X0 Y0";
    EXPECT_NEAR(0, r.burnt.left, 1e-9) << "the plunge";
    // The stroke ends at X3, but its last dot of 0.2 mm is the one at 2.8.
    EXPECT_NEAR(2.8, r.burnt.right, 1e-9) << "the stroke's last dot";
    EXPECT_NEAR(-2, r.burnt.bottom, 1e-9);
    EXPECT_NEAR(0, r.burnt.top, 1e-9);
}

TEST(Machine, RefusesWhatAControllerRefuses) {
    const std::pair<const char*, const char*> cases[] = {
        {"G21\nX1", "line 2: a move before any G0 or G1"},
        {"G1 X1", "line 1: a feed move (G1) before any feed rate F"},
        {"G1 F0\nX1", "line 2: a feed move (G1) at feed 0"},
    };
    for (const auto& [program, message] : cases) {
        try {
            RunProgram(program);
            // Does not end the test, so the remaining programs are still tried.
            ADD_FAILURE() << "accepted: " << program;
        } catch (const Error& e) {
            EXPECT_EQ(message, std::string(e.what()));
        }
    }
}

// ---- whole files ---------------------------------------------------------------------

std::string PreviewError(const std::filesystem::path& path) {
    try {
        PreviewGcodeFile(path, {});
    } catch (const Error& e) {
        return e.what();
    }
    // Matches none of the expected texts, so a file that is accepted by mistake shows up as a
    // failed comparison.
    return "no error";
}

TEST(PreviewFile, SaysWhatIsWrongWithTheFile) {
    TempFolder folder;
    // Writes the file while the table below is being built, so each row can hold its path and its
    // expected message together.
    const auto file = [&](const char* name, const std::string& bytes) {
        WriteFile(folder / name, bytes);
        return folder / name;
    };
    // The photo's bytes need their length of 11 given, since a plain literal would end at the
    // first zero byte, after four. The last path is never written, which makes it the missing
    // file.
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {file("empty.nc", ""), "the file is empty"},
        {file("notes.nc", "(only)\r\n\r\n; comments\r\n"),
         "the file holds no G-code, only blank lines and comments"},
        {file("photo.jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11)),
         "not a G-code program: line 1: bytes that are not G-code text"},
        {file("letter.txt", "Dear user,\nhere is the job.\n"),
         "not a G-code program: line 1: \"D\" has no number"},
        {file("arc.nc", "G21\r\nG0 X1\r\nG2 X2 Y0 I0.5 J0\r\n"), "line 3: unknown word \"G2\""},
        {folder / "none.nc", "No such file or directory"},
    };
    for (const auto& [path, message] : cases)
        EXPECT_EQ(path.string() + ": " + message, PreviewError(path));
}

TEST(PreviewFile, ReportsAndCancelsOnTheWay) {
    TempFolder folder;
    std::string text = "G21\nM4 S0\n";
    // Grows the text to at least 20 MiB, enough for more than one progress call. S0 keeps the
    // strokes from burning.
    for (int i = 0; text.size() < (20u << 20); ++i)
        text += "G1 X" + std::to_string(i % 2) + " F6000\n";
    WriteFile(folder / "long.nc", text);
    PreviewOptions options;
    int calls = 0;
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(text.size(), total);
        EXPECT_LE(done, total);
        // True goes on, false cancels: the first call returns 1 < 2, the second 2 < 2.
        return ++calls < 2;
    };
    // A cancel is an empty result, not an error.
    EXPECT_FALSE(PreviewGcodeFile(folder / "long.nc", options).has_value());
    EXPECT_EQ(2, calls);

    // An empty function is allowed and means that the preview runs to its end without reporting.
    options.progress = {};
    const auto whole = PreviewGcodeFile(folder / "long.nc", options);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(0, whole->report.burntPoints);
    EXPECT_EQ(0, whole->picture.width) << "nothing burnt, no picture";
}

}  // namespace
}  // namespace pyrolux

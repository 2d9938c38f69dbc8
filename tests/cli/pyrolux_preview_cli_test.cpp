// pyrolux-preview as a user runs it: what it prints, the picture it draws, its
// messages and exit statuses.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QImage>

#include "support/program_run.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Runs the built pyrolux-preview binary as a separate process and checks its exit status, its two
// output streams and the picture it saves. Each test writes its input files into the fixture's
// folder, passes their paths as arguments and compares the captured Outcome with literal text.
// Three exit statuses are pinned down: 0 for success and help, 2 for a bad command line, 1 for a
// file or setting that cannot be used.
const std::filesystem::path kProgram = std::filesystem::path(PYROLUX_BIN_DIR) / "pyrolux-preview";

using Outcome = testing::ProgramOutcome;

class PreviewCli : public ::testing::Test {
protected:
    // Each call names the same two capture files, so runs within a test go one after another, each
    // waited for before the next starts.
    Outcome Run(const std::vector<std::string>& args) {
        const auto out = folder_ / "stdout", err = folder_ / "stderr";
        return testing::WaitForProgram(testing::StartProgram(kProgram, args, out, err), out, err);
    }

    // Returns the full path as a string because the tests use it twice: as an argument and inside
    // the expected message.
    std::string File(const char* name, const std::string& text) {
        WriteFile(folder_ / name, text);
        return (folder_ / name).string();
    }

    // googletest builds a new fixture for each test, so this member is constructed anew each time
    // and several tests can write their own dots.nc.
    TempFolder folder_;
};

// Two dots fired for half a second each, 1 mm apart, on a machine of 600 mm/min and
// 100 mm/s² with its dwells in milliseconds: the move takes 2 * sqrt(1 / 100) = 0.2 s
// (it never reaches 10 mm/s), so 1.2 s in all; on the default machine (500 mm/s²,
// dwells in seconds) 2 * sqrt(1 / 500) + 1000 s.
const char* kTwoDots =
    "(two dots)\r\nG21 G90\r\nM3 S255\r\nG4 P500\r\nM5\r\nG0 X1\r\nM3\r\nG4 P500\r\nM5\r\nM2\r\n";
const char* kMachine = "MACHINE_RAPID = 600\r\nMACHINE_ACCEL = 100\r\nDWELL_UNITS = \"ms\"\r\n";

TEST_F(PreviewCli, TellsWhatTheProgramDoes) {
    const std::string program = File("dots.nc", kTwoDots);
    const std::string script = File("Test Machine.ppc", kMachine);
    const std::string png = (folder_ / "dots.png").string();
    const Outcome o = Run({program, "-p", script, "--dot-size", "0.5", "-o", png});
    EXPECT_EQ(0, o.status) << o.err;
    EXPECT_EQ("", o.err);
    // The 1.2 s is 0.5 + 0.2 + 0.5. The only move, G0 X1, comes after M5, so its 1 mm counts as
    // travel with the tool off.
    EXPECT_EQ(
        "Running time: 0 h 0 min 1 s (1.2 s)\n"
        "Burnt points: 2 (dots of 0.5 mm)\n"
        "Travel: 1 mm with the tool off, 0 mm with it on\n"
        "Extent: X 0 to 1, Y 0 to 0 (1 x 0 mm)\n"
        "Burnt: X 0 to 1, Y 0 to 0 (1 x 0 mm)\n"
        "Picture: " +
            png + " (3 x 1 dots)\n",
        o.out);
    QImage image(QString::fromStdString(png));
    // ASSERT rather than EXPECT here and for the size: a failure ends the test before pixels are
    // read from a missing or smaller image.
    ASSERT_FALSE(image.isNull());
    // X runs from 0 to 1 mm in steps of 0.5 mm, and both ends get a dot: 1 / 0.5 + 1 = 3 columns.
    // Y never changes, which leaves one row.
    ASSERT_EQ(QSize(3, 1), image.size());
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(0, 0));
    EXPECT_EQ(qRgb(255, 255, 255), image.pixel(1, 0)) << "white where nothing is burnt";
    EXPECT_EQ(qRgb(0, 0, 0), image.pixel(2, 0));

    // Without -p each P500 lasts 500 s; with the 0.09 s move that makes 1000.09 s, shown as
    // 1000.1, and 1000 s is 16 min 40 s.
    const Outcome defaults = Run({program});
    EXPECT_EQ(0, defaults.status);
    EXPECT_NE(std::string::npos, defaults.out.find("Running time: 0 h 16 min 40 s (1000.1 s)"))
        << "without a post-processor G4 P counts seconds\n"
        << defaults.out;
}

TEST_F(PreviewCli, ShowsItsHelp) {
    const Outcome o = Run({"--help"});
    EXPECT_EQ(0, o.status);
    // Position 0 means the usage line must open the output, not merely occur in it.
    EXPECT_EQ(0u, o.out.find("Usage: pyrolux-preview FILE [options]"));
    EXPECT_NE(std::string::npos, o.out.find("--dot-size MM"));
}

TEST_F(PreviewCli, RefusesABadCommandLine) {
    const std::string program = File("dots.nc", kTwoDots);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no G-code file given"},
        {{program, program}, "more than one G-code file given: " + program},
        {{program, "--dot-size", "0"}, "--dot-size must be greater than 0"},
        {{program, "--dot-size", "x"}, "--dot-size: 'x' is not a valid floating point value"},
        {{program, "-o"}, "-o needs a value"},
        {{program, "--speed", "5"}, "unknown option --speed"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome o = Run(args);
        EXPECT_EQ(2, o.status) << message;
        // Comparing the whole stream also proves that nothing else is printed to it, and that the
        // hint about --help ends the message.
        EXPECT_EQ("pyrolux-preview: " + message + " (see pyrolux-preview --help)\n", o.err);
        EXPECT_EQ("", o.out);
    }
}

TEST_F(PreviewCli, ReportsErrorsOnOneLine) {
    const std::string program = File("dots.nc", kTwoDots);
    const std::string arc = File("arc.nc", "G21\nG2 X1 Y1 I1\n");
    const std::string empty = File("empty.nc", "");
    // A zero acceleration would be a divisor in the move time, 2 * sqrt(distance / acceleration).
    const std::string bad = File("Bad.ppc", "MACHINE_ACCEL = 0\r\n");
    const std::string missing = (folder_ / "none.nc").string();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{arc}, arc + ": line 2: unknown word \"G2\""},
        {{empty}, empty + ": the file is empty"},
        {{missing}, missing + ": No such file or directory"},
        {{program, "-o", program}, "the output " + program + " would replace the G-code file"},
        {{program, "-p", (folder_ / "Nothing.ppc").string()},
         "no post-processor " + (folder_ / "Nothing.ppc").string()},
        {{program, "-p", bad}, bad + ": MACHINE_ACCEL must be a number above 0 (mm/s²), not \"0\""},
        {{program, "-o", (folder_ / "no folder" / "x.png").string()},
         (folder_ / "no folder" / "x.png").string() + ": No such file or directory"},
        // A name's escape sequence and line break reach the terminal as visible text.
        {{(folder_ / "a\x1B[2J\nb.nc").string()},
         (folder_ / "a\\x1B[2J\\nb.nc").string() + ": No such file or directory"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome o = Run(args);
        EXPECT_EQ(1, o.status) << message;
        EXPECT_EQ("pyrolux-preview: " + message + "\n", o.err);
    }
    // One case above names the program as its own output, so it is read back after all the runs
    // and compared in full, line endings included.
    EXPECT_EQ(kTwoDots, ReadFile(program)) << "the program is never touched";
}

}  // namespace
}  // namespace pyrolux

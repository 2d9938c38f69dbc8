// A generation whose rows are shared among threads writes exactly the program that one
// module writes alone: for every shipped post-processor and zero point, for scripts
// whose state a replayed row cannot rebuild (a line counter, Rnd), and when a script
// fails or the user cancels in the middle of a share.

#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gcode/generator.h"
#include "gcode/script_host.h"
#include "shipped_postprocessors.h"
#include "vbscript/script_control.h"

namespace pyrolux {
namespace {

using namespace testing;

GenerationOptions Jobs(int jobs) {
    GenerationOptions options;
    options.jobs = jobs;
    options.minPixelsPerJob = 1;
    return options;
}

// Random black and grey dots with at least one dark dot in every row.
TBitmap BusyPicture(unsigned seed, int w, int h) {
    std::mt19937 random(seed);
    TBitmap picture(w, h, TPixelFormat::pf32bit);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const unsigned pick = random() % 4;
            TColor color = pick == 0 ? clBlack : clWhite;
            if (pick == 1) {
                const auto grey = static_cast<std::uint8_t>(random() % 255);
                color = RGBColor(grey, grey, grey);
            }
            if (c == r % w) color = clBlack;
            SetPixel(picture, c, r, color);
        }
    return picture;
}

// Counts the progress the generation reports and cancels when asked to.
class RecordingObserver final : public GenerationObserver {
public:
    explicit RecordingObserver(std::filesystem::path output) : output_(std::move(output)) {}
    std::optional<std::filesystem::path> ChooseOutputFile(const PostprocessorSettings&) override {
        return output_;
    }
    bool ProgressChanged(int rowsDone) override {
        progress.push_back(rowsDone);
        return cancelAtRows < 0 || rowsDone < cancelAtRows;
    }
    bool KeepAlive() override {
        return cancelAfterKeepAlives < 0 || ++keepAlives < cancelAfterKeepAlives;
    }

    std::vector<int> progress;
    int cancelAtRows = -1;
    int cancelAfterKeepAlives = -1;
    int keepAlives = 0;

private:
    std::filesystem::path output_;
};

// A script of the test's own, run through the real engine in a folder of its own.
class ScriptRun {
public:
    struct Outcome {
        GenerationResult result;
        std::string program;  // the file written, "" when none
        std::string error;    // the error's text, "" when none
    };

    explicit ScriptRun(const std::string& body) : script_(folder_ / "test.ppc") {
        WriteFile(script_, std::string(kHeader) + body);
    }

    Outcome Generate(const TBitmap& source, const GenerationOptions& options,
                     RecordingObserver* observer = nullptr, std::size_t memoryLimit = 0) {
        vbs::ScriptControl control;
        if (memoryLimit > 0) control.SetMemoryLimit(memoryLimit);
        const GcodeJob job;
        ScriptControlHost host(control);
        TBitmap picture = source;
        TQuickPixels pixels;
        const auto output = Output();
        std::filesystem::remove(output);
        RecordingObserver own(output);
        TSteadyClock clock;
        Outcome outcome;
        try {
            outcome.result = GenerateGcode(job, script_, {picture, picture, pixels}, host,
                                           observer ? *observer : own, clock, options);
        } catch (const std::exception& e) {
            outcome.error = ErrorText(e);
        }
        if (std::filesystem::exists(output)) outcome.program = ReadFile(output);
        return outcome;
    }

    // Where the program goes.
    std::filesystem::path Output() const { return folder_ / "job.nc"; }

    // What the folder holds besides the script.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
            if (entry.path() != script_) names.push_back(entry.path().filename().string());
        return names;
    }

private:
    static constexpr const char* kHeader =
        "FILE_EXTENSION = \"nc\"\r\nDESCRIPTION = \"test\"\r\nCOLOR_MODE = \"FALSE\"\r\n"
        "NIHROM_MODE = \"FALSE\"\r\nLASER_CUT = \"M3\"\r\n"
        "Function StartNC()\r\n StartNC = \"G21\"\r\nEnd Function\r\n"
        "Function EndNC()\r\n EndNC = \"M2\"\r\nEnd Function\r\n"
        "Function RAPID_MOVE(x, y, f)\r\n RAPID_MOVE = \"G0 X\" & x & \" Y\" & y\r\nEnd "
        "Function\r\n"
        "Function FEED_MOVE(x, y, f)\r\n FEED_MOVE = \"G1 X\" & x & \" Y\" & y\r\nEnd Function\r\n";

    TempFolder folder_;
    std::filesystem::path script_;
};

class ParallelShippedTest : public ::testing::TestWithParam<Shipped> {};

TEST_P(ParallelShippedTest, WritesTheSerialProgramForEveryZeroPoint) {
    const TBitmap picture = RandomPicture(17, 40, 30);
    for (const auto& [zero, name] : kZeroPoints) {
        for (const char* passes : {"0", "2"}) {
            const GcodeJob job = TrialJob(zero, "0.2", passes);
            ShippedRun run(GetParam());
            const std::string serial = run.Generate(job, picture);
            ASSERT_FALSE(serial.empty()) << name;
            for (int jobs : {4, 7}) {
                GenerationResult result;
                EXPECT_EQ(serial, run.Generate(job, picture, &result, Jobs(jobs)))
                    << name << ", " << jobs << " jobs, contour passes " << passes;
                EXPECT_EQ(jobs, result.shares) << name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ParallelShippedTest, ::testing::ValuesIn(kShipped),
                         [](const ::testing::TestParamInfo<Shipped>& param) {
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(ParallelGeneration, SharesOfAPictureWithDarkDotsInEveryRowAreAllTaken) {
    const TBitmap picture = BusyPicture(5, 50, 40);
    ShippedRun run(kShipped[0]);  // GRBL Laser
    const GcodeJob job = TrialJob(ZeroPoint::BottomLeft);
    GenerationResult serial, parallel;
    const std::string expected = run.Generate(job, picture, &serial);
    EXPECT_EQ(expected, run.Generate(job, picture, &parallel, Jobs(5)));
    EXPECT_EQ(5, parallel.shares);
    EXPECT_EQ(0, parallel.sharesRunAgain);
    EXPECT_EQ(serial.pointCount, parallel.pointCount);
    EXPECT_EQ(serial.summary.points, parallel.summary.points);
}

// A state that two rows rebuild: each share's first row is run again by the module
// before, after its second the states agree and the rest of the share is the worker's.
TEST(ParallelGeneration, ASharePartlyRunAgainJoinsTheWorkersRestWhereTheStatesAgree) {
    const TBitmap picture = BusyPicture(11, 30, 40);
    ScriptRun run(
        "Dim Prev1, Prev2, Dots, LastY\r\nFunction GetPixel(x, y, v)\r\n"
        " If y <> LastY Then Prev2 = Prev1: Prev1 = Dots: Dots = 0: LastY = y\r\n"
        " If v < 128 Then Dots = Dots + 1\r\n"
        " GetPixel = \"X\" & x & \" D\" & Dots & \" P\" & Prev1 & \" Q\" & Prev2\r\n"
        "End Function\r\n");
    const auto serial = run.Generate(picture, Jobs(1));
    const auto parallel = run.Generate(picture, Jobs(4));
    EXPECT_EQ(serial.program, parallel.program);
    EXPECT_EQ(3, parallel.result.sharesRunAgain);
    EXPECT_EQ(3 * 2, parallel.result.rowsRunAgain);
    EXPECT_EQ(serial.result.pointCount, parallel.result.pointCount);
}

// Blank rows where shares begin: the worker replays the last row with dots before
// them too, so that what the dots left (the modal words of GRBL Laser) is there.
TEST(ParallelGeneration, SharesThatBeginInBlankRowsAreTakenWhole) {
    TBitmap picture = BusyPicture(12, 40, 40);
    for (int r : {8, 9, 10, 11, 12, 25, 26, 27, 28, 29, 30, 31})
        for (int c = 0; c < 40; ++c) SetPixel(picture, c, r, clWhite);
    ShippedRun run(kShipped[0]);
    const GcodeJob job = TrialJob(ZeroPoint::TopLeft);
    GenerationResult result;
    const std::string serial = run.Generate(job, picture);
    EXPECT_EQ(serial, run.Generate(job, picture, &result, Jobs(4)));
    EXPECT_EQ(4, result.shares);
    EXPECT_EQ(0, result.rowsRunAgain);
}

// A post-processor of random statements over a few globals, an array and Rnd:
// counters, rows remembered, texts that grow and are cut, state that one row rebuilds
// and state that it does not.
std::string RandomStatefulScript(std::mt19937& random) {
    const auto pick = [&](int n) { return std::to_string(random() % static_cast<unsigned>(n)); };
    const auto global = [&] { return "G" + pick(4); };
    std::string body =
        "Dim G0, G1, G2, G3, LastY, A(4)\r\nFunction GetPixel(x, y, v)\r\n Dim s\r\n";
    const int statements = 3 + static_cast<int>(random() % 5);
    for (int i = 0; i < statements; ++i) {
        switch (random() % 10) {
            case 0:
                body += " If v < " + pick(256) + " Then " + global() + " = " + global() + " + " +
                        pick(5);
                break;
            case 1: body += " If y <> LastY Then " + global() + " = 0"; break;
            case 2: {
                const std::string g = global();
                body += " " + g + " = " + g + " Mod " + std::to_string(2 + random() % 7);
                break;
            }
            case 3: {
                const std::string slot = "A(Int(x * " + pick(9) + ") Mod 5)";
                body += " " + slot + " = Right(" + slot + " & \"" +
                        std::string(1, static_cast<char>('a' + random() % 26)) + "\", 4)";
                break;
            }
            case 4:
                body += " If " + global() + " > " + pick(9) + " Then " + global() + " = Empty";
                break;
            case 5: body += " s = s & " + global() + " & \",\""; break;
            case 6: body += " " + global() + " = Left(" + global() + " & v, 5)"; break;
            case 7:
                body += " If Int(Rnd * " + std::to_string(2 + random() % 9) + ") = 0 Then " +
                        global() + " = " + pick(3);
                break;
            case 8: body += " If y <> LastY And v = 255 Then " + global() + " = y"; break;
            default: body += " s = s & A(" + pick(5) + ")"; break;
        }
        body += "\r\n";
    }
    body +=
        " LastY = y\r\n If v < 128 Or s <> \"\" Then GetPixel = \"X\" & x & \" \" & s\r\n"
        "End Function\r\n";
    return body;
}

TEST(ParallelGeneration, RandomStatefulScriptsGiveTheSerialProgram) {
    std::mt19937 random(2026);
    int taken = 0, again = 0;
    for (int script = 0; script < 150; ++script) {
        const std::string body = RandomStatefulScript(random);
        const TBitmap picture = RandomPicture(static_cast<unsigned>(script), 9, 24);
        ScriptRun run(body);
        const auto serial = run.Generate(picture, Jobs(1));
        ASSERT_EQ(GenerationOutcome::Written, serial.result.outcome) << body << serial.error;
        for (int jobs : {3, 5}) {
            const auto parallel = run.Generate(picture, Jobs(jobs));
            ASSERT_EQ(serial.program, parallel.program) << jobs << " jobs:\n" << body;
            ASSERT_EQ(serial.result.pointCount, parallel.result.pointCount) << body;
            taken += parallel.result.shares - 1 - parallel.result.sharesRunAgain;
            again += parallel.result.sharesRunAgain;
        }
    }
    // Both ways of joining a share are tried.
    EXPECT_GT(taken, 100);
    EXPECT_GT(again, 100);
}

// The progress ends where the single module's ends, whether the shares are taken or
// run again, and never passes the rows there are.
TEST(ParallelGeneration, ProgressEndsAsTheSerialRunsProgressEnds) {
    const TBitmap picture = BusyPicture(6, 30, 41);
    const char* const kBodies[] = {
        "Function GetPixel(x, y, v)\r\n If v < 128 Then GetPixel = \"X\" & x\r\nEnd Function\r\n",
        "Dim N\r\nFunction GetPixel(x, y, v)\r\n N = N + 1\r\n"
        " If v < 128 Then GetPixel = \"N\" & N & \" X\" & x\r\nEnd Function\r\n",
    };
    for (const char* body : kBodies) {
        ScriptRun run(body);
        RecordingObserver serial(run.Output()), parallel(run.Output());
        run.Generate(picture, Jobs(1), &serial);
        const auto outcome = run.Generate(picture, Jobs(4), &parallel);
        ASSERT_EQ(GenerationOutcome::Written, outcome.result.outcome) << outcome.error;
        ASSERT_FALSE(parallel.progress.empty());
        EXPECT_EQ(serial.progress.back(), parallel.progress.back()) << body;
        for (int rows : parallel.progress) EXPECT_LE(rows, 41) << body;
    }
}

// Scripts whose state after one replayed row differs from the state the single module
// reaches there: each share is run again, and the program is the serial one.
struct StatefulCase {
    const char* name;
    const char* body;
};

const StatefulCase kStateful[] = {
    {"line counter",
     "Dim N\r\nFunction GetPixel(x, y, v)\r\n"
     " If v < 128 Then N = N + 1: GetPixel = \"N\" & N & \" G1 X\" & x & \" Y\" & y\r\n"
     "End Function\r\n"},
    {"Rnd without a seed",
     "Function GetPixel(x, y, v)\r\n"
     " If v < 128 Then GetPixel = \"G1 X\" & x & \" S\" & Int(Rnd * 1000)\r\nEnd Function\r\n"},
    {"Rnd with a fixed seed",
     "Randomize 3\r\nFunction GetPixel(x, y, v)\r\n"
     " If v < 200 Then GetPixel = \"G1 X\" & x & \" S\" & Int(Rnd * 1000)\r\nEnd Function\r\n"},
    {"an array of every row's dots",
     "Dim Seen(100)\r\nFunction GetPixel(x, y, v)\r\n"
     " If v < 128 Then Seen(Int(x * 5) Mod 100) = Seen(Int(x * 5) Mod 100) + 1\r\n"
     " GetPixel = \"; \" & Seen(Int(x * 5) Mod 100)\r\nEnd Function\r\n"},
};

TEST(ParallelGeneration, StateThatOneRowCannotRebuildGivesTheSerialProgram) {
    const TBitmap picture = BusyPicture(7, 24, 32);
    for (const StatefulCase& c : kStateful) {
        ScriptRun run(c.body);
        const auto serial = run.Generate(picture, Jobs(1));
        ASSERT_EQ(GenerationOutcome::Written, serial.result.outcome) << c.name << serial.error;
        const auto parallel = run.Generate(picture, Jobs(4));
        EXPECT_EQ(serial.program, parallel.program) << c.name;
        EXPECT_EQ(4, parallel.result.shares) << c.name;
        EXPECT_EQ(3, parallel.result.sharesRunAgain) << c.name;
    }
}

// A module that reads the clock or keeps an object cannot be compared: it runs alone.
TEST(ParallelGeneration, ModulesThatCannotBeComparedRunOnOneThread) {
    const char* const kBodies[] = {
        "Dim Started\r\nStarted = Now\r\nFunction GetPixel(x, y, v)\r\n GetPixel = \"\"\r\n"
        "End Function\r\n",
        "Dim Pattern\r\nSet Pattern = New RegExp\r\nFunction GetPixel(x, y, v)\r\n"
        " GetPixel = \"\"\r\nEnd Function\r\n",
        "Randomize\r\nFunction GetPixel(x, y, v)\r\n GetPixel = \"\"\r\nEnd Function\r\n",
        "ExecuteGlobal \"Function F(): F = 1: End Function\"\r\nFunction GetPixel(x, y, v)\r\n"
        " GetPixel = F()\r\nEnd Function\r\n",
    };
    const TBitmap picture = BusyPicture(8, 16, 16);
    for (const char* body : kBodies) {
        ScriptRun run(body);
        const auto outcome = run.Generate(picture, Jobs(4));
        EXPECT_EQ(GenerationOutcome::Written, outcome.result.outcome) << body << outcome.error;
        EXPECT_EQ(1, outcome.result.shares) << body;
    }
}

// The workers share the memory one module may take: a script that needs much of it
// in every module leaves the workers short, and its shares are run by the module
// that has it all, with the program and no error.
TEST(ParallelGeneration, WorkersShortOfMemoryLeaveTheirSharesToTheFirstModule) {
    const TBitmap picture = BusyPicture(13, 20, 40);
    const char* const kBodies[] = {
        // Every module holds a large table from the start.
        "Dim Table\r\nTable = Space(40000000)\r\nFunction GetPixel(x, y, v)\r\n"
        " GetPixel = \"X\" & x & Mid(Table, 1 + Int(x), 1)\r\nEnd Function\r\n",
        // One call in the second share needs it for a moment.
        "Function GetPixel(x, y, v)\r\n Dim t\r\n"
        " If Int(y * 5 + 0.5) = 17 And x = 0 Then t = Space(40000000)\r\n"
        " GetPixel = \"X\" & x & Len(t)\r\nEnd Function\r\n",
    };
    constexpr std::size_t kLimit = std::size_t{64} << 20;
    for (const char* body : kBodies) {
        ScriptRun run(body);
        const auto serial = run.Generate(picture, Jobs(1), nullptr, kLimit);
        ASSERT_EQ(GenerationOutcome::Written, serial.result.outcome) << serial.error;
        const auto parallel = run.Generate(picture, Jobs(4), nullptr, kLimit);
        ASSERT_EQ(GenerationOutcome::Written, parallel.result.outcome) << parallel.error;
        EXPECT_EQ(serial.program, parallel.program);
        EXPECT_GE(parallel.result.sharesRunAgain, 1) << body;
    }
}

// The row and column the error names come from the coordinates, so a wrong state or
// a later share's error would show in the text.
TEST(ParallelGeneration, AnErrorIsTheOneTheSerialRunMeets) {
    const TBitmap picture = BusyPicture(9, 20, 40);
    const char* const kBodies[] = {
        // Stateless: the failing share's own error is taken once the shares before it
        // are.
        "Function GetPixel(x, y, v)\r\n"
        " If y > 5.3 And x > 1 Then Err.Raise 5, , \"stop at \" & x & \" \" & y\r\n"
        " GetPixel = \"X\" & x\r\nEnd Function\r\n",
        // Counted: only the single module's count reaches the limit, in a later share.
        "Dim N\r\nFunction GetPixel(x, y, v)\r\n N = N + 1\r\n"
        " If N = 600 Then Err.Raise 5, , \"stop at \" & x & \" \" & y\r\n"
        " GetPixel = \"X\" & x\r\nEnd Function\r\n",
        // Two errors: the first share's comes first.
        "Function GetPixel(x, y, v)\r\n"
        " If y > 0.5 And y < 0.7 Then Err.Raise 6, , \"early \" & y\r\n"
        " If y > 6 Then Err.Raise 5, , \"late \" & y\r\n"
        " GetPixel = \"X\" & x\r\nEnd Function\r\n",
    };
    for (const char* body : kBodies) {
        ScriptRun run(body);
        const auto serial = run.Generate(picture, Jobs(1));
        ASSERT_FALSE(serial.error.empty()) << body;
        const auto parallel = run.Generate(picture, Jobs(4));
        EXPECT_EQ(serial.error, parallel.error) << body;
        EXPECT_TRUE(parallel.program.empty()) << body;
        EXPECT_TRUE(run.Leftovers().empty()) << body;
    }
}

TEST(ParallelGeneration, CancelStopsEveryShareAndLeavesNoFile) {
    const TBitmap picture = BusyPicture(10, 20, 40);
    ScriptRun run(
        "Function GetPixel(x, y, v)\r\n"
        // A share that never ends: only the cancel stops its worker.
        " If y > 6 Then\r\n  Do\r\n  Loop\r\n End If\r\n"
        " GetPixel = \"X\" & x\r\nEnd Function\r\n");
    RecordingObserver whileWaiting(run.Output());
    whileWaiting.cancelAfterKeepAlives = 20;
    EXPECT_EQ(GenerationOutcome::Cancelled,
              run.Generate(picture, Jobs(4), &whileWaiting).result.outcome);
    EXPECT_TRUE(run.Leftovers().empty());

    ScriptRun counted(
        "Dim N\r\nFunction GetPixel(x, y, v)\r\n N = N + 1\r\n"
        " GetPixel = \"N\" & N\r\nEnd Function\r\n");
    RecordingObserver midShare(counted.Output());
    midShare.cancelAtRows = 6;
    EXPECT_EQ(GenerationOutcome::Cancelled,
              counted.Generate(picture, Jobs(4), &midShare).result.outcome);
    EXPECT_TRUE(counted.Leftovers().empty());
}

}  // namespace
}  // namespace pyrolux

#include "gcode/generator.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "fake_script_host.h"
#include "gcode/frame.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::FakeScriptHost;
using testing::ReadFile;
using testing::RunCall;
using testing::TempFolder;
using testing::WriteFile;

void SetColor(TBitmap& bitmap, int x, int y, TColor color) {
    std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
    p[0] = BlueOf(color);
    p[1] = GreenOf(color);
    p[2] = RedOf(color);
    p[3] = 0;
}

// A 32-bit picture whose pixel (c, r) has the blue value 10 * r + c, so the 8-bit
// values name the pixel that was read.
TBitmap NumberedPicture(int w, int h) {
    TBitmap bitmap(w, h, TPixelFormat::pf32bit);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            SetColor(bitmap, c, r, RGBColor(0, 0, static_cast<std::uint8_t>(10 * r + c)));
    return bitmap;
}

// A clock that moves one millisecond each time it is read.
class TickingClock final : public TClock {
public:
    std::uint64_t TickCount() const override { return now_++; }

private:
    mutable std::uint64_t now_ = 0;
};

class RecordingObserver : public GenerationObserver {
public:
    std::optional<std::filesystem::path> answer;  // what the save dialog gives
    std::vector<PostprocessorSettings> asked;
    std::vector<int> started;
    std::vector<int> progress;
    int keepAlives = 0;
    int finished = 0;
    int cancelAtRows = 0;  // ProgressChanged says stop at this many rows
    bool cancelOnKeepAlive = false;
    std::function<void()> onFinished;

    std::optional<std::filesystem::path> ChooseOutputFile(const PostprocessorSettings& s) override {
        asked.push_back(s);
        return answer;
    }
    void ProgressStarted(int maximum) override { started.push_back(maximum); }
    bool ProgressChanged(int rows) override {
        progress.push_back(rows);
        return cancelAtRows == 0 || rows < cancelAtRows;
    }
    bool KeepAlive() override {
        ++keepAlives;
        return !cancelOnKeepAlive;
    }
    void ProgressFinished() override {
        ++finished;
        if (onFinished) onFinished();
    }
};

struct GeneratorTest : ::testing::Test {
    GeneratorTest() {
        WriteFile(script, "\xEF\xBB\xBF' test script\nFunction GetPixel(a)\n");
        observer.answer = output;
        job.dotSize = "1";
    }

    GenerationResult Generate() {
        return GenerateGcode(job, script, {picture, picture, pixels}, host, observer, clock);
    }

    // The (x, y) of every GetPixel call.
    std::vector<std::pair<double, double>> Points() const {
        std::vector<std::pair<double, double>> xy;
        for (const RunCall& call : host.RunsOf("GetPixel")) xy.emplace_back(call.X(), call.Y());
        return xy;
    }
    std::vector<int> Values() const {
        std::vector<int> values;
        for (const RunCall& call : host.RunsOf("GetPixel")) values.push_back(call.Value());
        return values;
    }
    // The log from the first entry that starts with `from`.
    std::vector<std::string> LogFrom(const std::string& from) const {
        for (auto it = host.log.begin(); it != host.log.end(); ++it)
            if (it->starts_with(from)) return {it, host.log.end()};
        return {};
    }

    TempFolder folder;
    std::filesystem::path script = folder / "test.ppc";
    std::filesystem::path output = folder / "job.nc";
    FakeScriptHost host;
    RecordingObserver observer;
    TManualClock clock;
    GcodeJob job;
    TBitmap picture = NumberedPicture(3, 3);
    TQuickPixels pixels;
};

using XY = std::vector<std::pair<double, double>>;

TEST(ParameterStatements, FollowTheirLiteralsWithoutABlank) {
    GcodeJob job;
    job.feedRate = "300";
    job.burnTime = "1";
    job.dotSize = "0.2";
    job.laserPower = 255;
    job.contourCut = true;
    job.passes = "1";
    EXPECT_EQ((std::vector<std::string>{"Feedrate =300", "Burn_time =1", "Image_Width =590",
                                        "Image_Height =465", "Pixel_Size =0.2", "LaserPower =255",
                                        "CutContur =-1", "CutVal =1"}),
              ParameterStatements(job, 590, 465));
    job.contourCut = false;
    EXPECT_EQ("CutContur =0", ParameterStatements(job, 1, 1)[6]);
    job.dotSize = " 1e-1";
    EXPECT_EQ("Pixel_Size = 1e-1", ParameterStatements(job, 1, 1)[4])
        << "the dot size goes as typed";
    job.feedRate = " 0300";
    job.burnTime = "$10";
    job.passes = "+2";
    const auto statements = ParameterStatements(job, 1, 1);
    EXPECT_EQ("Feedrate =300", statements[0]) << "integers go in decimal";
    EXPECT_EQ("Burn_time =16", statements[1]);
    EXPECT_EQ("CutVal =2", statements[7]);
}

TEST_F(GeneratorTest, TheScriptIsRewrittenOnlyOnceItHasLoaded) {
    const std::string original = ReadFile(script);
    host.onAddCode = [](std::string_view code) {
        if (code.starts_with("' test script")) throw std::runtime_error("Syntax error (line 2)");
    };
    EXPECT_THROW(Generate(), std::runtime_error);
    EXPECT_EQ(original, ReadFile(script)) << "a script that failed to load is left as it was";

    host = FakeScriptHost();
    ASSERT_EQ(GenerationOutcome::Written, Generate().outcome);
    EXPECT_EQ("' test script\r\nFunction GetPixel(a)\r\n", ReadFile(script));
}

TEST_F(GeneratorTest, AFieldThatIsNoIntegerNeverReachesTheScript) {
    // A feed rate or a number of passes typed (or read from the settings file) as code
    // would run in the script: it is refused before anything is added, contour cut or not.
    struct Case {
        const char* feed;
        const char* passes;
        bool contour;
        const char* message;
    };
    const Case cases[] = {
        {"300: Do: Loop", "1", false, "'300: Do: Loop' is not a valid integer value"},
        {"300", "1\r\nDo\r\nLoop", false, "'1\r\nDo\r\nLoop' is not a valid integer value"},
        {"1e3", "1", true, "'1e3' is not a valid integer value"},
        {"300", "x", true, "'x' is not a valid integer value"},
        {"3.5", "1", true, "'3.5' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        host = FakeScriptHost();
        job.feedRate = c.feed;
        job.passes = c.passes;
        job.contourCut = c.contour;
        try {
            Generate();
            ADD_FAILURE() << "no error for " << c.feed << " / " << c.passes;
        } catch (const Error& e) {
            EXPECT_STREQ(c.message, e.what());
        }
        EXPECT_TRUE(host.log.empty()) << "nothing added for " << c.message;
        EXPECT_TRUE(observer.asked.empty());
        EXPECT_EQ(std::vector<std::string>{"test.ppc"}, folder.Names());
    }
}

TEST_F(GeneratorTest, AFileExtensionThatIsAPathIsRefusedBeforeTheSaveDialog) {
    const std::string cases[] = {"/../../etc/x", "nc/x",  "..",
                                 "a..b",         "..\\x", std::string("nc\0x", 4)};
    for (const std::string& extension : cases) {
        host = FakeScriptHost();
        host.values = {{"FILE_EXTENSION", extension}};
        observer.asked.clear();
        try {
            Generate();
            ADD_FAILURE() << "no error for " << extension;
        } catch (const Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("The post-processor's FILE_EXTENSION \""))
                << e.what();
            EXPECT_EQ(std::string(e.what()).find('\0'), std::string::npos) << "shown visibly";
        }
        EXPECT_TRUE(observer.asked.empty()) << extension;
    }
    for (const char* fine : {"nc", "", "tap.nc", ".nc"}) {
        host = FakeScriptHost();
        host.values = {{"FILE_EXTENSION", fine}};
        EXPECT_NO_THROW(Generate()) << fine;
    }
}

TEST_F(GeneratorTest, TalksToTheHostInTheFixedOrder) {
    host.values = {{"FILE_EXTENSION", "nc"}, {"StartNC", "start"}, {"EndNC", "end"}};
    picture = NumberedPicture(2, 2);
    ASSERT_EQ(GenerationOutcome::Written, Generate().outcome);

    const std::vector<std::string> expected = {
        "SetLanguage VBScript",
        "AddCode Feedrate =300",
        "AddCode Burn_time =1",
        "AddCode Image_Width =2",
        "AddCode Image_Height =2",
        "AddCode Pixel_Size =1",
        "AddCode LaserPower =255",
        "AddCode CutContur =0",
        "AddCode CutVal =1",
        "AddCode ' test script\r\nFunction GetPixel(a)\r\n",
        "Eval FILE_EXTENSION",
        "Eval DESCRIPTION",
        "Eval COLOR_MODE",
        "Eval LASER_CUT",
        "Eval NIHROM_MODE",
        "AddCode " + MarkerStatement(ZeroPoint::BottomLeft, PictureGeometry(2, 2, 1)),
        "Eval StartNC",
        "Run GetPixel",
        "Run GetPixel",
        "Run GetPixel",
        "Run GetPixel",
        "Eval EndNC",
    };
    EXPECT_EQ(expected, host.log);
    EXPECT_EQ("' test script\r\nFunction GetPixel(a)\r\n", ReadFile(script)) << "rewritten";
    ASSERT_EQ(1u, observer.asked.size());
    EXPECT_EQ("nc", observer.asked[0].fileExtension);
}

TEST_F(GeneratorTest, ScansInTheOrderOfEachZeroPoint) {
    struct Case {
        ZeroPoint zero;
        int w, h;
        const char* dot;
        XY points;
        std::vector<int> values;  // 10 * row + column of the pixels read
    };
    const Case cases[] = {
        {ZeroPoint::BottomLeft,
         3,
         3,
         "1",
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}},
         {20, 21, 22, 12, 11, 10, 0, 1, 2}},
        {ZeroPoint::TopRight,
         3,
         3,
         "1",
         {{0, 0}, {-1, 0}, {-2, 0}, {-2, -1}, {-1, -1}, {0, -1}, {0, -2}, {-1, -2}, {-2, -2}},
         {2, 1, 0, 10, 11, 12, 22, 21, 20}},
        {ZeroPoint::TopLeft,
         3,
         2,
         "1",
         {{0, 0}, {1, 0}, {2, 0}, {2, -1}, {1, -1}, {0, -1}},
         {0, 1, 2, 12, 11, 10}},
        {ZeroPoint::BottomRight,
         3,
         2,
         "1",
         {{0, 0}, {-1, 0}, {-2, 0}, {-2, 1}, {-1, 1}, {0, 1}},
         {12, 11, 10, 0, 1, 2}},
        {ZeroPoint::Centre,
         4,
         2,
         "0.5",
         {{-1, -0.5}, {-0.5, -0.5}, {0, -0.5}, {0.5, -0.5}, {0.5, 0}, {0, 0}, {-0.5, 0}, {-1, 0}},
         {10, 11, 12, 13, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        host = FakeScriptHost();
        picture = NumberedPicture(c.w, c.h);
        job.zeroPoint = c.zero;
        job.dotSize = c.dot;
        Generate();
        const int zero = static_cast<int>(c.zero);
        EXPECT_EQ(c.points, Points()) << zero;
        EXPECT_EQ(c.values, Values()) << zero;
        for (const auto& [x, y] : Points()) {
            EXPECT_FALSE(std::signbit(x) && x == 0) << zero << ": the corner column is at +0";
            EXPECT_FALSE(std::signbit(y) && y == 0) << zero << ": the first row is at +0";
        }
    }
}

TEST_F(GeneratorTest, NichromeRowsRunFromTheRightAfterALeadIn) {
    host.values = {{"NIHROM_MODE", "TRUE"}, {"StartNC", "S"}, {"EndNC", "E"}};
    host.onRun = [](const RunCall& call) { return call.Value() == 65535 ? "lead-in" : "dot"; };
    picture = NumberedPicture(10, 2);
    job.dotSize = "0.2";
    job.zeroPoint = ZeroPoint::TopRight;  // ignored in nichrome mode
    job.contourCut = true;                // never in nichrome mode
    const GenerationResult result = Generate();

    const std::vector<RunCall> calls = host.RunsOf("GetPixel");
    ASSERT_EQ(22u, calls.size());
    EXPECT_EQ(22u, host.runs.size()) << "no contour cut";
    for (int k = 0; k < 2; ++k) {
        const RunCall& leadIn = calls[11 * k];
        EXPECT_EQ(11 * 0.2, leadIn.X());
        EXPECT_EQ(k * 0.2, leadIn.Y());
        EXPECT_EQ(65535, leadIn.Value());
        for (int i = 1; i <= 10; ++i) {
            const int c = 10 - i;
            EXPECT_EQ(c * 0.2, calls[11 * k + i].X());
            EXPECT_EQ(k * 0.2, calls[11 * k + i].Y());
            EXPECT_EQ(10 * (1 - k) + c, calls[11 * k + i].Value()) << "bottom row first";
        }
    }
    for (const std::string& entry : host.log) EXPECT_FALSE(entry.starts_with("AddCode MARKER"));
    EXPECT_EQ(std::vector<int>({1, 2}), observer.progress) << "progress after every row";
    EXPECT_EQ(20, result.pointCount) << "lead-ins are written, not counted";
    std::string expected = "S\r\n";
    for (int k = 0; k < 2; ++k) {
        expected += "lead-in\r\n";
        for (int i = 0; i < 10; ++i) expected += "dot\r\n";
    }
    EXPECT_EQ(expected + "E\r\n", ReadFile(output));
}

TEST_F(GeneratorTest, DotValuesHaveEightOrSixteenBits) {
    picture = TBitmap(3, 2, TPixelFormat::pf32bit);
    SetColor(picture, 0, 1, clWhite);
    SetColor(picture, 1, 1, clBlack);
    SetColor(picture, 2, 1, RGBColor(0x12, 0x34, 0x56));
    struct Case {
        const char* colorMode;
        std::vector<int> bottomRow;
    };
    const Case cases[] = {
        {"TRUE", {65535, 0, 0x5634}}, {"", {255, 0, 0x56}},   {"True", {255, 0, 0x56}},
        {"true", {255, 0, 0x56}},     {"-1", {255, 0, 0x56}},
    };
    for (const Case& c : cases) {
        host = FakeScriptHost();
        host.values = {{"COLOR_MODE", c.colorMode}};
        Generate();
        const std::vector<int> values = Values();
        EXPECT_EQ(c.bottomRow, std::vector<int>(values.begin(), values.begin() + 3)) << c.colorMode;
    }
}

TEST_F(GeneratorTest, WritesTheLinesInTheirOrder) {
    host.values = {{"StartNC", ""}, {"EndNC", "M30"}, {"LASER_CUT", ""}};
    host.onRun = [](const RunCall& call) -> std::string {
        if (call.procedure == "RAPID_MOVE") return "";
        if (call.procedure == "FEED_MOVE") return "F" + std::to_string(static_cast<int>(call.X()));
        return call.Value() == 11 ? "G00 X1\r\nM03" : (call.Value() % 2 ? "" : "P");
    };
    job.contourCut = true;
    ASSERT_EQ(GenerationOutcome::Written, Generate().outcome);
    // Values in scan order: 20 21 22 12 11 10 0 1 2; odd ones give nothing.
    EXPECT_EQ(
        "\r\n"  // an empty StartNC is an empty line
        "P\r\nP\r\nP\r\nG00 X1\r\nM03\r\nP\r\nP\r\nP\r\n"
        "\r\n"                      // the empty RAPID_MOVE result is skipped,
                                    // the empty LASER_CUT line is not
        "F0\r\nF3\r\nF3\r\nF0\r\n"  // one pass around the 3 x 3 frame
        "M30\r\n",
        ReadFile(output));
}

TEST_F(GeneratorTest, TheContourCutGoesAroundTheFrameOncePerPass) {
    host.values = {{"LASER_CUT", "M03"}};
    job.contourCut = true;
    job.passes = "2";
    job.feedRate = "450";
    Generate();
    const std::vector<RunCall> rapid = host.RunsOf("RAPID_MOVE");
    ASSERT_EQ(1u, rapid.size());
    EXPECT_EQ((std::vector<ScriptArg>{std::int32_t{0}, std::int32_t{0}, std::int32_t{0}}),
              rapid[0].args);
    const std::vector<RunCall> feed = host.RunsOf("FEED_MOVE");
    ASSERT_EQ(8u, feed.size());
    const std::vector<std::vector<ScriptArg>> pass = {
        {std::int32_t{0}, 3.0, std::int32_t{450}},
        {3.0, 3.0, std::int32_t{450}},
        {3.0, std::int32_t{0}, std::int32_t{450}},
        {std::int32_t{0}, std::int32_t{0}, std::int32_t{450}},
    };
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(pass[i % 4], feed[i].args) << i;
    const std::vector<std::string> tail = LogFrom("Run RAPID_MOVE");
    ASSERT_EQ(10u, tail.size()) << "the cut follows the scan and comes before the end";
    EXPECT_EQ("Eval EndNC", tail.back());

    host = FakeScriptHost();
    job.zeroPoint = ZeroPoint::Centre;
    job.passes = "1";
    Generate();
    EXPECT_EQ((std::vector<ScriptArg>{-1.5, -1.5, std::int32_t{450}}),
              host.RunsOf("RAPID_MOVE")[0].args);
    EXPECT_EQ((std::vector<ScriptArg>{-1.5, 1.5, std::int32_t{450}}),
              host.RunsOf("FEED_MOVE")[0].args);
}

TEST_F(GeneratorTest, NoPassesLeaveTheRapidMoveAndTheCutLine) {
    host.values = {{"LASER_CUT", "M03"}, {"EndNC", "end"}};
    host.onRun = [](const RunCall& call) {
        return call.procedure == "RAPID_MOVE" ? "G00 X0 Y0" : "";
    };
    job.contourCut = true;
    for (const char* passes : {"0", "-3"}) {
        job.passes = passes;
        ASSERT_EQ(GenerationOutcome::Written, Generate().outcome) << passes;
        EXPECT_EQ("\r\nG00 X0 Y0\r\nM03\r\nend\r\n", ReadFile(output)) << passes;
    }
}

TEST_F(GeneratorTest, CountsThePointsAndTakesTheTimeFromTheClock) {
    // Three dark dots on white; the script skips white dots.
    picture = TBitmap(3, 3, TPixelFormat::pf32bit);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) SetColor(picture, c, r, c == r ? clBlack : clWhite);
    host.onRun = [](const RunCall& call) { return call.Value() == 255 ? "" : "dot"; };
    observer.onFinished = [this] { clock.Advance(75000); };
    output = folder / "picture.nc.nc";
    observer.answer = output;

    const GenerationResult result = Generate();
    EXPECT_EQ(3, result.pointCount);
    EXPECT_EQ(1, result.summary.points) << "dots written - h + 1";
    EXPECT_EQ(75000, result.summary.elapsedMs);
    EXPECT_EQ("picture.nc.nc", result.summary.fileName);
    EXPECT_EQ(3, result.summary.width);
    EXPECT_EQ(3, result.summary.height);
    EXPECT_EQ(output, result.outputFile);
    EXPECT_EQ(std::vector<int>{2}, observer.progress) << "after every second row";
    EXPECT_EQ(std::vector<int>{2}, observer.started) << "the bar runs to h - 1";
    EXPECT_EQ(1, observer.finished);
}

TEST_F(GeneratorTest, CommitsTheWorkPictureBeforeReadingIt) {
    TBitmap work = NumberedPicture(2, 2);
    TBitmap source(5, 5, TPixelFormat::pf32bit);
    GenerateGcode(job, script, {work, source, pixels}, host, observer, clock);
    EXPECT_EQ(2, source.Width());
    EXPECT_EQ(std::vector<int>({10, 11, 1, 0}), Values());
    EXPECT_EQ(&source, pixels.Bitmap) << "the accessor stays attached to the source";
}

TEST_F(GeneratorTest, APictureLessThanTwoRowsHighStopsBeforeTheSaveDialog) {
    picture = NumberedPicture(5, 1);
    try {
        Generate();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ("Scan line index out of range", e.what());
    }
    EXPECT_TRUE(observer.asked.empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(GeneratorTest, AMissingScriptStopsBeforeTheCommit) {
    script = folder / "none.ppc";
    TBitmap work = NumberedPicture(2, 2);
    TBitmap source(5, 5, TPixelFormat::pf32bit);
    try {
        GenerateGcode(job, script, {work, source, pixels}, host, observer, clock);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ("File not found: \"" + script.string() + "\"", e.what());
    }
    EXPECT_EQ(5, source.Width());
    EXPECT_TRUE(host.log.empty());
}

TEST_F(GeneratorTest, BadNumbersStopBeforeTheSaveDialog) {
    struct Case {
        const char* dot;
        const char* burn;
        const char* message;
    };
    const Case cases[] = {
        {"0,2", "1", "'0,2' is not a valid floating point value"},
        {"0.2", "1.5", "'1.5' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        job.dotSize = c.dot;
        job.burnTime = c.burn;
        try {
            Generate();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(c.message, e.what());
        }
        EXPECT_TRUE(observer.asked.empty());
    }
}

TEST_F(GeneratorTest, DecliningTheSaveDialogWritesNothing) {
    observer.answer.reset();
    EXPECT_EQ(GenerationOutcome::NotSaved, Generate().outcome);
    EXPECT_EQ("Eval NIHROM_MODE", host.log.back());
    EXPECT_TRUE(observer.started.empty());
    EXPECT_EQ(std::vector<std::string>{"test.ppc"}, folder.Names());
}

TEST_F(GeneratorTest, AScriptErrorHalfWayLeavesNoFile) {
    WriteFile(output, "the previous program\r\n");
    host.onRun = [this](const RunCall&) -> std::string {
        if (host.runs.size() == 5) throw std::runtime_error("Type mismatch: 'CStr' (line 7)");
        return "G01 X1";
    };
    try {
        Generate();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Type mismatch: 'CStr' (line 7)", e.what());
    }
    EXPECT_EQ(1, observer.finished) << "the progress window closes";
    EXPECT_EQ("the previous program\r\n", ReadFile(output));
    EXPECT_EQ((std::vector<std::string>{"job.nc", "test.ppc"}), folder.Names())
        << "no partial file";
}

TEST_F(GeneratorTest, CancellingFromTheProgressStopsAtThatRow) {
    picture = NumberedPicture(3, 6);
    observer.cancelAtRows = 2;
    host.values = {{"EndNC", "end"}};
    EXPECT_EQ(GenerationOutcome::Cancelled, Generate().outcome);
    EXPECT_EQ(6u, host.RunsOf("GetPixel").size()) << "two rows of three pixels";
    EXPECT_EQ("Run GetPixel", host.log.back()) << "EndNC is not evaluated";
    EXPECT_EQ(1, observer.finished);
    EXPECT_EQ(std::vector<std::string>{"test.ppc"}, folder.Names());
}

TEST_F(GeneratorTest, AnInterruptedScriptCancelsMidRow) {
    // The engine's interrupt reaches the generator as GenerationCancelled out of Run.
    host.onRun = [this](const RunCall&) -> std::string {
        if (host.runs.size() == 4) throw GenerationCancelled();
        return "dot";
    };
    EXPECT_EQ(GenerationOutcome::Cancelled, Generate().outcome);
    EXPECT_EQ(4u, host.runs.size());
    EXPECT_EQ(std::vector<std::string>{"test.ppc"}, folder.Names());
}

TEST_F(GeneratorTest, KeepAliveComesEveryTenMillisecondsNotEveryPixel) {
    // The clock moves 1 ms at each look, and the generator looks every 16 pixels: 1600
    // pixels give 100 looks, of which every tenth is due for a KeepAlive.
    TickingClock ticking;
    picture = NumberedPicture(40, 40);
    GenerateGcode(job, script, {picture, picture, pixels}, host, observer, ticking);
    EXPECT_GE(observer.keepAlives, 8);
    EXPECT_LE(observer.keepAlives, 10);

    std::filesystem::remove(output);
    host = FakeScriptHost();
    observer.cancelOnKeepAlive = true;
    EXPECT_EQ(
        GenerationOutcome::Cancelled,
        GenerateGcode(job, script, {picture, picture, pixels}, host, observer, ticking).outcome);
    EXPECT_LT(host.runs.size(), 200u);
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace pyrolux

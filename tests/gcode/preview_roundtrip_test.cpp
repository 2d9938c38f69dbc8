// A dotted picture through the generator and a post-processor, then read back through
// the machine model: every black dot burnt, every white one not, for every shipped
// post-processor and every zero point. And the machine's figures that post-processors
// declare.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gcode/generator.h"
#include "gcode/machine_figures.h"
#include "gcode/machine_model.h"
#include "gcode/postprocessor_commands.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// The build has to define this macro as the path of the folder with the shipped scripts.
const std::filesystem::path kShippedFolder = PYROLUX_SHIPPED_POSTPROCESSORS;

// Answers the generator's question for an output file with the path given at construction,
// whatever the settings say, so a job runs without a user.
class AcceptingObserver final : public GenerationObserver {
public:
    explicit AcceptingObserver(std::filesystem::path output) : output_(std::move(output)) {}
    std::optional<std::filesystem::path> ChooseOutputFile(const PostprocessorSettings&) override {
        return output_;
    }

private:
    std::filesystem::path output_;
};

// Width and height differ, so that mixing up columns and rows shows in the comparison.
constexpr int kW = 13;
constexpr int kH = 9;

// Black dots in an uneven pattern, with runs, gaps, lone dots and a white row, and a
// black dot on each edge, so that the burnt extent is the picture's frame.
bool Black(int c, int r) {
    if (r == 4) return c == 0;  // a row of white but for its first dot
    // Decided before the general rule, so the last column has a single black dot, in row 2, and
    // the otherwise black row 0 ends in white.
    if (c == kW - 1) return r == 2;
    // For column 1, row 1 the sum is 7 + 3 + 1 = 11, remainder 1, so black; for column 3, row 1 it
    // is 21 + 3 + 3 = 27, remainder 2, so white. Row 0 and the first four dots of the last row are
    // black whatever the sum.
    return (c * 7 + r * 3 + c * r) % 5 < 2 || r == 0 || (r == kH - 1 && c < 4);
}

TBitmap DottedPicture() {
    TBitmap picture(kW, kH, TPixelFormat::pf32bit);
    for (int r = 0; r < kH; ++r) {
        std::uint8_t* p = picture.ScanLine(r);
        // A dot takes four bytes, hence the step of 4. The three colour bytes get the same value,
        // and the fourth is not written here.
        for (int c = 0; c < kW; ++c, p += 4) p[0] = p[1] = p[2] = Black(c, r) ? 0 : 255;
    }
    return picture;
}

std::vector<std::string> ShippedNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kShippedFolder))
        if (entry.path().extension() == ".ppc") names.push_back(entry.path().stem().string());
    // A directory is listed in no particular order; sorting keeps the order of the tests the same
    // from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The parameter is a script's file name without its extension.
class RoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTrip, EveryBlackDotIsBurntAndNoOther) {
    TempFolder folder;
    const auto script = folder / (GetParam() + ".ppc");
    // Loading may rewrite a .ppc file, so the test works on a copy and the shipped one stays as it
    // is.
    std::filesystem::copy_file(kShippedFolder / script.filename(), script);
    vbs::ScriptControl control;
    ScriptControlHost host(control);

    int black = 0;
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c) black += Black(c, r);

    // The same host and script copy serve all five zero points, so state left over from one job
    // would show up in the next.
    for (const ZeroPoint zero : {ZeroPoint::BottomLeft, ZeroPoint::Centre, ZeroPoint::TopLeft,
                                 ZeroPoint::BottomRight, ZeroPoint::TopRight}) {
        SCOPED_TRACE("zero point " + std::to_string(static_cast<int>(zero)));
        GcodeJob job;
        job.zeroPoint = zero;
        job.dotSize = "0.1";
        job.burnTime = "50";
        TBitmap picture = DottedPicture();
        TQuickPixels pixels;
        const auto output = folder / "job.out";
        AcceptingObserver observer(output);
        TSteadyClock clock;
        ASSERT_EQ(
            GenerationOutcome::Written,
            GenerateGcode(job, script, {picture, picture, pixels}, host, observer, clock).outcome);

        PreviewOptions options;
        // Takes no script path: it asks the host that has just run the generation, so it must come
        // after GenerateGcode.
        options.figures = MachineFiguresFromScript(host);
        // Must equal the job's dotSize, there given as the text "0.1", or the points would fall on
        // a different grid from the picture's.
        options.dotSize = 0.1;
        const auto preview = PreviewGcodeFile(output, options);
        ASSERT_TRUE(preview.has_value());
        EXPECT_EQ(black, preview->report.burntPoints);
        EXPECT_GT(preview->report.seconds, 0);
        const BurnPicture& burnt = preview->picture;
        // The sizes are asserted, not just expected, because the loops below index the grey values
        // with kW and kH and could run past the end of a smaller picture.
        ASSERT_EQ(kW, burnt.width);
        ASSERT_EQ(kH, burnt.height);
        // Both pictures are drawn as text, one line per row, so that a failure prints where the
        // dots differ.
        std::string expected, got;
        for (int r = 0; r < kH; ++r) {
            for (int c = 0; c < kW; ++c) {
                expected += Black(c, r) ? '#' : '.';
                // Anything darker than pure white counts as burnt; the exact shade is not
                // compared.
                got += burnt.grey[static_cast<std::size_t>(r * kW + c)] < 255 ? '#' : '.';
            }
            expected += '\n';
            got += '\n';
        }
        EXPECT_EQ(expected, got);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, RoundTrip, ::testing::ValuesIn(ShippedNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // GoogleTest allows only letters, digits and underscores here, so
                             // "Mach3 CNC" becomes "Mach3_CNC". Names must also be unique, so two
                             // scripts may not differ in replaced characters alone.
                             std::string name = param.param;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     // The cast is needed because isalnum is undefined for
                                     // negative values, which a plain char can have for bytes
                                     // above 127.
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

// ---- the machine's figures ------------------------------------------------------------

MachineFigures FiguresOf(const std::string& declarations) {
    // Folder, script engine and host are new for each call, so a declaration from one case can't
    // carry over into the next.
    TempFolder folder;
    const auto script = folder / "Test.ppc";
    WriteFile(script, "FILE_EXTENSION = \"nc\"\r\n" + declarations);
    vbs::ScriptControl control;
    ScriptControlHost host(control);
    return LoadMachineFigures(host, script);
}

TEST(MachineFigures, ComeFromThePostprocessor) {
    const MachineFigures declared =
        FiguresOf("MACHINE_RAPID = 1200\r\nMACHINE_ACCEL = 50.5\r\nDWELL_UNITS = \"ms\"\r\n");
    EXPECT_EQ(1200, declared.rapidRate);
    // 50.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(50.5, declared.acceleration);
    EXPECT_EQ(DwellUnits::Milliseconds, declared.dwellUnits);

    const MachineFigures none = FiguresOf("");
    EXPECT_EQ(kDefaultRapidRate, none.rapidRate);
    EXPECT_EQ(kDefaultAcceleration, none.acceleration);
    EXPECT_EQ(DwellUnits::Seconds, none.dwellUnits);

    EXPECT_EQ(DwellUnits::Seconds, FiguresOf("DWELL_UNITS = \"s\"\r\n").dwellUnits);
    EXPECT_EQ(6000, FiguresOf("MACHINE_RAPID = \"6000\"\r\n").rapidRate) << "a text is fine too";
}

TEST(MachineFigures, RefuseWhatMakesNoSense) {
    // Each message quotes the refused value, so zero, a negative number and a word are told apart
    // in the text.
    const std::pair<const char*, const char*> cases[] = {
        {"MACHINE_RAPID = 0", "MACHINE_RAPID must be a number above 0 (mm/min), not \"0\""},
        {"MACHINE_RAPID = \"fast\"",
         "MACHINE_RAPID must be a number above 0 (mm/min), not \"fast\""},
        {"MACHINE_ACCEL = -5", "MACHINE_ACCEL must be a number above 0 (mm/s²), not \"-5\""},
        {"DWELL_UNITS = \"sec\"", "DWELL_UNITS must be \"s\" or \"ms\", not \"sec\""},
    };
    for (const auto& [declaration, message] : cases) {
        try {
            FiguresOf(std::string(declaration) + "\r\n");
            ADD_FAILURE() << "accepted " << declaration;
        } catch (const Error& e) {
            // Making one side a std::string compares the contents; two char pointers would be
            // compared by address.
            EXPECT_EQ(message, std::string(e.what()));
        }
    }
}

// A dwell of the post-processor's unit: the same program is 1000 times longer in
// seconds than in milliseconds.
TEST(MachineFigures, TheDwellUnitCountsInTheRunningTime) {
    TempFolder folder;
    // The program has no motion, so the dwell alone makes up the time: P2 is 2 / 1000 = 0.002 s in
    // milliseconds and 2 s in seconds.
    WriteFile(folder / "dwell.nc", "G21\r\nM3\r\nG4 P2\r\nM5\r\n");
    PreviewOptions options;
    options.figures.dwellUnits = DwellUnits::Milliseconds;
    EXPECT_DOUBLE_EQ(0.002, PreviewGcodeFile(folder / "dwell.nc", options)->report.seconds);
    options.figures.dwellUnits = DwellUnits::Seconds;
    EXPECT_DOUBLE_EQ(2, PreviewGcodeFile(folder / "dwell.nc", options)->report.seconds);
}

}  // namespace
}  // namespace pyrolux

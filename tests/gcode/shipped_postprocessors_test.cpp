// The post-processors we ship, run through the real script engine: every program they
// write is valid G-code that stays on the picture's frame and, run on a model of its
// machine, burns exactly the picture's dots, each in the middle of its cell with the
// dose of its darkness, with the tool off on every rapid and at the end; for every
// zero point. The GRBL programs pass GRBL 1.1's rules, and each program of the dotted
// picture is kept byte for byte as a golden file.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gcode/postprocessor_file.h"
#include "grbl_check.h"
#include "shipped_postprocessors.h"

namespace pyrolux {
namespace {

using namespace testing;

const std::filesystem::path kGoldenFolder = PYROLUX_GOLDEN_GCODE;

TEST(ShippedPostprocessors, EveryShippedFileIsChecked) {
    std::set<std::string> files, checked;
    for (const auto& entry : std::filesystem::directory_iterator(kShippedFolder))
        files.insert(entry.path().filename().string());
    for (const Shipped& s : kShipped) checked.insert(std::string(s.name) + ".ppc");
    EXPECT_EQ(checked, files);
}

TEST(ShippedPostprocessors, AreStoredWithCrLfLineEnds) {
    for (const Shipped& s : kShipped) {
        const std::string text = ReadFile(kShippedFolder / (std::string(s.name) + ".ppc"));
        EXPECT_TRUE(SplitCrLfLines(text).has_value()) << s.name;
        EXPECT_EQ(NormalisePostprocessorText(text), text) << s.name << " is already in normal form";
    }
}

class ShippedPostprocessorTest : public ::testing::TestWithParam<Shipped> {
protected:
    // Runs the program on the machine model and checks every cell of the picture.
    void ExpectBurnsThePicture(const std::string& program, const TBitmap& picture, ZeroPoint zero,
                               double d) {
        const Shipped& shipped = GetParam();
        const auto lines = SplitCrLfLines(program);
        ASSERT_TRUE(lines.has_value()) << "every line ends in CR LF";
        const int w = picture.Width(), h = picture.Height();
        const CellGrid grid = Cells(shipped, zero, w, h, d);
        BurnSimulator machine(shipped.tool, grid,
                              shipped.tool == Tool::SmoothieLaser ? 1.0 : 255.0);
        machine.Run(*lines);
        const BurnRecord& burnt = machine.Record();
        EXPECT_TRUE(burnt.faults.empty()) << ::testing::PrintToString(burnt.faults);

        // A black dot's dose: Burn_time milliseconds at full power, or for the feed-driven
        // lasers the time one dot takes at the feed rate.
        const double black = shipped.feedDriven ? 60000.0 * d / 300 : 255.0;
        int wrong = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const double darkness = Darkness(shipped, picture, c, r);
                const std::size_t cell = static_cast<std::size_t>(r * w + c);
                const bool dark =
                    shipped.tool == Tool::SmoothieLaser ? darkness >= 0.00005 : darkness > 0;
                const int expected = dark ? 1 : 0;
                if (burnt.burns[cell] != expected) {
                    ADD_FAILURE() << "dot " << c << "," << r << " burnt " << burnt.burns[cell]
                                  << " times";
                    ++wrong;
                } else if (dark && std::abs(burnt.dose[cell] - darkness * black) > 0.01 * black) {
                    ADD_FAILURE() << "dot " << c << "," << r << " got " << burnt.dose[cell]
                                  << " for " << darkness * black;
                    ++wrong;
                }
                if (wrong > 5) return;
            }
    }

    // Every X and Y stays on the picture's frame; only the nichrome lead-in lies one dot
    // beyond it, by design. The contour cut reaches the frame's four corners.
    void ExpectInsideTheFrame(const std::string& program, const CellGrid& grid, bool contour) {
        const Shipped& shipped = GetParam();
        const double margin = shipped.nichrome ? grid.d + 1e-9 : 1e-9;
        std::set<std::pair<long, long>> feedTargets;
        const auto key = [](double x, double y) {
            return std::make_pair(std::lround(x * 1e3), std::lround(y * 1e3));
        };
        const auto lines = SplitCrLfLines(program);
        ASSERT_TRUE(lines.has_value());
        for (const std::string& line : *lines) {
            const auto words = ParseGcodeLine(line, "GMXYZFSPEQ");
            ASSERT_TRUE(words.has_value()) << line;
            std::optional<double> x, y;
            bool feed = false;
            for (const auto& word : *words) {
                if (word.letter == 'X') {
                    x = word.value;
                    EXPECT_GE(word.value, grid.left - margin) << line;
                    EXPECT_LE(word.value, grid.Right() + margin) << line;
                }
                if (word.letter == 'Y') {
                    y = word.value;
                    EXPECT_GE(word.value, grid.Bottom() - margin) << line;
                    EXPECT_LE(word.value, grid.top + margin) << line;
                }
                if (word.letter == 'G' && word.value == 1) feed = true;
            }
            if (feed && x && y) feedTargets.insert(key(*x, *y));
        }
        if (!contour || !shipped.contour) return;
        for (const auto& corner : {key(grid.left, grid.Bottom()), key(grid.left, grid.top),
                                   key(grid.Right(), grid.top), key(grid.Right(), grid.Bottom())})
            EXPECT_TRUE(feedTargets.count(corner))
                << "the contour cut reaches " << corner.first << "," << corner.second << " um";
    }

    void ExpectGrblAccepts(const std::string& program) {
        if (!GetParam().grbl) return;
        const auto faults = Grbl11Faults(*SplitCrLfLines(program));
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    }
};

TEST_P(ShippedPostprocessorTest, BurnsTheDottedPictureForEveryZeroPoint) {
    const Shipped& shipped = GetParam();
    ShippedRun run(shipped);
    const TBitmap picture = DottedPicture();
    for (const auto& [zero, zeroName] : kZeroPoints) {
        SCOPED_TRACE(zeroName);
        GenerationResult result;
        const std::string program = run.Generate(TrialJob(zero), picture, &result);
        ASSERT_FALSE(program.empty());
        EXPECT_EQ(shipped.extension, result.settings.fileExtension);
        EXPECT_EQ(shipped.sixteenBit, result.settings.SixteenBit());
        EXPECT_EQ(shipped.nichrome, result.settings.Nichrome());
        ExpectBurnsThePicture(program, picture, zero, 0.2);
        ExpectInsideTheFrame(program, Cells(shipped, zero, 12, 8, 0.2), true);
        ExpectGrblAccepts(program);
    }
}

TEST_P(ShippedPostprocessorTest, BurnsRandomDotsForEveryDotSizeAndContour) {
    const Shipped& shipped = GetParam();
    ShippedRun run(shipped);
    unsigned seed = 1;
    for (const char* dotSize : {"0.1", "0.25", "0.5"})
        for (const char* passes : {"0", "1"})
            for (const auto& [zero, zeroName] : kZeroPoints) {
                SCOPED_TRACE(std::string(zeroName) + ", dots of " + dotSize + ", passes " + passes);
                const TBitmap picture = RandomPicture(seed++, 23, 17);
                const std::string program = run.Generate(TrialJob(zero, dotSize, passes), picture);
                ASSERT_FALSE(program.empty());
                const double d = std::stod(dotSize);
                ExpectBurnsThePicture(program, picture, zero, d);
                ExpectInsideTheFrame(program, Cells(shipped, zero, 23, 17, d),
                                     std::string(passes) != "0");
                ExpectGrblAccepts(program);
                if (HasFatalFailure() || HasFailure()) return;
            }
}

TEST_P(ShippedPostprocessorTest, DeclaresItsMachineFigures) {
    const Shipped& shipped = GetParam();
    vbs::ScriptControl control;
    for (const std::string& statement : ParameterStatements(TrialJob(ZeroPoint::BottomLeft), 12, 8))
        control.AddCode(statement);
    control.AddCode(ReadFile(kShippedFolder / (std::string(shipped.name) + ".ppc")));
    EXPECT_GT(std::stod(control.Eval("MACHINE_RAPID")), 0) << "G0 rate, mm/min";
    EXPECT_GT(std::stod(control.Eval("MACHINE_ACCEL")), 0) << "acceleration, mm/s^2";
    const std::string units = control.Eval("DWELL_UNITS");
    EXPECT_TRUE(units == "s" || units == "ms") << units;
    // The header comment explains each figure.
    const auto lines =
        SplitCrLfLines(ReadFile(kShippedFolder / (std::string(shipped.name) + ".ppc")));
    ASSERT_TRUE(lines.has_value());
    for (const char* name : {"MACHINE_RAPID", "MACHINE_ACCEL", "DWELL_UNITS"})
        EXPECT_TRUE(std::any_of(lines->begin(), lines->end(), [&](const std::string& line) {
            return line.rfind("'", 0) == 0 && line.find(name) != std::string::npos;
        })) << name;
}

// With an overscan the head runs on at power 0 beyond each row's first and last dark
// dot, and still burns exactly the picture.
TEST_P(ShippedPostprocessorTest, OverscanRunsBeyondTheRowsWithTheLaserOff) {
    const Shipped& shipped = GetParam();
    ShippedRun run(shipped);
    std::string text = ReadFile(run.Script());
    const std::string none = "Const OVERSCAN = 0\r\n";
    ASSERT_EQ(shipped.overscan, text.find(none) != std::string::npos) << "OVERSCAN, 0 as shipped";
    if (!shipped.overscan) return;
    text.replace(text.find(none), none.size(), "Const OVERSCAN = 0.6\r\n");
    WriteFile(run.Script(), text);
    const TBitmap picture = DottedPicture();
    for (const auto& [zero, zeroName] : kZeroPoints) {
        SCOPED_TRACE(zeroName);
        const std::string program = run.Generate(TrialJob(zero), picture);
        ExpectBurnsThePicture(program, picture, zero, 0.2);
        ExpectGrblAccepts(program);
        // The picture has dark dots in its first and last columns.
        const CellGrid grid = Cells(shipped, zero, 12, 8, 0.2);
        double lowest = 1e9, highest = -1e9;
        const auto lines = SplitCrLfLines(program);
        ASSERT_TRUE(lines.has_value());
        for (const std::string& line : *lines) {
            const auto words = ParseGcodeLine(line, "GMXYZFSPEQ");
            ASSERT_TRUE(words.has_value()) << line;
            for (const auto& word : *words)
                if (word.letter == 'X') {
                    lowest = std::min(lowest, word.value);
                    highest = std::max(highest, word.value);
                }
        }
        EXPECT_NEAR(grid.left - 0.6, lowest, 1e-9);
        EXPECT_NEAR(grid.Right() + 0.6, highest, 1e-9);
    }
}

// Every grey from black to white at the window's own job (1 ms a dot, feed 300, dots
// of 0.2 mm): each number is written out in full, never with an exponent, which no
// controller reads as a number ("P4E-06" is P4 and an unknown word).
TEST_P(ShippedPostprocessorTest, WritesEveryGreyWithPlainNumbersAtTheDefaultJob) {
    ShippedRun run(GetParam());
    TBitmap picture(256, 2, TPixelFormat::pf32bit);  // a job needs two rows at least
    for (int c = 0; c < 256; ++c) {
        const auto grey = static_cast<std::uint8_t>(c);
        SetPixel(picture, c, 0, RGBColor(grey, grey, grey));
        SetPixel(picture, c, 1, clWhite);
    }
    GcodeJob job;  // the defaults of the window's fields
    const std::string program = run.Generate(job, picture);
    ASSERT_FALSE(program.empty());
    const auto lines = SplitCrLfLines(program);
    ASSERT_TRUE(lines.has_value());
    for (const std::string& line : *lines) {
        const std::string code = line.substr(0, line.find('('));  // comments may say anything
        for (std::size_t i = 1; i + 1 < code.size(); ++i)
            ASSERT_FALSE(code[i] == 'E' && std::isdigit(static_cast<unsigned char>(code[i - 1])) &&
                         (code[i + 1] == '-' || code[i + 1] == '+' ||
                          std::isdigit(static_cast<unsigned char>(code[i + 1]))))
                << "a number with an exponent: " << line;
    }
}

// The program of the dotted picture for each zero point, byte for byte. With
// PYROLUX_UPDATE_GOLDEN=1 in the environment the test writes the files instead.
TEST_P(ShippedPostprocessorTest, WritesTheGoldenPrograms) {
    const Shipped& shipped = GetParam();
    const bool update = std::getenv("PYROLUX_UPDATE_GOLDEN") != nullptr &&
                        std::string(std::getenv("PYROLUX_UPDATE_GOLDEN")) == "1";
    ShippedRun run(shipped);
    for (const auto& [zero, zeroName] : kZeroPoints) {
        if (shipped.nichrome && zero != ZeroPoint::BottomLeft) continue;  // one scan for all
        SCOPED_TRACE(zeroName);
        const std::string program = run.Generate(TrialJob(zero), DottedPicture());
        const auto golden =
            kGoldenFolder / (std::string(shipped.name) + "." + zeroName + "." + shipped.extension);
        if (update) {
            WriteFile(golden, program);
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(golden))
            << golden << " is missing; see its folder's README";
        const auto want = SplitCrLfLines(ReadFile(golden));
        const auto got = SplitCrLfLines(program);
        ASSERT_TRUE(want && got);
        for (std::size_t i = 0; i < std::min(want->size(), got->size()); ++i)
            ASSERT_EQ((*want)[i], (*got)[i]) << "line " << i + 1 << " of " << golden.filename();
        EXPECT_EQ(want->size(), got->size()) << golden.filename();
        EXPECT_EQ(ReadFile(golden), program) << golden.filename();
    }
}

INSTANTIATE_TEST_SUITE_P(All, ShippedPostprocessorTest, ::testing::ValuesIn(kShipped),
                         [](const ::testing::TestParamInfo<Shipped>& param) {
                             std::string name = param.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) {
                                     return !std::isalnum(static_cast<unsigned char>(c));
                                 },
                                 '_');
                             return name;
                         });

// The old Mach3 frame preview switched the tool on (M03 S1) before tracing the frame.
TEST(ShippedPostprocessors, Mach3FramePreviewRunsWithTheToolOff) {
    for (const char* name : {"Mach3 CNC", "Mach3 CNC dot by dot"}) {
        SCOPED_TRACE(name);
        const Shipped* shipped = nullptr;
        for (const Shipped& s : kShipped)
            if (std::string(s.name) == name) shipped = &s;
        ASSERT_NE(nullptr, shipped);
        ShippedRun run(*shipped);
        std::string text = ReadFile(run.Script());
        const std::string off = "Const SHOW_FRAME = False";
        ASSERT_NE(std::string::npos, text.find(off));
        text.replace(text.find(off), off.size(), "Const SHOW_FRAME = True");
        WriteFile(run.Script(), text);
        for (const auto& [zero, zeroName] : kZeroPoints) {
            SCOPED_TRACE(zeroName);
            const TBitmap picture = DottedPicture();
            const std::string program = run.Generate(TrialJob(zero), picture);
            EXPECT_EQ(std::string::npos, program.find("S1")) << program;
            const auto lines = *SplitCrLfLines(program);
            // The frame's four corners come before the first dot, all as rapids.
            const CellGrid grid = Cells(*shipped, zero, 12, 8, 0.2);
            std::ostringstream corner;
            corner << "G00 X" << (zero == ZeroPoint::Centre ? grid.left : 0) << " Y"
                   << (zero == ZeroPoint::Centre ? grid.Bottom() : 0);
            ASSERT_GE(lines.size(), 8u);
            EXPECT_EQ("M05", lines[2]);
            EXPECT_EQ(corner.str(), lines[6]);
            BurnSimulator machine(Tool::Spindle, grid, 255);
            machine.Run(lines);
            EXPECT_TRUE(machine.Record().faults.empty())
                << ::testing::PrintToString(machine.Record().faults);
        }
    }
}

}  // namespace
}  // namespace pyrolux

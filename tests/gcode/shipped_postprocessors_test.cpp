// The post-processors we ship, run through the real script engine over a small
// picture: every line they write must be valid G-code whose X and Y stay on the
// picture's frame, for every zero point.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gcode/generator.h"
#include "gcode/postprocessor_file.h"
#include "gcode/postprocessor_commands.h"
#include "gcode_checks.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::ParseGcodeLine;
using testing::ReadFile;
using testing::SplitCrLfLines;
using testing::TempFolder;

const std::filesystem::path kShippedFolder = PYROLUX_SHIPPED_POSTPROCESSORS;

struct Shipped {
    const char* name;
    const char* extension;
    bool sixteenBit;
    bool nichrome;
    bool contour;         // the script cuts the contour with feed moves
    const char* sample;   // text that the bottom-left (or nichrome) program must hold
};

const Shipped kShipped[] = {
    {"GRBL Laser", "nc", false, false, true, "G1 X0.2 S255 F300"},
    {"Mach3 CNC", "tap", false, false, true, "G04 P1"},
    {"LinuxCNC", "ngc", false, false, true, "G4 P0.001"},
    {"Nichrome Burner", "nc", false, true, false, "G0 X1.4 Y0"},
    {"Smoothie Laser 16-bit", "gcode", true, false, true, "S0.9961"},
};

// 6 x 4 dots: a white top row, below it rows of black, three greys, white and pure
// green (blue 0 but green 255, which only a 16-bit script sees as nearly white).
TBitmap SamplePicture() {
    TBitmap picture(6, 4, TPixelFormat::pf32bit);
    const TColor row[] = {clBlack, RGBColor(64, 64, 64), RGBColor(128, 128, 128),
                          RGBColor(192, 192, 192), clWhite, RGBColor(0, 255, 0)};
    for (int r = 0; r < 4; ++r) {
        std::uint8_t* p = picture.ScanLine(r);
        for (int c = 0; c < 6; ++c, p += 4) {
            const TColor color = r == 0 ? clWhite : row[c];
            p[0] = BlueOf(color);
            p[1] = GreenOf(color);
            p[2] = RedOf(color);
        }
    }
    return picture;
}
constexpr int kDarkDots = 15;

struct Frame {
    double left, right, bottom, top;
};

Frame PictureFrame(ZeroPoint zero, double W, double H) {
    switch (zero) {
        case ZeroPoint::Centre: return {-W / 2, W / 2, -H / 2, H / 2};
        case ZeroPoint::BottomLeft: return {0, W, 0, H};
        case ZeroPoint::TopLeft: return {0, W, -H, 0};
        case ZeroPoint::BottomRight: return {-W, 0, 0, H};
        case ZeroPoint::TopRight: return {-W, 0, -H, 0};
    }
    return {};
}

// A point to a micrometre, so that a printed coordinate meets the computed one.
std::pair<double, double> Rounded(double x, double y) {
    return {std::round(x * 1e3) / 1e3 + 0.0, std::round(y * 1e3) / 1e3 + 0.0};
}

class AcceptingObserver final : public GenerationObserver {
public:
    explicit AcceptingObserver(std::filesystem::path output) : output_(std::move(output)) {}
    std::optional<std::filesystem::path> ChooseOutputFile(const PostprocessorSettings&) override {
        return output_;
    }

private:
    std::filesystem::path output_;
};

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

class ShippedPostprocessorTest : public ::testing::TestWithParam<Shipped> {};

TEST_P(ShippedPostprocessorTest, WritesValidGcodeInsideThePicturesFrame) {
    const Shipped& shipped = GetParam();
    TempFolder folder;
    const auto script = folder / (std::string(shipped.name) + ".ppc");
    std::filesystem::copy_file(kShippedFolder / script.filename(), script);

    vbs::ScriptControl control;
    ScriptControlHost host(control);
    EXPECT_FALSE(ChoosePostprocessor(host, script).empty()) << "a description to show";

    const std::vector<ZeroPoint> zeros =
        shipped.nichrome ? std::vector<ZeroPoint>{ZeroPoint::BottomLeft}
                         : std::vector<ZeroPoint>{ZeroPoint::BottomLeft, ZeroPoint::Centre,
                                                  ZeroPoint::TopLeft, ZeroPoint::BottomRight,
                                                  ZeroPoint::TopRight};
    for (const ZeroPoint zero : zeros) {
        SCOPED_TRACE(static_cast<int>(zero));
        GcodeJob job;
        job.zeroPoint = zero;
        job.contourCut = true;
        job.passes = "2";
        TBitmap picture = SamplePicture();
        TQuickPixels pixels;
        const auto output = folder / "job.out";
        AcceptingObserver observer(output);
        TSteadyClock clock;
        const GenerationResult result =
            GenerateGcode(job, script, {picture, picture, pixels}, host, observer, clock);
        ASSERT_EQ(GenerationOutcome::Written, result.outcome);
        EXPECT_EQ(shipped.extension, result.settings.fileExtension);
        EXPECT_EQ(shipped.sixteenBit, result.settings.SixteenBit());
        EXPECT_EQ(shipped.nichrome, result.settings.Nichrome());
        EXPECT_EQ(kDarkDots, result.pointCount) << "one result for each dot that is not white";

        const auto lines = SplitCrLfLines(ReadFile(output));
        ASSERT_TRUE(lines.has_value()) << "every line ends in CR LF";
        // Every move stays inside the frame that MARKER traces (strokes cross their own
        // cells); only the nichrome lead-in lies one dot beyond it, by design.
        const double d = 0.2;
        const double margin = shipped.nichrome ? d : 1e-9;
        const Frame frame = PictureFrame(zero, 6 * d, 4 * d);
        std::set<std::pair<double, double>> feedTargets;
        for (const std::string& line : *lines) {
            const auto words = ParseGcodeLine(line);
            ASSERT_TRUE(words.has_value()) << "not G-code: " << line;
            std::optional<double> x, y;
            bool feed = false;
            for (const auto& w : *words) {
                if (w.letter == 'X') x = w.value;
                if (w.letter == 'Y') y = w.value;
                if (w.letter == 'G' && w.value == 1) feed = true;
                if (w.letter == 'X') {
                    EXPECT_GE(w.value, frame.left - margin) << line;
                    EXPECT_LE(w.value, frame.right + margin) << line;
                }
                if (w.letter == 'Y') {
                    EXPECT_GE(w.value, frame.bottom - margin) << line;
                    EXPECT_LE(w.value, frame.top + margin) << line;
                }
            }
            if (feed && x && y) feedTargets.insert(Rounded(*x, *y));
        }
        if (shipped.contour) {
            for (const auto& corner : {Rounded(frame.left, frame.bottom), Rounded(frame.left, frame.top),
                                       Rounded(frame.right, frame.top), Rounded(frame.right, frame.bottom)})
                EXPECT_TRUE(feedTargets.count(corner)) << "the contour cut reaches " << corner.first << ","
                                                       << corner.second;
        }
        if (zero == ZeroPoint::BottomLeft) {
            const std::string text = ReadFile(output);
            EXPECT_NE(std::string::npos, text.find(shipped.sample)) << text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, ShippedPostprocessorTest, ::testing::ValuesIn(kShipped),
                         [](const ::testing::TestParamInfo<Shipped>& param) {
                             std::string name = param.param.name;
                             std::replace_if(name.begin(), name.end(),
                                             [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

}  // namespace
}  // namespace pyrolux

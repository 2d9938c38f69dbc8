#pragma once
// The post-processors we ship, the pictures they are tried on, and a generation run
// through the real script engine into a temporary folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "burn_simulator.h"
#include "gcode/generator.h"
#include "gcode/postprocessor_commands.h"
#include "support/temp_folder.h"

namespace pyrolux::testing {

inline const std::filesystem::path kShippedFolder = PYROLUX_SHIPPED_POSTPROCESSORS;

struct Shipped {
    const char* name;
    const char* extension;
    bool sixteenBit;
    bool nichrome;
    bool contour;     // the script cuts the contour with feed moves
    Tool tool;        // how its machine burns
    bool feedDriven;  // a black dot's dose is one dot at the feed rate, not Burn_time
    bool grbl;        // written for a GRBL 1.1 controller
    bool rs274;       // written in LinuxCNC's dialect (rs274 reads it)
    bool overscan;    // has the OVERSCAN setting of the row lasers
};

inline void PrintTo(const Shipped& shipped, std::ostream* out) { *out << shipped.name; }

inline const Shipped kShipped[] = {
    {"GRBL Laser", "nc", false, false, true, Tool::LaserM4, true, true, false, true},
    {"Smoothie Laser 16-bit", "gcode", true, false, true, Tool::SmoothieLaser, true, false, false,
     true},
    {"LinuxCNC", "ngc", false, false, true, Tool::AnalogOut, false, false, true, true},
    {"LinuxCNC dot by dot", "ngc", false, false, true, Tool::Spindle, false, false, true, false},
    {"Mach3 CNC", "tap", false, false, true, Tool::Spindle, false, false, true, false},
    {"Mach3 CNC dot by dot", "tap", false, false, true, Tool::Spindle, false, false, true, false},
    {"Nichrome Burner", "nc", false, true, false, Tool::HotTip, false, true, true, false},
};

inline const std::pair<ZeroPoint, const char*> kZeroPoints[] = {
    {ZeroPoint::BottomLeft, "bottom-left"}, {ZeroPoint::Centre, "centre"},
    {ZeroPoint::TopLeft, "top-left"},       {ZeroPoint::BottomRight, "bottom-right"},
    {ZeroPoint::TopRight, "top-right"},
};

inline void SetPixel(TBitmap& picture, int c, int r, TColor color) {
    std::uint8_t* p = picture.ScanLine(r) + 4 * c;
    p[0] = BlueOf(color);
    p[1] = GreenOf(color);
    p[2] = RedOf(color);
}

// 12 x 8 dots: a blank top row, a blank row in the middle, dots on every edge, runs
// of black, single dots, greys, and pure green (blue 0 but green 255, which only a
// 16-bit script sees as nearly white).
inline TBitmap DottedPicture() {
    static const char* const kRows[] = {
        "............",  //
        "#..##.###..#",  //
        ".#.#.#.#.#.#",  //
        "............",  //
        "##########..",  //
        "..ab#cg#.#..",  //
        "#...........",  //
        "...........#",
    };
    TBitmap picture(12, 8, TPixelFormat::pf32bit);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c) {
            TColor color = clWhite;
            switch (kRows[r][c]) {
                case '#': color = clBlack; break;
                case 'a': color = RGBColor(64, 64, 64); break;
                case 'b': color = RGBColor(128, 128, 128); break;
                case 'c': color = RGBColor(192, 192, 192); break;
                case 'g': color = RGBColor(0, 255, 0); break;
                default: break;
            }
            SetPixel(picture, c, r, color);
        }
    return picture;
}

// A picture of random dots, black and a few greys, with some rows left blank.
inline TBitmap RandomPicture(unsigned seed, int w, int h) {
    std::mt19937 random(seed);
    TBitmap picture(w, h, TPixelFormat::pf32bit);
    for (int r = 0; r < h; ++r) {
        const bool blank = random() % 5 == 0;
        for (int c = 0; c < w; ++c) {
            const unsigned pick = random() % 8;
            TColor color = clWhite;
            if (!blank && pick < 3) color = clBlack;
            if (!blank && pick == 3) {
                const auto grey = static_cast<std::uint8_t>(random() % 255);
                color = RGBColor(grey, grey, grey);
            }
            SetPixel(picture, c, r, color);
        }
    }
    return picture;
}

// The picture's frame in machine coordinates for a zero point.
inline CellGrid Cells(const Shipped& shipped, ZeroPoint zero, int w, int h, double d) {
    CellGrid grid{w, h, d, 0, h * d};
    if (shipped.nichrome) return grid;
    const double W = w * d, H = h * d;
    switch (zero) {
        case ZeroPoint::Centre:
            grid.left = -W / 2;
            grid.top = H / 2;
            break;
        case ZeroPoint::BottomLeft: break;
        case ZeroPoint::TopLeft: grid.top = 0; break;
        case ZeroPoint::BottomRight: grid.left = -W; break;
        case ZeroPoint::TopRight:
            grid.left = -W;
            grid.top = 0;
            break;
    }
    return grid;
}

// The value a script gets for a pixel, and its darkness from 0 (white) to 1 (black).
inline double Darkness(const Shipped& shipped, const TBitmap& picture, int c, int r) {
    const std::uint8_t* p = picture.ScanLine(r) + 4 * c;
    if (shipped.sixteenBit) return (65535.0 - (256.0 * p[0] + p[1])) / 65535.0;
    return (255.0 - p[0]) / 255.0;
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

// A shipped post-processor copied into a folder of its own (loading rewrites it).
class ShippedRun {
public:
    explicit ShippedRun(const Shipped& shipped)
        : script_(folder_ / (std::string(shipped.name) + ".ppc")) {
        std::filesystem::copy_file(kShippedFolder / script_.filename(), script_);
    }

    const std::filesystem::path& Script() const { return script_; }

    // Generates the program for the picture and returns its text ("" on failure, with
    // the test failed).
    std::string Generate(const GcodeJob& job, const TBitmap& source,
                         GenerationResult* result = nullptr,
                         const GenerationOptions& options = {}) {
        vbs::ScriptControl control;
        ScriptControlHost host(control);
        TBitmap picture = source;
        TQuickPixels pixels;
        const auto output = folder_ / "job.out";
        AcceptingObserver observer(output);
        TSteadyClock clock;
        const GenerationResult r =
            GenerateGcode(job, script_, {picture, picture, pixels}, host, observer, clock, options);
        if (result) *result = r;
        EXPECT_EQ(GenerationOutcome::Written, r.outcome);
        if (r.outcome != GenerationOutcome::Written) return "";
        return ReadFile(output);
    }

private:
    TempFolder folder_;
    std::filesystem::path script_;
};

// The job the shipped post-processors are tried with: a burn time that every script
// can write exactly (a dwell in whole milliseconds, a feed of one dot per Burn_time).
inline GcodeJob TrialJob(ZeroPoint zero, const char* dotSize = "0.2", const char* passes = "2") {
    GcodeJob job;
    job.zeroPoint = zero;
    job.burnTime = "255";
    job.feedRate = "300";
    job.dotSize = dotSize;
    job.contourCut = std::string(passes) != "0";
    job.passes = passes;
    return job;
}

}  // namespace pyrolux::testing

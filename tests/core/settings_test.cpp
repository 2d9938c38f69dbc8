#include "core/settings.h"

#include <climits>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/inifile.h"
#include "support/temp_folder.h"

namespace pyrolux {

inline void PrintTo(const TScreenRect& r, std::ostream* out) {
    *out << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height;
}

namespace {

TEST(ScriptMemoryLimit, TakesWholeMebibytesInRangeAndElseTheDefault) {
    EXPECT_EQ(16, ParseScriptMemoryLimit("16"));
    EXPECT_EQ(kMaxScriptMemoryMiB, ParseScriptMemoryLimit(std::to_string(kMaxScriptMemoryMiB)));
    for (const char* bad : {"", "0", "-5", "1.5", "16MB", " 16", "99999999999"})
        EXPECT_EQ(std::nullopt, ParseScriptMemoryLimit(bad)) << bad;
    testing::TempFolder folder;
    const auto path = folder / "Pyrolux.ini";
    std::ofstream(path) << "[Script]\nmemory_mb=64\n";
    EXPECT_EQ(64, ReadScriptMemoryLimit(TIniFile(path)));
    std::ofstream(path) << "[Script]\nmemory_mb=lots\n";
    EXPECT_EQ(kDefaultScriptMemoryMiB, ReadScriptMemoryLimit(TIniFile(path)));
    EXPECT_EQ(std::size_t{1} << 30, MemoryLimitBytes(kDefaultScriptMemoryMiB));
}

TEST(GenerationJobs, TakesAWholeNumberOfThreadsInRangeAndElseNothing) {
    testing::TempFolder folder;
    const auto path = folder / "Pyrolux.ini";
    EXPECT_EQ(std::nullopt, ReadGenerationJobs(TIniFile(path))) << "no key";
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1", 1},
        {"4", 4},
        {"256", 256},
        {"0", std::nullopt},
        {"257", std::nullopt},
        {"-2", std::nullopt},
        {"2.5", std::nullopt},
        {"all", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, jobs] : cases) {
        std::ofstream(path) << "[Script]\njobs=" << text << "\n";
        EXPECT_EQ(jobs, ReadGenerationJobs(TIniFile(path))) << text;
    }
}

TEST(FitWindowPlacement, PutsTheWindowOnAScreenWhateverTheFileHolds) {
    // The primary screen (a task bar at its bottom), and a second one to its right.
    const std::vector<TScreenRect> screens = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* why;
        TScreenRect stored;
        TScreenRect fitted;
    };
    const Case cases[] = {
        {"fits: kept", {10, 20, 900, 700}, {10, 20, 900, 700}},
        {"the defaults", {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {"on the second screen", {2000, 100, 800, 600}, {2000, 100, 800, 600}},
        {"huge size: the screen's", {0, 0, 2000000000, 2000000000}, {0, 0, 1920, 1040}},
        {"huge size on the second screen", {1950, 10, INT_MAX, INT_MAX}, {1920, 0, 1280, 1024}},
        {"a place no screen has", {INT_MAX, INT_MIN, 640, 480}, {0, 0, 640, 480}},
        {"just off the left edge", {-5000, 10, 640, 480}, {0, 0, 640, 480}},
        {"hanging over the right edge", {1800, 10, 640, 480}, {1280, 10, 640, 480}},
        {"corner visible, window too low", {10, 1000, 640, 480}, {10, 560, 640, 480}},
        {"no size", {10, 10, 0, -5}, {10, 10, 1024, 768}},
        {"too small", {10, 10, 3, 3}, {10, 10, 200, 150}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fitted, FitWindowPlacement(c.stored, screens)) << c.why;
}

TEST(FitWindowPlacement, WithoutScreensOnlyLimitsTheNumbers) {
    const TScreenRect fitted = FitWindowPlacement({INT_MAX, INT_MIN, INT_MAX, 5}, {});
    EXPECT_EQ((TScreenRect{1 << 20, -(1 << 20), 1 << 20, 150}), fitted);
}

}  // namespace
}  // namespace pyrolux

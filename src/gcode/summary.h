#pragma once
// What the generator reports when a program is written: the output file's name, the
// time the job took, the number of points and the picture's size; and the rule that
// names the output file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pyrolux {

// The file a generation writes for the name chosen in the save dialog: the name, ".",
// and the script's extension, appended even when the name already ends with it
// (job.nc with the extension nc gives job.nc.nc).
std::filesystem::path OutputPathFor(const std::filesystem::path& chosen,
                                    std::string_view extension);

struct ElapsedTime {
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;  // 0 to 59
};

// Whole minutes and the whole seconds left over: 75000 ms is 1 min 15 s, 59900 ms is
// 0 min 59 s.
ElapsedTime SplitElapsed(std::int64_t milliseconds);

struct GenerationSummary {
    std::string fileName;  // the output file's name without its folder
    std::int64_t elapsedMs = 0;
    std::int64_t points = 0;  // see GenerationResult::points
    int width = 0;            // the picture in pixels
    int height = 0;
};

// The summary message, lines separated by CR LF: Russian while the interface is
// Russian, otherwise English. The file name is shown with VisibleText (UTF-8, control
// characters as visible escapes).
std::string SummaryText(const GenerationSummary& summary, bool english);

// The machine's running time of a program in hours, minutes and seconds, rounded to
// the nearest second.
struct RunningTime {
    std::int64_t hours = 0;
    std::int64_t minutes = 0;  // 0 to 59
    std::int64_t seconds = 0;  // 0 to 59
};
RunningTime SplitRunningTime(double seconds);

// The summary's line for the running time, in the summary's style:
// "Время работы станка: 1ч. 2мин. 3сек." or "Machine running time: 1h. 2min. 3sec.".
std::string RunningTimeLine(double seconds, bool english);

}  // namespace pyrolux

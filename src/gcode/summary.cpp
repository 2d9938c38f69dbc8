#include "gcode/summary.h"

#include <algorithm>
#include <cmath>
#include "core/text_encoding.h"

namespace pyrolux {

std::filesystem::path OutputPathFor(const std::filesystem::path& chosen,
                                    std::string_view extension) {
    std::string name = chosen.native();
    name += '.';
    name += extension;
    return name;
}

ElapsedTime SplitElapsed(std::int64_t milliseconds) {
    const std::int64_t wholeSeconds = milliseconds / 1000;
    const std::int64_t minutes = wholeSeconds / 60;
    return {minutes, wholeSeconds - 60 * minutes};
}

std::string SummaryText(const GenerationSummary& s, bool english) {
    const ElapsedTime t = SplitElapsed(s.elapsedMs);
    const std::string minutes = std::to_string(t.minutes);
    const std::string seconds = std::to_string(t.seconds);
    const std::string points = std::to_string(s.points);
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    // The name holds the script's FILE_EXTENSION, which may hold control characters.
    const std::string name = VisibleText(s.fileName);
    if (english) {
        return "Programm " + name + " successfully created !\r\n" +
               "Program creation time: " + minutes + "min. " + seconds + "sec.\r\n" +
               "Number of points in the program: " + points + "pcs.\r\n" +
               "Size of the image:" + size + "pix.";
    }
    return "Программа " + name + " успешно создана !\r\n" + "Время создания программы: " + minutes +
           "мин. " + seconds + "сек.\r\n" + "Кол-во точек в программе: " + points + "шт.\r\n" +
           "Размер изображения:" + size + "пикс.";
}

RunningTime SplitRunningTime(double seconds) {
    const double rounded = std::min(std::round(seconds), 9e15);
    const auto whole = rounded > 0 ? static_cast<std::int64_t>(rounded) : std::int64_t{0};
    return {whole / 3600, whole / 60 % 60, whole % 60};
}

std::string RunningTimeLine(double seconds, bool english) {
    const RunningTime t = SplitRunningTime(seconds);
    const std::string h = std::to_string(t.hours), m = std::to_string(t.minutes),
                      s = std::to_string(t.seconds);
    if (english) return "Machine running time: " + h + "h. " + m + "min. " + s + "sec.";
    return "Время работы станка: " + h + "ч. " + m + "мин. " + s + "сек.";
}

}  // namespace pyrolux

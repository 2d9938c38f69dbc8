/*
 * Pins down the report that follows a generation and the name of the file it speaks of:
 * milliseconds cut into minutes and seconds, the wording in both languages, and the path with its
 * extension added.
 */
#include "gcode/summary.h"

#include <gtest/gtest.h>

namespace pyrolux {
namespace {

TEST(SplitElapsed, GivesWholeMinutesAndTheWholeSecondsLeft) {
    struct Case {
        std::int64_t ms, minutes, seconds;
    };
    // Both divisions drop what is left over, so 59999 ms is 59 s, not a minute. Minutes do not
    // carry into hours: 7260000 ms is 121 min.
    const Case cases[] = {
        {0, 0, 0},     {999, 0, 0},    {59900, 0, 59},    {59999, 0, 59},
        {60000, 1, 0}, {75000, 1, 15}, {3599999, 59, 59}, {7260000, 121, 0},
    };
    for (const Case& c : cases) {
        const ElapsedTime t = SplitElapsed(c.ms);
        EXPECT_EQ(c.minutes, t.minutes) << c.ms;
        EXPECT_EQ(c.seconds, t.seconds) << c.ms;
    }
}

TEST(SummaryText, RussianAndEnglishAsTheUserReadsThem) {
    const GenerationSummary s{"job.nc.nc", 75000, 1234, 590, 465};
    EXPECT_EQ(
        "Программа job.nc.nc успешно создана !\r\n"
        "Время создания программы: 1мин. 15сек.\r\n"
        "Кол-во точек в программе: 1234шт.\r\n"
        "Размер изображения:590x465пикс.",
        SummaryText(s, false));
    EXPECT_EQ(
        "Programm job.nc.nc successfully created !\r\n"
        "Program creation time: 1min. 15sec.\r\n"
        "Number of points in the program: 1234pcs.\r\n"
        "Size of the image:590x465pix.",
        SummaryText(s, true));
}

TEST(SummaryText, ShowsTheScriptsControlCharactersInTheNameVisibly) {
    GenerationSummary s;
    // The literal is split after \x07 because a hex escape swallows each hex digit that follows,
    // and c is one.
    s.fileName =
        "job.n\x1B]0;title\x07"
        "c";
    const std::string text = SummaryText(s, true);
    EXPECT_TRUE(text.starts_with("Programm job.n\\x1B]0;title\\x07c successfully created !\r\n"))
        << text;
}

TEST(OutputPathFor, AlwaysAppendsTheExtension) {
    EXPECT_EQ("job.nc.nc", OutputPathFor("job.nc", "nc").string());
    EXPECT_EQ("/home/u/job.tap", OutputPathFor("/home/u/job", "tap").string());
    EXPECT_EQ("job.", OutputPathFor("job", "").string()) << "a script without FILE_EXTENSION";
}

}  // namespace
}  // namespace pyrolux

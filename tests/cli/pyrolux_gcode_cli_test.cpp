// pyrolux-gcode as a user runs it: exit statuses, messages, the files it writes.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "filters/vignette.h"
#include "image/bitmap.h"
#include "image/bmp.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The built program is run as a separate process, and the post-processors are the ones shipped
// with it.
const std::filesystem::path kProgram = std::filesystem::path(PYROLUX_BIN_DIR) / "pyrolux-gcode";
const std::filesystem::path kShippedFolder = PYROLUX_SHIPPED_POSTPROCESSORS;

using Outcome = testing::ProgramOutcome;

// Runs the program in a child process with its output captured in files. RunProgram covers a job
// that ends by itself; tests that send a signal call Start, JobStarted and Wait in that order,
// with the signal just before Wait.
class Cli : public ::testing::Test {
protected:
    // Starts the program with the arguments, its output going to files in the folder.
    pid_t Start(const std::vector<std::string>& args) {
        return testing::StartProgram(kProgram, args, outPath_, errPath_);
    }

    // Waits for the program to end; one that has not ended after a minute is killed.
    Outcome Wait(pid_t pid) { return testing::WaitForProgram(pid, outPath_, errPath_); }

    Outcome RunProgram(const std::vector<std::string>& args) { return Wait(Start(args)); }

    // Whether the program's job has begun: it holds its output file open (unnamed, or
    // under a temporary name) in the work folder. The picture and the script, which it
    // reads before it catches the stop signals, do not count.
    bool JobStarted(pid_t pid) {
        // Whatever lies in the work folder now counts as input and is left out of the search, so a
        // test writes its picture and script before it calls this.
        const std::vector<std::string> inputs = work.Names();
        // The wait is bounded, so a job that never opens its output gives false and a failed check
        // instead of a test that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!testing::OpenFileSizesIn(pid, work.Path(), inputs).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A picture of w x h dots, black on the left half, white on the right.
    std::filesystem::path Picture(const std::string& name, int w = 4, int h = 3) {
        // The middle is found by whole division: of 4 columns 0 and 1 are black, 2 and 3 white.
        // The three colour bytes get the same value, so the picture counts as grey and draws no
        // colour warning.
        TBitmap picture(w, h, TPixelFormat::pf32bit);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                std::fill_n(picture.ScanLine(r) + 4 * c, 3, c < w / 2 ? 0 : 255);
        const auto path = work / name;
        SaveBmpFile(picture, path);
        return path;
    }

    // Writes the text as given, line ends included; the scripts below spell out \r\n where they
    // want it.
    std::filesystem::path Script(const std::string& name, const std::string& text) {
        const auto path = work / name;
        WriteFile(path, text);
        return path;
    }

    // Works on a copy, as loading a script may rewrite its file. copy_file throws when the target
    // exists, so a test calls this once and afterwards names work / "grbl.ppc" itself.
    std::filesystem::path Grbl() {
        const auto path = work / "grbl.ppc";
        std::filesystem::copy_file(kShippedFolder / "GRBL Laser.ppc", path);
        return path;
    }

    // Apart from work, so that the checks of what a job leaves in its folder do not meet the
    // captured output.
    TempFolder logs;
    TempFolder work;

private:
    // Built from logs, which must stay declared above these paths.
    std::filesystem::path outPath_ = logs / "out";
    std::filesystem::path errPath_ = logs / "err";
};

// Looks for the options and for the values of --zero and --filter, wherever they stand in the
// text.
TEST_F(Cli, HelpExplainsEveryOption) {
    const Outcome o = RunProgram({"--help"});
    EXPECT_EQ(0, o.status);
    for (const char* option :
         {"-p", "-o", "--dot-size", "--feed", "--burn-time", "--power", "--zero", "--contour",
          "--vignette", "--filter", "bottom-left", "top-left", "bottom-right", "top-right",
          "centre", "none", "dots", "bw"})
        EXPECT_NE(std::string::npos, o.out.find(option)) << option;
}

// Each case has one mistake and must give status 2, the matching message and a single line of
// error text.
TEST_F(Cli, ABadCommandLineIsExitStatusTwo) {
    const std::string picture = Picture("a.bmp").string();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // No script named x is made here, yet the cases with -p x end in status 2: the options are
    // judged before the post-processor is looked up. An option name is not taken as the value of
    // the option before it, as in -p -o. The canvas messages count dots: 20 mm at the default 0.2
    // mm are 100, and 9999 mm at 0.01 mm are 999900.
    const Case cases[] = {
        {{}, "no picture given"},
        {{picture}, "no post-processor given"},
        {{picture, "-p"}, "-p needs a value"},
        {{picture, "-p", "-o", "x.nc"}, "-p needs a value"},
        {{picture, "-p", "x", "--dot-size", "--feed", "3"}, "--dot-size needs a value"},
        {{picture, "-p", "x", "--speed", "3"}, "unknown option --speed"},
        {{picture, "-p", "x", "--zero", "middle"}, "--zero must be"},
        {{picture, "-p", "x", "--filter=blur"}, "--filter must be"},
        {{picture, "-p", "x", "--feed", "fast"}, "--feed: 'fast' is not a valid integer value"},
        {{picture, "-p", "x", "--dot-size", "0,2"},
         "--dot-size: '0,2' is not a valid floating point value"},
        {{picture, "-p", "x", "--dot-size", "0"}, "--dot-size must be greater than 0"},
        {{picture, "-p", "x", "--dot-size", "1e300"}, "--dot-size must be at most 9999 mm"},
        {{picture, "-p", "x", "--dot-size", "10000"}, "--dot-size must be at most 9999 mm"},
        {{picture, "-p", "x", "--power", "70000"}, "--power must be from 0 to 65535"},
        {{picture, "-p", "x", "--contour", "two"}, "--contour: 'two' is not a valid integer value"},
        {{picture, "-p", "x", "--canvas", "20"}, "--canvas must be WIDTH,HEIGHT"},
        {{picture, "-p", "x", "--canvas", "20,x"},
         "--canvas: 'x' is not a valid floating point value"},
        {{picture, "-p", "x", "--canvas", "0,20"},
         "--canvas: 0 x 100 dots is below one dot a side"},
        {{picture, "-p", "x", "--canvas", "9999,9999", "--dot-size", "0.01"},
         "--canvas: 999900 x 999900 dots is too large a picture"},
        {{picture, picture, "-p", "x"}, "more than one picture"},
        {{picture, "-p", "x", "--memory-limit", "0"},
         "--memory-limit must be a whole number of MiB"},
        {{picture, "-p", "x", "--jobs", "0"}, "--jobs must be from 1 to 256"},
        {{picture, "-p", "x", "--jobs", "all"}, "--jobs: 'all' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunProgram(c.args);
        EXPECT_EQ(2, o.status) << c.message;
        EXPECT_NE(std::string::npos, o.err.find(c.message)) << o.err;
        EXPECT_EQ(1, std::count(o.err.begin(), o.err.end(), '\n')) << "one line: " << o.err;
    }
}

// Without -o the program goes into the picture's folder under the picture's name, its extension
// replaced, also when that is in capitals.
TEST_F(Cli, WritesTheProgramBesideThePictureAndSummarisesInEnglish) {
    const auto picture = Picture("photo.BMP");
    const Outcome o = RunProgram({picture.string(), "-p", Grbl().string(), "--zero", "top-right"});
    ASSERT_EQ(0, o.status) << o.err;
    EXPECT_EQ(
        "Programm photo.nc successfully created !\n"
        "Program creation time: 0min. 0sec.\n"
        "Number of points in the program: 0pcs.\n"
        "Size of the image:4x3pix.\n",
        o.out)
        << "2 results (each row's stroke is written as the next row starts, the last "
           "one by EndNC) - 3 rows + 1";
    const std::string program = ReadFile(work / "photo.nc");
    // With the zero point at the top right, 4 columns of 0.2 mm run from X-0.8 to X0. The black
    // half covers X-0.8 to X-0.4 and is burnt from right to left here, and the middle of the top
    // row lies half a dot down, at Y-0.1.
    EXPECT_NE(std::string::npos, program.find("\r\nG0 X-0.4 Y-0.1\r\nG1 X-0.8 S255 F300\r\n"))
        << program;
    EXPECT_EQ("", o.err) << "no progress bar when standard error is not a terminal";
}

// The offsets come from halving the free dots: (10 - 4) / 2 = 3 columns and (5 - 3) / 2 = 1 row.
TEST_F(Cli, CanvasPutsThePictureCentredOnWhiteBeforeTheFilter) {
    // 4 x 3 dots on 2 x 1 mm at 0.2 mm a dot: 10 x 5 dots, the picture at (3, 1).
    const auto picture = Picture("photo.bmp");
    // Returns text for black dots only; for the others the result stays empty and no line is
    // written, so the program lists just the black dots' places.
    const auto script = Script("dots.ppc",
                               "FILE_EXTENSION = \"txt\"\r\n"
                               "Function GetPixel(x, y, v)\r\n"
                               "  If v = 0 Then GetPixel = x & \",\" & y\r\n"
                               "End Function\r\n");
    const auto output = work / "out.txt";
    const Outcome o = RunProgram({picture.string(), "-p", script.string(), "-o", output.string(),
                                  "--canvas", "2,1", "--filter", "bw"});
    ASSERT_EQ(0, o.status) << o.err;
    EXPECT_NE(std::string::npos, o.out.find("Size of the image:10x5pix.")) << o.out;
    // Rows alternate in direction: the empty bottom row runs to the right, the next one to the
    // left, so 0.8 comes before 0.6 at y 0.2, after it at 0.4 and before it again at 0.6.
    const std::string program = ReadFile(output);
    // The black half of the picture, columns 3 and 4 and rows 1 to 3 of the canvas,
    // counted from the bottom-left zero point, between the empty start and end lines.
    EXPECT_EQ("\r\n0.8,0.2\r\n0.6,0.2\r\n0.6,0.4\r\n0.8,0.4\r\n0.8,0.6\r\n0.6,0.6\r\n\r\n",
              program);
}

TEST_F(Cli, OutputReplacesAnExistingFileAndOptionsReachTheScript) {
    const auto picture = Picture("photo.jpg.bmp");
    // StartNC prints the values the script was given, and the other functions return empty text,
    // so the first line of the program shows what each option became.
    const auto script =
        Script("params.ppc",
               "FILE_EXTENSION = \"txt\"\r\n"
               "Function StartNC()\r\n"
               "  StartNC = \"F\" & Feedrate & \" T\" & Burn_time & \" D\" & Pixel_Size & _\r\n"
               "    \" P\" & LaserPower & \" C\" & CutContur & \" N\" & CutVal\r\n"
               "End Function\r\n"
               "Function EndNC()\r\n  EndNC = \"end\"\r\nEnd Function\r\n"
               "Function GetPixel(x, y, v)\r\n  GetPixel = \"\"\r\nEnd Function\r\n"
               "Function RAPID_MOVE(x, y, f)\r\n  RAPID_MOVE = \"\"\r\nEnd Function\r\n"
               "Function FEED_MOVE(x, y, f)\r\n  FEED_MOVE = \"\"\r\nEnd Function\r\n");
    const auto output = work / "out.gcode";
    // Present beforehand, so the exact comparison below also shows that nothing of the old text is
    // kept.
    WriteFile(output, "old");
    // The feed is given in hexadecimal, 0x10 = 16, and --contour in its joined form. The name
    // after -o stands as it is, whatever FILE_EXTENSION says.
    const Outcome o = RunProgram({picture.string(), "-p", script.string(), "-o", output.string(),
                                  "--feed", "0x10", "--burn-time", "5", "--dot-size", "0.5",
                                  "--power", "1000", "--contour=3"});
    ASSERT_EQ(0, o.status) << o.err;
    // One option sets two script values: --contour=3 arrives as CutContur -1 and CutVal 3.
    EXPECT_EQ("F16 T5 D0.5 P1000 C-1 N3\r\n\r\nend\r\n", ReadFile(output));
    EXPECT_NE(std::string::npos, o.out.find("Programm out.gcode successfully created !"));
}

// Unlike most options --contour has no lower limit, and -2 is taken as its value although it
// starts with a dash.
TEST_F(Cli, EveryPassesCountOfTheGenerationIsTaken) {
    // 0 or less: the frame's rapid move and the LASER_CUT line, no pass.
    const auto picture = Picture("a.bmp", 2, 2);
    // GetPixel returns nothing, which leaves the contour alone in the program. RAPID_MOVE prints
    // CutVal to show that the count reaches the script unchanged, and each F is one side of the
    // frame.
    const auto script =
        Script("cut.ppc",
               "FILE_EXTENSION = \"nc\"\r\nLASER_CUT = \"CUT\"\r\n"
               "Function GetPixel(x, y, v) : GetPixel = \"\" : End Function\r\n"
               "Function RAPID_MOVE(x, y, f) : RAPID_MOVE = \"R\" & CutVal : End Function\r\n"
               "Function FEED_MOVE(x, y, f) : FEED_MOVE = \"F\" : End Function\r\n");
    struct Case {
        const char* passes;
        const char* program;
    };
    // One pass adds four feed moves after CUT, one for each side; 0 and -2 add none.
    for (const Case& c : {Case{"0", "\r\nR0\r\nCUT\r\n\r\n"}, Case{"-2", "\r\nR-2\r\nCUT\r\n\r\n"},
                          Case{"1", "\r\nR1\r\nCUT\r\nF\r\nF\r\nF\r\nF\r\n\r\n"}}) {
        const Outcome o =
            RunProgram({picture.string(), "-p", script.string(), "--contour", c.passes});
        ASSERT_EQ(0, o.status) << c.passes << ": " << o.err;
        EXPECT_EQ(c.program, ReadFile(work / "a.nc")) << c.passes;
    }
}

// The warning does not stop the job: the status stays 0 and the program is still written.
TEST_F(Cli, AColourPictureGetsAWarningOnStandardError) {
    TBitmap colour(3, 2, TPixelFormat::pf32bit);
    // Three different channel values make each pixel a colour and not a grey.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            std::uint8_t* p = colour.ScanLine(r) + 4 * c;
            p[0] = 40;   // blue
            p[1] = 90;   // green
            p[2] = 200;  // red
        }
    const auto photo = work / "photo.bmp";
    SaveBmpFile(colour, photo);
    const std::string warning = "warning: " + photo.string() + " is a colour picture";
    // Grbl() makes the copy in this first run; the runs below name the copied file, since a second
    // call would find it there and throw.
    Outcome o = RunProgram({photo.string(), "-p", Grbl().string()});
    ASSERT_EQ(0, o.status) << o.err;
    EXPECT_NE(std::string::npos, o.err.find(warning)) << o.err;
    EXPECT_NE(std::string::npos, o.err.find("blue byte")) << o.err;
    EXPECT_EQ(1, std::count(o.err.begin(), o.err.end(), '\n')) << o.err;
    // Dots made of it, or a grey picture, go without a word.
    o = RunProgram({photo.string(), "-p", (work / "grbl.ppc").string(), "--filter", "dots"});
    ASSERT_EQ(0, o.status) << o.err;
    EXPECT_EQ("", o.err);
    o = RunProgram({Picture("grey.bmp").string(), "-p", (work / "grbl.ppc").string()});
    EXPECT_EQ("", o.err);
}

// Covers jobs whose command line is well formed but which cannot be done: a missing file, an
// unknown post-processor, a script error and outputs that may not be written.
TEST_F(Cli, FailuresAreOneLineAndExitStatusOne) {
    const auto picture = Picture("a.bmp");
    // The dots lie 0.2 mm apart, so x is 0, 0.2 and then 0.4, where the script raises its error.
    // Two dots have given a line by then, which makes a partly written program possible.
    const auto failing = Script("fails.ppc",
                                "FILE_EXTENSION = \"nc\"\r\n"
                                "Function GetPixel(x, y, v)\r\n"
                                "  If x > 0.3 Then Err.Raise 5\r\n"
                                "  GetPixel = \"G0\"\r\n"
                                "End Function\r\n");
    const std::string pictureBytes = ReadFile(picture);
    // With this extension and no -o, the output's name becomes a.bmp, the picture itself.
    const auto bmpOut = Script("bmp.ppc", "FILE_EXTENSION = \"bmp\"\r\n");
    const std::string noFolder = (work / "missing" / "a.nc").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{(work / "missing.bmp").string(), "-p", failing.string()},
         "File not found: \"" + (work / "missing.bmp").string() + "\""},
        {{picture.string(), "-p", "No Such Machine"}, "no post-processor"},
        {{picture.string(), "-p", failing.string()},
         failing.string() + ": Invalid procedure call or argument"},
        {{picture.string(), "-p", bmpOut.string()}, "would replace the picture"},
        {{picture.string(), "-p", failing.string(), "-o", picture.string()},
         "would replace the picture; choose another with -o"},
        {{picture.string(), "-p", failing.string(), "-o", noFolder},
         "Cannot create file \"" + noFolder + "\". No such file or directory"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunProgram(c.args);
        EXPECT_EQ(1, o.status) << c.message;
        EXPECT_NE(std::string::npos, o.err.find(c.message)) << o.err;
        EXPECT_EQ(1, std::count(o.err.begin(), o.err.end(), '\n')) << "one line: " << o.err;
    }
    // The exact list also rules out temporary files; the two scripts and the picture were there
    // before.
    EXPECT_EQ((std::vector<std::string>{"a.bmp", "bmp.ppc", "fails.ppc"}), work.Names())
        << "no partial program";
    EXPECT_EQ(pictureBytes, ReadFile(picture)) << "the picture is kept";
}

// The name holds no path and the work folder has no such script, so it must be found among the
// program's own, with or without its extension.
TEST_F(Cli, TakesAPostprocessorByItsNameFromTheProgramFolder) {
    const auto picture = Picture("a.bmp");
    for (const char* name : {"GRBL Laser", "GRBL Laser.ppc"}) {
        // Removes the first run's program, so that the check below speaks for the second; removing
        // a missing file is no error.
        std::filesystem::remove(work / "a.nc");
        const Outcome o = RunProgram({picture.string(), "-p", name, "--filter", "dots"});
        EXPECT_EQ(0, o.status) << name << ": " << o.err;
        EXPECT_TRUE(std::filesystem::exists(work / "a.nc")) << name;
    }
}

// Each signal must end the job from inside a script loop that never returns by itself.
TEST_F(Cli, CtrlCStopsTheJobAndLeavesNoFile) {
    const auto picture = Picture("a.bmp");
    const auto endless = Script("endless.ppc",
                                "FILE_EXTENSION = \"nc\"\r\n"
                                "Function GetPixel(x, y, v)\r\n"
                                "  Do\r\n"
                                "  Loop\r\n"
                                "End Function\r\n");
    // Ctrl-C, a kill, and the terminal closing, each while a script call runs.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t pid = Start({picture.string(), "-p", endless.string()});
        // The signal must not come before the program catches it, or it would end without its
        // message. A failed check goes on, so that the child is still signalled and waited for.
        EXPECT_TRUE(JobStarted(pid)) << signal;
        ::kill(pid, signal);
        const Outcome o = Wait(pid);
        // The program is expected to end by the signal itself and not with an ordinary exit
        // status, so that its parent can tell an interrupted job from a failed one.
        EXPECT_EQ(signal, o.signal) << "ends through the signal, status " << o.status;
        EXPECT_NE(std::string::npos, o.err.find("cancelled")) << o.err;
        EXPECT_EQ((std::vector<std::string>{"a.bmp", "endless.ppc"}), work.Names()) << signal;
    }
}

// A picture large enough to be shared among threads: 800 x 600 dots on a canvas.
TEST_F(Cli, SharedRowsWriteTheSameProgramAndCtrlCStopsEveryThread) {
    // 80 mm and 60 mm at 0.1 mm a dot make the 800 x 600 dots; the 40 x 30 picture covers only the
    // middle of them.
    const auto picture = Picture("a.bmp", 40, 30);
    const auto grbl = Grbl();
    const std::vector<std::string> job = {
        picture.string(), "-p",  grbl.string(), "--canvas", "80,60",
        "--dot-size",     "0.1", "--filter",    "dots"};
    std::vector<std::string> serial = job, shared = job;
    // One thread gives the reference, and five must write the same bytes, so rows finished out of
    // order still have to reach the file in order.
    serial.insert(serial.end(), {"-o", (work / "serial.nc").string(), "--jobs", "1"});
    shared.insert(shared.end(), {"-o", (work / "shared.nc").string(), "--jobs", "5"});
    ASSERT_EQ(0, RunProgram(serial).status);
    ASSERT_EQ(0, RunProgram(shared).status);
    EXPECT_EQ(ReadFile(work / "serial.nc"), ReadFile(work / "shared.nc"));

    // The last rows never end: the signal must reach the thread that runs them.
    const auto endless = Script("endless.ppc",
                                "FILE_EXTENSION = \"nc\"\r\n"
                                "Function GetPixel(x, y, v)\r\n"
                                "  If y > 50 Then\r\n    Do\r\n    Loop\r\n  End If\r\n"
                                "End Function\r\n");
    const pid_t pid = Start({picture.string(), "-p", endless.string(), "--canvas", "80,60",
                             "--dot-size", "0.1", "--jobs", "4", "-o", (work / "x.nc").string()});
    EXPECT_TRUE(JobStarted(pid));
    // JobStarted tells only that the output is open; the pause gives the threads time to get on to
    // the rows that loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGINT);
    const Outcome o = Wait(pid);
    EXPECT_EQ(SIGINT, o.signal) << "ends through the signal, status " << o.status;
    EXPECT_FALSE(std::filesystem::exists(work / "x.nc"));
}

// The limit has to end the job even though the script asks for errors to be ignored.
TEST_F(Cli, TheMemoryLimitEndsAJobInOutOfMemoryWithNoFile) {
    const auto picture = Picture("a.bmp");
    // kept is declared at script level, so it survives from one call to the next and grows by
    // 10,000,000 characters a dot. The fourth of the 12 dots would bring it to 40 million, past 32
    // MiB (33,554,432 bytes) even at one byte a character.
    const auto greedy = Script("greedy.ppc",
                               "FILE_EXTENSION = \"nc\"\r\n"
                               "Function GetPixel(x, y, v)\r\n"
                               "  On Error Resume Next\r\n"
                               "  kept = kept & Space(10000000)\r\n"
                               "  GetPixel = \"\"\r\n"
                               "End Function\r\n"
                               "Dim kept\r\n");
    const Outcome o = RunProgram({picture.string(), "-p", greedy.string(), "--memory-limit", "32"});
    EXPECT_EQ(1, o.status) << o.err;
    EXPECT_NE(std::string::npos, o.err.find("Out of memory")) << o.err;
    EXPECT_EQ((std::vector<std::string>{"a.bmp", "greedy.ppc"}), work.Names());
    // Without the option the default leaves room for the same job.
    EXPECT_EQ(0, RunProgram({picture.string(), "-p", greedy.string()}).status);
}

TEST_F(Cli, CtrlCWinsOverTerminatorsAndErrorHandlers) {
    const auto picture = Picture("a.bmp");
    // The signal reaches a Class_Terminate that loops in EndNC, the job's last call;
    // what the script runs after it (the rest of EndNC, On Error Resume Next) must not
    // turn it into a finished program.
    const char* const kEnds[] = {
        "  Dim o : Set o = New Slow\r\n  Set o = Nothing\r\n",
        "  On Error Resume Next\r\n  Dim o : Set o = New Slow\r\n  Set o = Nothing\r\n"
        "  x = 1 / 0\r\n",
    };
    for (const char* end : kEnds) {
        // Set o = Nothing drops the last reference, which runs Class_Terminate and its endless
        // loop. Were the loop merely broken off, EndNC would go on to return M2 and the program
        // would look complete.
        const auto slow = Script("slow.ppc", std::string("FILE_EXTENSION = \"nc\"\r\n"
                                                         "Class Slow\r\n  Sub Class_Terminate()\r\n"
                                                         "    Do\r\n    Loop\r\n  End Sub\r\n"
                                                         "End Class\r\n"
                                                         "Function GetPixel(x, y, v)\r\n"
                                                         "  GetPixel = \"G1\"\r\nEnd Function\r\n"
                                                         "Function EndNC()\r\n") +
                                                 end + "  EndNC = \"M2\"\r\nEnd Function\r\n");
        const pid_t pid = Start({picture.string(), "-p", slow.string()});
        EXPECT_TRUE(JobStarted(pid));
        ::kill(pid, SIGINT);
        const Outcome o = Wait(pid);
        EXPECT_EQ(SIGINT, o.signal)
            << "ends through the signal, status " << o.status << ": " << o.err;
        EXPECT_NE(std::string::npos, o.err.find("cancelled")) << o.err;
        // Neither ending may leave a program behind; the script is written anew for each.
        EXPECT_EQ((std::vector<std::string>{"a.bmp", "slow.ppc"}), work.Names()) << end;
    }
}

// The vignette step: the values the script sees are the vignetted picture's, and a bad
// value is a bad command line.
TEST_F(Cli, VignetteFadesThePictureBeforeTheScriptSeesIt) {
    TBitmap black(30, 20, TPixelFormat::pf32bit);
    const auto picture = work / "black.bmp";
    SaveBmpFile(black, picture);
    // Writes one "v number" pair for each dot, which the loop below can pick out of the program
    // word by word.
    const auto values =
        Script("values.ppc",
               "FILE_EXTENSION = \"txt\"\r\n"
               "Function GetPixel(x, y, v)\r\n  GetPixel = \"v \" & v\r\nEnd Function\r\n");
    struct Case {
        std::vector<std::string> options;
        int band;
        TVignetteShape shape;
    };
    // The first two cases leave values out: a rectangle is the default shape, and 50 the radius
    // expected when none is given.
    for (const Case& c :
         {Case{{"--vignette", "6"}, 6, {true, 50}}, Case{{"--vignette=4,ellipse"}, 4, {false, 50}},
          Case{{"--vignette", "9,rect,3"}, 9, {true, 3}}}) {
        std::vector<std::string> args = {picture.string(), "-p", values.string(), "-o",
                                         (work / "out.txt").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome o = RunProgram(args);
        ASSERT_EQ(0, o.status) << o.err;
        // Totals are compared and not single dots, because the program lists the dots in burning
        // order, while the loops over the expected picture go row by row from the top.
        long long sum = 0, whites = 0, count = 0;
        std::istringstream program(ReadFile(work / "out.txt"));
        for (std::string word; program >> word;)
            if (word == "v" && program >> word) {
                ++count;
                sum += std::stoi(word);
                whites += word == "255";
            }
        TVignetteState state;
        TBitmap expected;
        // The expected picture comes from the library routine, with a new state for each case so
        // that nothing carries over.
        ApplyVignette(black, c.band, c.shape, state, expected);
        long long expectedSum = 0, expectedWhites = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                // The blue byte is the one compared, as it is the value the script is given.
                const int blue = expected.ScanLine(y)[4 * x];
                expectedSum += blue;
                expectedWhites += blue == 255;
            }
        // 30 x 20 dots, each passed to the script once.
        EXPECT_EQ(600, count) << c.options.back();
        EXPECT_EQ(expectedSum, sum) << c.options.back();
        EXPECT_EQ(expectedWhites, whites) << c.options.back();
        // Guards against a vignette that does nothing on both sides, where the sums would agree as
        // well.
        EXPECT_GT(whites, 50) << c.options.back();
    }
    const std::string p = picture.string();
    struct Bad {
        std::string value;
        const char* message;
    };
    // 0 and 251 lie just outside the band's range and 1001 just outside the radius's. A radius
    // after ellipse is refused and not ignored.
    for (const Bad& b : {Bad{"0", "--vignette needs a band from 1 to 250"},
                         Bad{"251", "--vignette needs a band from 1 to 250"},
                         Bad{"x", "--vignette: 'x' is not a valid integer value"},
                         Bad{"5,circle", "--vignette needs the shape rect or ellipse"},
                         Bad{"5,ellipse,9", "--vignette takes a radius only with rect"},
                         Bad{"5,rect,1001", "--vignette needs a radius from 1 to 1000"},
                         Bad{"5,rect,3,1", "--vignette takes B[,rect|ellipse[,R]]"}}) {
        const Outcome o = RunProgram({p, "-p", values.string(), "--vignette", b.value});
        EXPECT_EQ(2, o.status) << b.value;
        EXPECT_NE(std::string::npos, o.err.find(b.message)) << o.err;
    }
}

// The first call never returns, so the job is still running whenever the signal comes.
const char* const kEndless =
    "FILE_EXTENSION = \"nc\"\r\n"
    "Function GetPixel(x, y, v)\r\n"
    "  Do\r\n"
    "  Loop\r\n"
    "End Function\r\n";

// SIGKILL cannot be caught, so the program gets no chance to tidy up: the folder stays as it was
// only if the unfinished output has no name in it.
TEST_F(Cli, AKilledJobLeavesNoFileAtAll) {
    const auto picture = Picture("a.bmp");
    const auto endless = Script("endless.ppc", kEndless);
    const pid_t pid = Start({picture.string(), "-p", endless.string()});
    ASSERT_TRUE(JobStarted(pid));
    ::kill(pid, SIGKILL);
    EXPECT_EQ(SIGKILL, Wait(pid).signal);
    EXPECT_EQ((std::vector<std::string>{"a.bmp", "endless.ppc"}), work.Names())
        << "not even a hidden file";
}

// Each output here must be refused with its own reason, and whatever stands at that path must be
// left as it was.
TEST_F(Cli, AnOutputThatIsNoRegularFileIsRefusedBeforeTheJob) {
    const auto picture = Picture("a.bmp");
    const auto script = Grbl();
    const auto folder = work / "folder";
    std::filesystem::create_directory(folder);
    const auto fifo = work / "fifo";
    // Opening a pipe for writing waits for a reader, and there is none, so the kind of file has to
    // be found out before such an open.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0644));
    std::filesystem::create_symlink(fifo, work / "to-fifo");
    std::filesystem::create_symlink("/dev/null", work / "to-null");
    std::filesystem::create_symlink(work / "nothing", work / "dangling");
    struct Case {
        std::filesystem::path output;
        std::string reason;
    };
    // Links are followed to what they point to: a pipe, a device or nothing. In the last case the
    // picture stands where a folder should be.
    std::vector<Case> cases = {
        {folder, "Is a directory"},
        {fifo, "Not a regular file (a device, a pipe or a socket)"},
        {work / "to-fifo", "Not a regular file (a device, a pipe or a socket)"},
        {work / "to-null", "Not a regular file (a device, a pipe or a socket)"},
        {work / "dangling", "A symbolic link to a file that does not exist"},
        {work / "missing" / "a.nc", "No such file or directory"},
        {picture / "a.nc", "Not a directory"},
    };
    // Only the superuser may make a device; this one is a second /dev/null.
    const auto device = work / "null";
    // When the device cannot be made, its case is left out and the rest of the test still runs.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        cases.push_back({device, "Not a regular file (a device, a pipe or a socket)"});
    for (const Case& c : cases) {
        // The picture does not exist: a check after loading it would not be reached.
        const Outcome o = RunProgram(
            {(work / "missing.bmp").string(), "-p", script.string(), "-o", c.output.string()});
        EXPECT_EQ(1, o.status) << c.output;
        // The whole error text is compared, so the message names the path as it was given, not a
        // link's target.
        EXPECT_EQ(
            "pyrolux-gcode: Cannot create file \"" + c.output.string() + "\". " + c.reason + "\n",
            o.err);
    }
    // The refused targets keep their kind: none was replaced by a regular file, and nothing was
    // put into the folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(work / "to-null"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    if (std::filesystem::exists(device)) {
        EXPECT_TRUE(std::filesystem::is_character_file(device));
    }
}

TEST_F(Cli, AnOutputThroughASymbolicLinkReplacesTheFileItPointsTo) {
    const auto picture = Picture("a.bmp");
    const auto real = work / "real.nc";
    WriteFile(real, "old");
    // The link's target is relative, so it is looked up from the link's own folder and not from
    // where the program runs.
    std::filesystem::create_symlink("real.nc", work / "link.nc");
    const Outcome o =
        RunProgram({picture.string(), "-p", Grbl().string(), "-o", (work / "link.nc").string()});
    ASSERT_EQ(0, o.status) << o.err;
    // Moving a finished file onto the link's own name would have turned the link into a regular
    // file and left real.nc with its old text.
    EXPECT_TRUE(std::filesystem::is_symlink(work / "link.nc"));
    EXPECT_NE("old", ReadFile(real));
    EXPECT_NE(std::string::npos, ReadFile(real).find("G0 X"))
        << "the program went to the link's file";
}

TEST_F(Cli, FilesThatWereOnlyToBeReadStayUnchanged) {
    const auto picture = Picture("a.bmp");
    const std::string pictureBytes = ReadFile(picture);
    // A text file that is valid VBScript with LF line ends, a text file that is not, a photo
    // given as the post-processor, and the script as its own output.
    const std::string valid = "FILE_EXTENSION = \"nc\"\nFunction GetPixel(x, y, v)\nEnd Function\n";
    // Same text as x.ppc below; only the name differs, and the name decides whether a loaded
    // script may be rewritten.
    const auto note = Script("note.txt", valid);
    const auto notes = Script("notes.txt", "buy milk\nand eggs\n");
    const auto script = Script("x.ppc", valid);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // An empty message is found in every text, so the first case checks its status alone.
    const Case cases[] = {
        {{picture.string(), "-p", note.string(), "-o", (work / "out.nc").string()}, 0, ""},
        {{picture.string(), "-p", notes.string()}, 1, notes.string() + ": "},
        {{picture.string(), "-p", picture.string()}, 1, picture.string() + ": "},
        {{picture.string(), "-p", script.string(), "-o", script.string()},
         1,
         "the output " + script.string() +
             " would replace the post-processor; choose another with -o"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunProgram(c.args);
        EXPECT_EQ(c.status, o.status) << o.err;
        EXPECT_NE(std::string::npos, o.err.find(c.message)) << o.err;
    }
    // The files are compared byte for byte, so even changed line ends would show.
    EXPECT_EQ(valid, ReadFile(note)) << "it loaded, but is not named .ppc";
    EXPECT_EQ("buy milk\nand eggs\n", ReadFile(notes));
    EXPECT_EQ(pictureBytes, ReadFile(picture));
    EXPECT_EQ(valid, ReadFile(script)) << "refused before the script was loaded";
}

// Covers two ways for script text to reach the terminal: an error message on standard error and
// the output's name in the summary on standard output.
TEST_F(Cli, ScriptTextReachesTheTerminalOnlyAsVisibleEscapes) {
    const auto picture = Picture("a.bmp");
    // Chr(27) followed by [2J is the terminal's sequence for clearing the screen; the zero byte
    // could cut the message short, and the line break could split it in two.
    const auto raising =
        Script("raising.ppc",
               "FILE_EXTENSION = \"nc\"\r\n"
               "Function GetPixel(x, y, v)\r\n"
               "  Err.Raise 5, , \"bad\" & Chr(27) & \"[2J\" & Chr(0) & \"x\" & vbCrLf & \"y\"\r\n"
               "End Function\r\n");
    const Outcome failed = RunProgram({picture.string(), "-p", raising.string()});
    EXPECT_EQ(1, failed.status);
    EXPECT_EQ(std::string::npos, failed.err.find('\x1B')) << failed.err;
    // Each control character appears as text: \x1B for escape, \0 for the zero byte, \r and \n for
    // the line break, which also keeps the message on one line.
    EXPECT_NE(std::string::npos, failed.err.find(raising.string() + ": bad\\x1B[2J\\0x\\r\\ny"))
        << failed.err;
    EXPECT_EQ(1, std::count(failed.err.begin(), failed.err.end(), '\n')) << failed.err;

    // The extension becomes part of the output's name, which puts control characters into the
    // summary line as well.
    const auto escaping =
        Script("escaping.ppc",
               "FILE_EXTENSION = \"n\" & Chr(27) & \"]0;x\" & Chr(7) & \"c\"\r\n"
               "Function GetPixel(x, y, v)\r\n  GetPixel = \"\"\r\nEnd Function\r\n");
    const Outcome written = RunProgram({picture.string(), "-p", escaping.string()});
    ASSERT_EQ(0, written.status) << written.err;
    // The job succeeds with this name; the escapes are expected in the message that shows it.
    EXPECT_NE(std::string::npos,
              written.out.find("Programm a.n\\x1B]0;x\\x07c successfully created !"))
        << written.out;
    EXPECT_EQ(std::string::npos, written.out.find('\x1B'));
}

}  // namespace
}  // namespace pyrolux

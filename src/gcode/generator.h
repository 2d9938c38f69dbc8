#pragma once
// The raster-to-G-code generator: one script call per pixel, the output file in the
// order the generator fixes, and the summary figures.
//
// GenerateGcode runs a whole generation:
//   1. reads the post-processor file;
//   2. commits the work picture into the source picture and attaches the accessor to
//      it (a picture less than two rows high fails here);
//   3. converts the dot size, the burn time, the feed rate and the passes;
//   4. starts an empty module, adds the eight parameter statements and the script,
//      and rewrites the script's file once it has loaded;
//   5. evaluates FILE_EXTENSION (refused when it holds a path), DESCRIPTION,
//      COLOR_MODE, LASER_CUT, NIHROM_MODE;
//   6. asks the observer for the output file (the window's save dialog);
//   7. writes StartNC, one GetPixel result per pixel in scan order, the contour cut if
//      asked for, and EndNC (after MARKER is added, except in nichrome mode), the
//      scan's rows shared among threads when the options allow;
//   8. gives the file its name and returns the summary figures.
//
// Errors (conversions, files, the script's own) propagate with their messages; the
// output file is then removed, as it is on a cancel. Nothing is rolled back otherwise:
// the source picture stays committed and the module keeps what was added.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/settings.h"
#include "gcode/job.h"
#include "gcode/script_host.h"
#include "gcode/summary.h"
#include "image/bitmap.h"
#include "quickPixel/quick_pixels.h"

namespace pyrolux {

// The pictures a generation works on: the work picture is copied into the source
// picture (the commit), which is then read through the accessor. Pass the same bitmap
// as both when there is nothing to commit.
struct GenerationPictures {
    const TBitmap& work;
    TBitmap& source;
    TQuickPixels& sourcePixels;
};

// The values a post-processor declares, as evaluated for a generation.
struct PostprocessorSettings {
    std::string fileExtension;
    std::string description;
    std::string colorMode;   // "TRUE": 16-bit dot values
    std::string laserCut;    // the contour cut's line between the rapid and the feed moves
    std::string nihromMode;  // "TRUE": nichrome mode

    bool SixteenBit() const { return colorMode == "TRUE"; }
    bool Nichrome() const { return nihromMode == "TRUE"; }
};

// What the generator tells the window (or the command line) while it works. Returning
// false from ProgressChanged or KeepAlive cancels the generation, as does throwing
// GenerationCancelled from any of them.
class GenerationObserver {
public:
    virtual ~GenerationObserver() = default;

    // The file to write, given the script's settings; nullopt when the user declines
    // (the save dialog cancelled). The window builds the path with OutputPathFor.
    virtual std::optional<std::filesystem::path> ChooseOutputFile(
        const PostprocessorSettings& settings) = 0;

    // The scan starts; the progress runs from 0 to `maximum` rows (h - 1).
    virtual void ProgressStarted(int maximum) { (void)maximum; }
    // After every second row (every row in nichrome mode): the rows done so far.
    virtual bool ProgressChanged(int rowsDone) {
        (void)rowsDone;
        return true;
    }
    // Called during the scan at most about every kKeepAliveIntervalMs, never per
    // pixel: the window processes its pending events here.
    virtual bool KeepAlive() { return true; }
    // The scan, and the contour cut, are over, or the generation stopped. Called once
    // for every ProgressStarted.
    virtual void ProgressFinished() {}
};

// The shortest time between two KeepAlive calls, and how many pixels pass between two
// looks at the clock.
inline constexpr std::uint64_t kKeepAliveIntervalMs = 10;
inline constexpr int kPixelsPerClockRead = 16;

enum class GenerationOutcome {
    Written,    // the output file is complete
    NotSaved,   // the user declined to choose a file: nothing was written
    Cancelled,  // stopped during the job: no output file is left
};

struct GenerationResult {
    GenerationOutcome outcome = GenerationOutcome::NotSaved;
    PostprocessorSettings settings;
    std::filesystem::path outputFile;
    std::int64_t pointCount = 0;  // non-empty GetPixel results (lead-ins not counted)
    // The summary's figures; its points are pointCount - h + 1.
    GenerationSummary summary;
    // How the scan ran: the shares its rows were split into (1: on one thread), how
    // many of them were run again (in part or whole) by the module before them, and
    // the rows run again.
    int shares = 1;
    int sharesRunAgain = 0;
    int rowsRunAgain = 0;
};

// How a generation may use the machine.
struct GenerationOptions {
    // The threads the scan may run on; 1 runs it on the calling thread alone.
    int jobs = 1;
    // The fewest pixels worth a thread of their own.
    std::int64_t minPixelsPerJob = std::int64_t{1} << 16;
};

// As many threads as the machine has cores (at least one, at most
// kMaxGenerationJobs).
int DefaultGenerationJobs();

// The eight statements that give the script the job's parameters, in their order:
// "Feedrate =300", "Burn_time =1", "Image_Width =590", "Image_Height =465",
// "Pixel_Size =0.2", "LaserPower =255", "CutContur =-1" (or 0), "CutVal =1". The burn
// time, feed rate and passes are converted first ("'%s' is not a valid integer value",
// in that order) and go in decimal; the dot size goes as typed, so it must have been
// converted (StrToFloat) before. Nothing but a number reaches the script as code.
std::vector<std::string> ParameterStatements(const GcodeJob& job, int width, int height);

// Refuses a FILE_EXTENSION that would put the program outside the chosen folder or
// cut its name short: one holding "/", "\\", ".." or NUL.
void CheckFileExtension(std::string_view extension);

// Evaluates the post-processor's declared values in the order the generation does.
PostprocessorSettings EvaluatePostprocessorSettings(ScriptHost& host);

// With several jobs the scan's rows are shared among threads, each with a module of
// its own from host.NewWorker(), set up as the first one; every share's output is
// checked to be what one module running the whole scan writes (the module's state
// where the share begins is compared), and a share that cannot be shown so is run
// again by the module before it. The program is the same byte for byte however many
// jobs run; a post-processor whose state cannot be compared (a global holding an
// object, the clock read) runs on one thread. Cancel reaches every thread; a script's
// error is the one the single module meets first.
GenerationResult GenerateGcode(const GcodeJob& job, const std::filesystem::path& script,
                               GenerationPictures pictures, ScriptHost& host,
                               GenerationObserver& observer, const TClock& clock,
                               const GenerationOptions& options = {});

}  // namespace pyrolux

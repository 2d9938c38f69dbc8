// pyrolux-gcode: the generator from the command line, for batch work and for trying a
// post-processor without the window. It runs the same library routine as the window's
// "generate" command, with the window's first-start defaults, and reads no settings.
//
// Exit status: 0 when the program is written, 1 on an error (one line on standard
// error), 2 on a bad command line. Ctrl-C (or SIGTERM, or the terminal closing) stops
// the job like the window's Cancel: no file is left, and the program then ends through
// the signal, as shells expect.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/picture_steps.h"
#include "core/error.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "core/user_folders.h"
#include "gcode/generator.h"
#include "gcode/output_file.h"
#include "gcode/picture_colour.h"
#include "gcode/postprocessor_file.h"
#include "gcode/script_host.h"
#include "image/bitmap.h"
#include "image/bmp.h"
#include "image/picture_file.h"
#include "quickPixel/quick_pixels.h"
#include "tools/picture_size.h"
#include "vbscript/script_control.h"

namespace {

using namespace pyrolux;
namespace fs = std::filesystem;

constexpr const char* kProgram = "pyrolux-gcode";

constexpr const char* kHelp =
    R"(Usage: pyrolux-gcode PICTURE -p POSTPROCESSOR [options] [picture steps]
       pyrolux-gcode PICTURE [picture steps] --save-picture FILE.bmp

Turns a picture into a G-code program, one post-processor call per pixel, exactly as
the window's "generate" command does.

  PICTURE                a .bmp file (the extension in any case), or a JPEG file
  -p, --postprocessor P  the name of a post-processor in the postprocessor/ folder
                         beside this program (as the window lists it, e.g.
                         "GRBL Laser"; for an installed program the user's own
                         ~/.local/share/Pyrolux/postprocessor/ comes first), or the
                         path of a .ppc file; once it has loaded, a .ppc file is
                         rewritten in its normal form (CR LF, no byte-order mark)
                         as the window does when it loads a post-processor; a file
                         of another name, or one shipped with an installed
                         program, is never changed
  -o, --output FILE      the exact path of the program to write; an existing regular
                         file is replaced (through a symbolic link: the file it
                         points to), never the picture, the post-processor, a
                         folder or a device (default: beside the picture, its name
                         with the extension replaced by the post-processor's)
      --dot-size MM      the size of one dot in millimetres, above 0 and at most 9999
                         (default 0.2)
      --feed F           the feed rate in mm/min (default 300)
      --burn-time MS     the burn time of a dot in milliseconds (default 1)
      --power P          the laser power, 0 to 65535 (default 255)
      --zero WHERE       the machine's X0 Y0: bottom-left (default), top-left,
                         bottom-right, top-right or centre
      --contour PASSES   cut along the picture's frame at the end, PASSES times
                         (default: no contour cut); 0 or less gives the frame's
                         rapid move and the post-processor's LASER_CUT line only
      --canvas W,H       put the picture, centred, on a white canvas of W x H
                         millimetres at the dot size (a smaller canvas cuts the
                         picture's edges off), right after the picture is
                         loaded, before the picture steps
      --memory-limit MB  the memory the post-processor's script may take, in MiB
                         (default 1024); beyond it the job ends in "Out of memory"
                         (the extra threads of --jobs share as much again)
      --jobs N           the threads that share the scan's rows, 1 to 256 (default:
                         one per core); the program is the same byte for byte with
                         any number; a post-processor that reads the clock, keeps
                         an object or runs Execute runs on one thread
  -h, --help             show this text

Picture steps, applied in the order given, each on the result of the one before,
as the window's commands followed by Apply:
)";

constexpr const char* kHelpEnd = R"(
The summary goes to standard output, a progress bar to standard error when it is a
terminal. A colour picture gets a warning on standard error: the post-processor
receives the blue byte of each pixel, so make dots (--filter dots) or black and white
(--filter bw) of it first unless that byte is what you mean. Ctrl-C stops the job
and leaves no file.
Exit status: 0 done, 1 error, 2 bad command line.
)";

// The --canvas step: the new width and height in millimetres.
struct CanvasStep {
    long double width = 0;
    long double height = 0;
};

struct Options {
    fs::path picture;
    std::optional<CanvasStep> canvas;
    std::string postprocessor;
    std::optional<fs::path> output;
    GcodeJob job;
    TPicturePlan steps;
    std::int32_t memoryLimitMiB = kDefaultScriptMemoryMiB;
    int jobs = DefaultGenerationJobs();
    bool help = false;
};

// ---- the command line ------------------------------------------------------------

// An integer option's value, checked against its range.
std::int32_t IntegerOption(std::string_view option, const std::string& text, std::int32_t low,
                           std::int32_t high) {
    std::int32_t value = 0;
    try {
        value = StrToInt(text);
    } catch (const Error& e) {
        throw UsageError(std::string(option) + ": " + e.what());
    }
    if (value < low || value > high)
        throw UsageError(std::string(option) + " must be from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return value;
}

constexpr double kMaxDotSize = 9999;

std::string DotSizeOption(const std::string& text) {
    double value = 0;
    try {
        value = StrToFloat(text);
    } catch (const Error& e) {
        throw UsageError(std::string("--dot-size: ") + e.what());
    }
    if (!(value > 0)) throw UsageError("--dot-size must be greater than 0");
    // The window's dot-size field takes no more either: beyond it the coordinates of
    // a job leave every machine's range and are written with exponents.
    if (value > kMaxDotSize) throw UsageError("--dot-size must be at most 9999 mm");
    return text;
}

ZeroPoint ZeroOption(std::string_view text) {
    if (text == "bottom-left") return ZeroPoint::BottomLeft;
    if (text == "top-left") return ZeroPoint::TopLeft;
    if (text == "bottom-right") return ZeroPoint::BottomRight;
    if (text == "top-right") return ZeroPoint::TopRight;
    if (text == "centre" || text == "center") return ZeroPoint::Centre;
    throw UsageError("--zero must be bottom-left, top-left, bottom-right, top-right or centre");
}

// "W,H": two numbers of millimetres.
CanvasStep CanvasOption(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
        throw UsageError("--canvas must be WIDTH,HEIGHT in millimetres, e.g. 100,150");
    try {
        return {StrToFloatExt(text.substr(0, comma)), StrToFloatExt(text.substr(comma + 1))};
    } catch (const Error& e) {
        throw UsageError(std::string("--canvas: ") + e.what());
    }
}

// The canvas in dots at the dot size, refused as the window refuses it: below one dot
// a side, or too large to be held.
std::pair<std::int64_t, std::int64_t> CanvasDots(const CanvasStep& canvas,
                                                 const std::string& dotSize) {
    const long double d = StrToFloatExt(dotSize);
    std::int64_t width = 0, height = 0;
    try {
        width = MillimetresToDots(canvas.width, d);
        height = MillimetresToDots(canvas.height, d);
        CheckPictureSize(width, height);
    } catch (const TPictureSizeError& e) {
        throw UsageError("--canvas: " + std::to_string(e.Width) + " x " + std::to_string(e.Height) +
                         (e.Kind == TPictureSizeError::TooSmall ? " dots is below one dot a side"
                                                                : " dots is too large a picture"));
    } catch (const Error& e) {
        throw UsageError(std::string("--canvas: ") + e.what());
    }
    return {width, height};
}

// Integer options go to the script as plain decimal numbers, whatever form was typed
// ("$1F" or "0x1F" would not be VBScript).
constexpr std::int32_t kMaxInt = 2147483647;

Options ParseArguments(int argc, char** argv) {
    Options options;
    const std::vector<std::string> positional = ReadCommandLine(
        argc, argv, options.help,
        [&](const std::string& name, const std::optional<std::string>& value, const auto& take) {
            if (name == "-p" || name == "--postprocessor") options.postprocessor = take();
            else if (name == "-o" || name == "--output") options.output = fs::path(take());
            else if (name == "--dot-size") options.job.dotSize = DotSizeOption(take());
            else if (name == "--feed")
                options.job.feedRate = std::to_string(IntegerOption(name, take(), 1, kMaxInt));
            else if (name == "--burn-time")
                options.job.burnTime = std::to_string(IntegerOption(name, take(), 0, kMaxInt));
            else if (name == "--power")
                options.job.laserPower = IntegerOption(name, take(), 0, 65535);
            else if (name == "--zero") options.job.zeroPoint = ZeroOption(take());
            else if (name == "--jobs")
                options.jobs = IntegerOption(name, take(), 1, kMaxGenerationJobs);
            else if (name == "--memory-limit") {
                const auto mib = ParseScriptMemoryLimit(take());
                if (!mib)
                    throw UsageError("--memory-limit must be a whole number of MiB from 1 to " +
                                     std::to_string(kMaxScriptMemoryMiB));
                options.memoryLimitMiB = *mib;
            } else if (name == "--contour") {
                // Every passes count the generation takes: 0 or less cuts no pass.
                options.job.passes =
                    std::to_string(IntegerOption(name, take(), -kMaxInt - 1, kMaxInt));
                options.job.contourCut = true;
            } else if (name == "--canvas") {
                options.canvas = CanvasOption(take());
            } else if (const TPictureOption* step = FindPictureOption(name)) {
                if (step->valueName.empty() && value) throw UsageError(name + " takes no value");
                try {
                    AddPictureOption(options.steps, *step,
                                     step->valueName.empty() ? std::string() : take());
                } catch (const PictureOptionError& e) {
                    throw UsageError(e.what());
                }
            } else throw UsageError("unknown option " + name);
        });
    if (options.help) return options;
    if (positional.empty()) throw UsageError("no picture given");
    if (positional.size() > 1) throw UsageError("more than one picture given: " + positional[1]);
    if (options.postprocessor.empty() && !options.steps.savePicture)
        throw UsageError("no post-processor given (-p)");
    if (options.canvas) CanvasDots(*options.canvas, options.job.dotSize);
    options.picture = positional[0];
    return options;
}

// ---- the job ----------------------------------------------------------------------

// A name from the program's postprocessor/ folder (with or without ".ppc", as the
// folder's listing shows it; the user's own folder first, as in the window), or a path.
fs::path PostprocessorFile(const std::string& argument) {
    if (argument.find('/') != std::string::npos) return argument;
    if (argument.ends_with(".ppc")) {
        std::error_code ec;
        if (fs::exists(argument, ec)) return argument;
        return ResourceFile(PostprocessorFolders(), argument);
    }
    return ResourceFile(PostprocessorFolders(), argument + ".ppc");
}

// A message that does not name the file yet gets its name in front. It is made visible
// here already: a NUL from a script's error text would cut the message short.
[[noreturn]] void ThrowNamingFile(const fs::path& path, const std::exception& e) {
    const std::string message = VisibleText(ErrorText(e), TLineBreaks::Escaped);
    if (message.find(path.string()) != std::string::npos) throw Error(message);
    throw Error(path.string() + ": " + message);
}

// The picture on its canvas (--canvas, right after loading) with its steps done,
// saved where --save-picture asks.
TBitmap LoadPicture(const fs::path& path, const Options& options) {
    const TPicturePlan& steps = options.steps;
    TBitmap picture;
    try {
        picture = LoadPictureFile(path);
    } catch (const std::exception& e) {
        ThrowNamingFile(path, e);
    }
    if (options.canvas) {
        const auto [width, height] = CanvasDots(*options.canvas, options.job.dotSize);
        try {
            picture = PlaceOnCanvas(picture, width, height);
        } catch (const TPictureSizeError&) {
            throw Error("--canvas: " + std::to_string(width) + " x " + std::to_string(height) +
                        " dots is too large a picture for the memory");
        }
    }
    steps.Run(picture);
    if (steps.savePicture) {
        std::error_code ec;
        if (fs::equivalent(*steps.savePicture, path, ec))
            throw Error("--save-picture " + steps.savePicture->string() +
                        " would replace the picture");
        SaveBmpFile(picture, *steps.savePicture);
    }
    return picture;
}

// Set by SIGINT, SIGTERM or SIGHUP. The handler does nothing else, so it stays safe
// whatever it interrupts; the job looks at the flag between script calls (KeepAlive,
// ProgressChanged) and, through the engine's host hook, inside a script call that runs
// long.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int signal) { g_stopSignal = signal; }

// A signal that the caller has the program ignore stays ignored: nohup ignores SIGHUP,
// a shell script's background job SIGINT, and such a job is meant to carry on.
void CatchUnlessIgnored(int signal) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void InstallStopHandlers() {
    CatchUnlessIgnored(SIGINT);
    CatchUnlessIgnored(SIGTERM);
    CatchUnlessIgnored(SIGHUP);  // the terminal closed
}

// Ends the program through the signal that stopped it, so that a calling shell or
// script sees an interrupted program and not an ordinary failure.
[[noreturn]] void EndBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

// Refuses an output that would destroy an input, also through a link: the photo and
// the script must never become the program. Nor may it be anything but a regular file
// (a folder, /dev/null, a FIFO) or a write-protected one.
void CheckOutput(const fs::path& output, const Options& options, const fs::path& script) {
    std::error_code ec;
    if (fs::equivalent(output, options.picture, ec))
        throw Error("the output " + output.string() + " would replace the picture; choose " +
                    (options.output ? "another" : "one") + " with -o");
    if (fs::equivalent(output, script, ec))
        throw Error("the output " + output.string() + " would replace the post-processor; choose " +
                    (options.output ? "another" : "one") + " with -o");
    CheckOutputFile(output);
}

class CommandLineObserver final : public GenerationObserver {
public:
    CommandLineObserver(const Options& options, const fs::path& script, bool showBar)
        : options_(options), script_(script), showBar_(showBar) {}

    std::optional<fs::path> ChooseOutputFile(const PostprocessorSettings& settings) override {
        if (g_stopSignal) return std::nullopt;
        const fs::path output =
            options_.output ? *options_.output
                            : options_.picture.parent_path() /
                                  (options_.picture.stem().string() + "." + settings.fileExtension);
        CheckOutput(output, options_, script_);
        return output;
    }

    void ProgressStarted(int maximum) override {
        maximum_ = std::max(maximum, 1);
        Draw(0);
    }
    bool ProgressChanged(int rowsDone) override {
        Draw(rowsDone);
        return !g_stopSignal;
    }
    bool KeepAlive() override { return !g_stopSignal; }
    void ProgressFinished() override {
        if (showBar_ && drawn_ >= 0) std::fputs("\r\033[K", stderr);
        drawn_ = -1;
    }

private:
    void Draw(int rows) {
        if (!showBar_) return;
        const int percent = std::min(100, static_cast<int>(100LL * rows / maximum_));
        if (percent == drawn_) return;
        drawn_ = percent;
        constexpr int kWidth = 40;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%",
                     std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), percent);
        std::fflush(stderr);
    }

    const Options& options_;
    const fs::path script_;
    const bool showBar_;
    int maximum_ = 1;
    int drawn_ = -1;
};

// An error message on one line, with what a script or a file name put into it (escape
// sequences, line breaks, NUL) shown as visible escapes.
std::string OneLine(std::string_view text) { return VisibleText(text, TLineBreaks::Escaped); }

std::string WithUnixLineEnds(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

int Run(const Options& options) {
    if (options.postprocessor.empty()) {
        LoadPicture(options.picture, options);
        return 0;
    }
    const fs::path script = PostprocessorFile(options.postprocessor);
    std::error_code ec;
    if (!fs::exists(script, ec)) throw Error("no post-processor " + script.string());
    // A given output is checked before the work starts, not after the whole job.
    if (options.output) CheckOutput(*options.output, options, script);

    TBitmap picture = LoadPicture(options.picture, options);
    if (PictureHasColour(picture))
        std::fprintf(stderr,
                     "%s: warning: %s is a colour picture, not black and white or grey: the "
                     "post-processor receives the blue byte of each pixel (--filter dots or bw "
                     "makes dots of it first)\n",
                     kProgram, options.picture.string().c_str());
    TQuickPixels pixels;

    vbs::ScriptControl control;
    control.SetMemoryLimit(MemoryLimitBytes(options.memoryLimitMiB));
    control.SetHostHook([] {
        if (g_stopSignal) throw GenerationCancelled();
    });
    ScriptControlHost host(control);
    InstallStopHandlers();

    CommandLineObserver observer(options, script, ::isatty(STDERR_FILENO) == 1);
    TSteadyClock clock;
    GenerationResult result;
    try {
        GenerationOptions generation;
        generation.jobs = options.jobs;
        result = GenerateGcode(options.job, script, {picture, picture, pixels}, host, observer,
                               clock, generation);
    } catch (const vbs::ScriptError& e) {
        // The script's own errors say where in the script, not which script.
        ThrowNamingFile(script, e);
    }

    if (result.outcome != GenerationOutcome::Written) {
        std::fprintf(stderr, "%s: cancelled, no file written\n", kProgram);
        if (g_stopSignal) EndBySignal(g_stopSignal);
        return 1;
    }
    std::printf("%s\n", WithUnixLineEnds(SummaryText(result.summary, true)).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = ParseArguments(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, OneLine(e.what()).c_str(),
                     kProgram);
        return 2;
    }
    if (options.help) {
        std::fputs(kHelp, stdout);
        std::fputs(PictureOptionsHelp().c_str(), stdout);
        std::fputs(kHelpEnd, stdout);
        return 0;
    }
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, OneLine(e.what()).c_str());
        return 1;
    }
}

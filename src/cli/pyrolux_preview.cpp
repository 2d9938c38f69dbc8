// pyrolux-preview: what a G-code program will do on the machine, before it is sent
// there: the running time, the dots burnt, the distances travelled and the job's
// extent, and on request a picture of what is burnt.
//
// Exit status: 0 when the program was read, 1 on an error (one line on standard error),
// 2 on a bad command line.

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "core/error.h"
#include "core/numbers.h"
#include "core/text_encoding.h"
#include "gcode/machine_figures.h"
#include "gcode/machine_model.h"
#include "gcode/postprocessor_file.h"
#include "gcode/preview_picture.h"
#include "gcode/script_host.h"
#include "gcode/summary.h"
#include "vbscript/script_control.h"

namespace {

using namespace pyrolux;
namespace fs = std::filesystem;

// Turns one command line into a printed report on a G-code file, and into a PNG when an output
// path is given. main first has ParseArguments fill an Options, which Run then only reads. Run
// collects the machine figures, from a post-processor script if one is named, passes them with the
// dot size to PreviewGcodeFile, and prints the report it gets back. Errors travel as exceptions: a
// UsageError from parsing ends in status 2, anything derived from std::exception that Run throws
// in status 1.
constexpr const char* kProgram = "pyrolux-preview";

// The defaults quoted here are plain text: the 0.2 must be kept in step with Options::dotSize by
// hand.
constexpr const char* kHelp = R"(Usage: pyrolux-preview FILE [options]

Follows a G-code program on the machine and tells what it will do: the running time,
the number of dots burnt, how far the head travels with the tool off and on, and the
extent of the job. With -o it draws what is burnt, one pixel a dot.

  FILE                   the G-code program (any extension)
  -o, --output PNG       draw the burnt dots into this PNG file (white where nothing
                         is burnt, darker where more is burnt); an existing file is
                         replaced
      --dot-size MM      the size of one dot in millimetres (default 0.2): the grid
                         the burnt dots are counted and drawn on
  -p, --postprocessor P  take the machine's rapid rate, acceleration and dwell unit
                         from this post-processor (a name in the postprocessor/
                         folder beside this program, or the path of a .ppc file);
                         without it, a typical hobby GRBL machine: 3000 mm/min,
                         500 mm/s², G4 P in seconds
  -h, --help             show this text

A laser burns while it is on (M3 or M4 with S above 0) during feed moves and dwells; a
cutter or hot tip burns below Z 0. The running time counts the acceleration of every
move and a stop wherever the direction changes.
Exit status: 0 done, 1 error, 2 bad command line.
)";

// An empty postprocessor selects the default machine figures, and an output without a value means
// that no picture is made. When help is set, program may still be empty.
struct Options {
    fs::path program;
    std::optional<fs::path> output;
    double dotSize = 0.2;
    std::string postprocessor;
    bool help = false;
};

double DotSizeOption(const std::string& text) {
    double value = 0;
    try {
        value = StrToFloat(text);
    } catch (const Error& e) {
        // Rethrown as a UsageError because main's handler around ParseArguments catches that type,
        // which gives a malformed number status 2 like other command-line mistakes.
        throw UsageError(std::string("--dot-size: ") + e.what());
    }
    // Written as !(value > 0) rather than value <= 0 so that NaN, for which every ordering
    // comparison is false, is refused too; isfinite then refuses infinity.
    if (!(value > 0) || !std::isfinite(value))
        throw UsageError("--dot-size must be greater than 0");
    return value;
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    // The lambda receives an option's name and calls take() for its value. A repeated option
    // overwrites the earlier one: --dot-size 0.1 --dot-size 0.5 leaves 0.5.
    const std::vector<std::string> positional = ReadCommandLine(
        argc, argv, options.help,
        [&](const std::string& name, const std::optional<std::string>&, const auto& take) {
            if (name == "-o" || name == "--output") options.output = fs::path(take());
            else if (name == "--dot-size") options.dotSize = DotSizeOption(take());
            else if (name == "-p" || name == "--postprocessor") options.postprocessor = take();
            else throw UsageError("unknown option " + name);
        });
    // Leaves before the operand checks, so that --help works without a FILE.
    if (options.help) return options;
    if (positional.empty()) throw UsageError("no G-code file given");
    if (positional.size() > 1)
        throw UsageError("more than one G-code file given: " + positional[1]);
    options.program = positional[0];
    return options;
}

// A post-processor named as the window lists it (with or without ".ppc"), or a path.
fs::path ScriptPath(const std::string& argument) {
    // A slash marks a path, which is used as it stands. Otherwise "laser.ppc" means the file in
    // the current folder if there is one, else the one in the post-processor folder, while a bare
    // "laser" is looked up only in the latter, as "laser.ppc".
    if (argument.find('/') != std::string::npos) return argument;
    std::error_code ec;
    if (argument.ends_with(".ppc"))
        return fs::exists(argument, ec) ? fs::path(argument) : PostprocessorFolder() / argument;
    return PostprocessorFolder() / (argument + ".ppc");
}

MachineFigures FiguresFor(const std::string& postprocessor) {
    if (postprocessor.empty()) return {};
    const fs::path script = ScriptPath(postprocessor);
    std::error_code ec;
    if (!fs::exists(script, ec)) throw Error("no post-processor " + script.string());
    // The host is built on the control, so the control is declared first and is destroyed last.
    vbs::ScriptControl control;
    ScriptControlHost host(control);
    try {
        return LoadMachineFigures(host, script);
    } catch (const std::exception& e) {
        // Puts the script's path before the message, so that a script failure isn't taken for an
        // error in the G-code file.
        throw Error(script.string() + ": " + e.what());
    }
}

// Millimetres to a thousandth, without trailing zeros.
std::string Mm(double value) { return FloatToStr(std::round(value * 1000) / 1000 + 0.0); }

// Each number is rounded on its own, so the printed size can differ by about a thousandth from the
// difference of the printed edges.
std::string ExtentText(const Extent& e) {
    return "X " + Mm(e.left) + " to " + Mm(e.right) + ", Y " + Mm(e.bottom) + " to " + Mm(e.top) +
           " (" + Mm(e.Width()) + " x " + Mm(e.Height()) + " mm)";
}

// An error message on one line, with what a file name or a G-code line put into it
// (escape sequences, line breaks, NUL) shown as visible escapes.
std::string OneLine(std::string_view text) { return VisibleText(text, TLineBreaks::Escaped); }

int Run(const Options& options) {
    PreviewOptions preview;
    preview.figures = FiguresFor(options.postprocessor);
    preview.dotSize = options.dotSize;
    preview.picture = options.output.has_value();
    if (options.output) {
        std::error_code ec;
        // Compares the files themselves, not the spelling of their paths, so a link to the program
        // is caught as well. An output that doesn't exist yet sets ec instead of throwing, and the
        // run goes on.
        if (fs::equivalent(*options.output, options.program, ec))
            throw Error("the output " + options.output->string() +
                        " would replace the G-code file");
    }
    const std::optional<GcodePreview> result = PreviewGcodeFile(options.program, preview);
    const MachineReport& r = result->report;
    const RunningTime t = SplitRunningTime(r.seconds);
    // The casts match %lld whatever integer types the fields have. The total in parentheses is
    // rounded to a tenth: 3661.26 is printed as 3661.3.
    std::printf("Running time: %lld h %lld min %lld s (%s s)\n", static_cast<long long>(t.hours),
                static_cast<long long>(t.minutes), static_cast<long long>(t.seconds),
                FloatToStr(std::round(r.seconds * 10) / 10).c_str());
    std::printf("Burnt points: %lld (dots of %s mm)\n", static_cast<long long>(r.burntPoints),
                FloatToStr(options.dotSize).c_str());
    std::printf("Travel: %s mm with the tool off, %s mm with it on\n", Mm(r.travelOff).c_str(),
                Mm(r.travelOn).c_str());
    // The edges are printed only when any is set. The temporary string behind c_str() lives until
    // printf returns.
    std::printf("Extent: %s\n", r.travel.any ? ExtentText(r.travel).c_str() : "no moves");
    std::printf("Burnt: %s\n", r.burnt.any ? ExtentText(r.burnt).c_str() : "nothing");
    if (options.output) {
        // Saved after the report is printed, so a failed write still leaves the figures on
        // standard output, with status 1 and no "Picture" line.
        SaveBurnPng(result->picture, *options.output);
        std::printf("Picture: %s (%d x %d dots)\n", options.output->string().c_str(),
                    result->picture.width, result->picture.height);
    }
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
        return 0;
    }
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, OneLine(e.what()).c_str());
        return 1;
    }
}

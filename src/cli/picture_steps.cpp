/*
 * Turns picture options into a TPicturePlan and then runs that plan on a picture. The command line
 * looks an option up in one table and hands its value to the table's adder, which checks it and
 * either appends a closure to the steps or sets a single field of the plan. Closures hold their
 * parsed values by copy, so nothing of the command line is needed when the plan runs later.
 * Running takes the steps in order, then the gamma, then the filter, all on one picture and one
 * random generator. The same table also supplies the help lines.
 */
#include "cli/picture_steps.h"

#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

#include "core/error.h"
#include "core/numbers.h"
#include "filters/dither.h"
#include "filters/dot_correction.h"
#include "filters/dot_picture.h"
#include "filters/gamma.h"
#include "filters/kernel_dots.h"
#include "filters/mark_edges.h"
#include "filters/mosaic.h"
#include "filters/ordered_diffusion.h"
#include "filters/ordered_threshold.h"
#include "filters/random_diffusion.h"
#include "filters/random_threshold.h"
#include "filters/scatter.h"
#include "filters/threshold.h"
#include "filters/to_grey.h"
#include "filters/vignette.h"
#include "image/geometry.h"

namespace pyrolux {

namespace {

// Puts the option's name in front of the reason, so callers pass only the rest of the sentence.
// Being noreturn, it can close an if/else chain without leaving a variable unset afterwards.
[[noreturn]] void Bad(std::string_view option, const std::string& why) {
    throw PictureOptionError(std::string(option) + " " + why);
}

// Both bounds are included. The text in `what` is placed inside the message, so it must read well
// after "needs": a vignette band of 300 gives "--vignette needs a band from 1 to 250".
int IntegerIn(std::string_view option, std::string_view text, int low, int high,
              std::string_view what) {
    int value = 0;
    try {
        // A parse failure is rethrown as PictureOptionError because that is the type the command
        // line catches around an adder and turns into a UsageError; a plain Error would get past
        // that handler.
        value = StrToInt(text);
    } catch (const Error& e) {
        throw PictureOptionError(std::string(option) + ": " + e.what());
    }
    if (value < low || value > high)
        Bad(option, std::string("needs ") + std::string(what) + " from " + std::to_string(low) +
                        " to " + std::to_string(high));
    return value;
}

double NumberOf(std::string_view option, std::string_view text) {
    double value = 0;
    try {
        value = StrToFloat(text);
    } catch (const Error& e) {
        throw PictureOptionError(std::string(option) + ": " + e.what());
    }
    // A NaN compares false with both bounds, so it would slip through a later range test such as
    // the one for gamma.
    if (!std::isfinite(value)) Bad(option, "needs a finite number");
    return value;
}

// A step that works at 24 bits per pixel, as the window's command does, and returns
// to 32.
template <typename Work>
TPictureStep At24(Work work) {
    // The closure outlives the adder that made it, hence the copy of `work`. The format goes back
    // to 32 bits at the end because the next step, the gamma or the filter expects it.
    return [work](TBitmap& picture, TRandomGenerator& random) {
        picture.SetPixelFormat(TPixelFormat::pf24bit);
        work(picture, random);
        picture.SetPixelFormat(TPixelFormat::pf32bit);
    };
}

// A filter that writes its dots into a work picture, here the picture itself.
template <typename Filter>
TPictureStep InPlace(Filter filter) {
    return [filter](TBitmap& picture, TRandomGenerator& random) { filter(picture, random); };
}

// ---- the options --------------------------------------------------------------------

void AddCorrect(TPicturePlan& plan, const std::string& value) {
    // Splits the value at its commas and insists on exactly three parts before any number is read.
    // The correction is built in braces, so the numbers are checked from left to right and the
    // first bad one is reported.
    constexpr std::string_view kName = "--correct";
    std::array<std::string, 3> parts;
    std::istringstream in(value);
    std::size_t n = 0;
    for (std::string part; std::getline(in, part, ',');) {
        // Tested before the store, so that a fourth part, as in "1,2,3,4", cannot be written past
        // the end of the array.
        if (n == parts.size()) Bad(kName, "needs three values B,C,S");
        parts[n++] = part;
    }
    // getline yields no empty last part, so "1,2,3," also ends with n at 3; only the look at the
    // final character rejects it. An empty value leaves n at 0.
    if (n != parts.size() || (!value.empty() && value.back() == ','))
        Bad(kName, "needs three values B,C,S");
    const TToneCorrection correction{IntegerIn(kName, parts[0], -200, 200, "the brightness"),
                                     IntegerIn(kName, parts[1], -100, 100, "the contrast"),
                                     IntegerIn(kName, parts[2], -100, 100, "the sharpness")};
    plan.steps.push_back([correction](TBitmap& picture, TRandomGenerator&) {
        TBitmap scratch;
        CorrectTone(picture, correction, picture, scratch);
    });
}

void AddScatter(TPicturePlan& plan, const std::string& value) {
    int range = 0;
    // The number is one more than the furthest shift that the help promises: 2 for up to 1 pixel,
    // 5 for up to 4.
    if (value == "weak") range = 2;        // "Слабый разброс"
    else if (value == "glass") range = 5;  // "Мутное стекло"
    else Bad("--scatter", "must be weak or glass");
    plan.steps.push_back(At24([range](TBitmap& picture, TRandomGenerator& random) {
        ScatterPixels(picture, range, range, clWhite, random);
    }));
}

void AddMosaic(TPicturePlan& plan, const std::string&) {
    plan.steps.push_back(At24([](TBitmap& picture, TRandomGenerator&) { Mosaic(picture, 6, 6); }));
}

void AddEdges(TPicturePlan& plan, const std::string& value) {
    // No level means that the text was not accepted. An empty text is not an error here: by the
    // option's help it stands for 255.
    const std::optional<std::uint8_t> level = EdgeLevelFromAnswer(value);
    if (!level) Bad("--edges", "needs an integer grey level (0 black, 255 white): '" + value + "'");
    const std::uint8_t g = *level;
    plan.steps.push_back(At24([g](TBitmap& picture, TRandomGenerator&) { MarkEdges(picture, g); }));
}

void AddMirror(TPicturePlan& plan, const std::string& value) {
    TMirrorDirection direction{};
    if (value == "h") direction = TMirrorDirection::LeftRight;
    else if (value == "v") direction = TMirrorDirection::TopBottom;
    else Bad("--mirror", "must be h (left to right) or v (top to bottom)");
    // Does not use At24: the mirror works in the format it is given, and the picture is set to 32
    // bits afterwards to keep the rule for steps.
    plan.steps.push_back([direction](TBitmap& picture, TRandomGenerator&) {
        MirrorBitmap(picture, direction);
        picture.SetPixelFormat(TPixelFormat::pf32bit);
    });
}

void AddRotate(TPicturePlan& plan, const std::string& value) {
    double angle = NumberOf("--rotate", value);
    // 270 clockwise is the same turn as -90. Only this one angle is replaced; another negative
    // angle, such as -45, is passed on as typed.
    if (angle == -90) angle = 270;  // the window's anticlockwise quarter turn
    plan.steps.push_back([angle](TBitmap& picture, TRandomGenerator&) {
        picture.SetPixelFormat(TPixelFormat::pf24bit);
        RotateBitmap(picture, clWhite, angle);
        picture.SetPixelFormat(TPixelFormat::pf32bit);
    });
}

void AddInvert(TPicturePlan& plan, const std::string&) {
    plan.steps.push_back([](TBitmap& picture, TRandomGenerator&) { InvertBitmap(picture); });
}

void AddVignette(TPicturePlan& plan, const std::string& value) {
    constexpr std::string_view kName = "--vignette";
    // Starting with one empty part makes the list never empty, so parts[0] can be read even for an
    // empty value. Unlike the getline split of --correct, this one keeps an empty last part: "20,"
    // gives "20" and "", and the empty shape is then refused.
    std::vector<std::string> parts(1);
    for (const char c : value) {
        if (c == ',') parts.emplace_back();
        else parts.back() += c;
    }
    if (parts.size() > 3) Bad(kName, "takes B[,rect|ellipse[,R]]");
    const int band = IntegerIn(kName, parts[0], 1, 250, "a band");
    // Parts that are left out keep the defaults of TVignetteShape, so "20" alone is a rectangular
    // frame with the default radius.
    TVignetteShape shape;
    if (parts.size() > 1) {
        if (parts[1] == "ellipse") shape.Rectangular = false;
        else if (parts[1] != "rect") Bad(kName, "needs the shape rect or ellipse");
    }
    if (parts.size() > 2) {
        // The shape has been read by now, so "20,ellipse,30" is refused here before its radius is
        // looked at.
        if (!shape.Rectangular) Bad(kName, "takes a radius only with rect");
        shape.Radius = IntegerIn(kName, parts[2], 1, 1000, "a radius");
    }
    plan.steps.push_back([band, shape](TBitmap& picture, TRandomGenerator&) {
        // A fresh state for each run, so nothing carries over between two vignette steps or two
        // runs of a plan.
        TVignetteState state;
        ApplyVignette(picture, band, shape, state, picture);
    });
}

void AddSeed(TPicturePlan& plan, const std::string& value) {
    std::uint32_t seed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
    // All the text must be used up: "12x" stops early, "-1" has no valid start for an unsigned
    // number, and 4294967296 is out of range. The plan keeps a single seed, so the last --seed
    // wins and covers the steps before it too.
    if (value.empty() || error != std::errc() || end != value.data() + value.size())
        Bad("--seed", "needs a whole number from 0 to 4294967295: '" + value + "'");
    plan.seed = seed;
}

void AddGamma(TPicturePlan& plan, const std::string& value) {
    const double gamma = NumberOf("--gamma", value);
    // Both limits are allowed. The message spells them out as text, so it has to change along with
    // the two constants.
    if (gamma < kMinGamma || gamma > kMaxGamma) Bad("--gamma", "must be from 0.2 to 5");
    plan.gamma = gamma;
}

struct NamedFilter {
    std::string_view name;
    TPictureStep step;
};

const std::vector<NamedFilter>& Filters() {
    // Built once, on the first call. The "none" entry holds an empty step, which Run skips; so a
    // later "--filter none" cancels an earlier filter.
    static const std::vector<NamedFilter> filters = {
        {"none", {}},
        {"dots", InPlace([](TBitmap& p, TRandomGenerator&) { DitherToDots(p, p); })},
        {"bw", InPlace([](TBitmap& p, TRandomGenerator&) { BlackAndWhite(p, p); })},
        {"grey", At24([](TBitmap& p, TRandomGenerator&) { ToGrey(p); })},
        {"dull", InPlace([](TBitmap& p, TRandomGenerator& r) { RandomThreshold(p, p, r); })},
        {"spread", InPlace([](TBitmap& p, TRandomGenerator& r) { RandomDiffusion(p, p, r); })},
        {"cross1", InPlace([](TBitmap& p, TRandomGenerator&) {
             // The enumerators count the side of the pattern and the option names count from 1, so
             // they differ by one: cross1 is 2 x 2, cross2 is 3 x 3, cross3 is 4 x 4.
             OrderedThreshold(p, p, TCrossPattern::Cross2);
         })},
        {"cross2", InPlace([](TBitmap& p, TRandomGenerator&) {
             OrderedThreshold(p, p, TCrossPattern::Cross3);
         })},
        {"cross3", InPlace([](TBitmap& p, TRandomGenerator&) {
             OrderedThreshold(p, p, TCrossPattern::Cross4);
         })},
        {"cross4", InPlace([](TBitmap& p, TRandomGenerator&) { OrderedDiffusion(p, p); })},
        {"dot-picture", InPlace([](TBitmap& p, TRandomGenerator&) {
             PrepareDotPicture(p);
             DitherToDots(p, p);
         })},
        {"atkinson",
         InPlace([](TBitmap& p, TRandomGenerator&) { KernelDots(p, p, TDotKernel::Atkinson); })},
        {"jjn", InPlace([](TBitmap& p, TRandomGenerator&) {
             KernelDots(p, p, TDotKernel::JarvisJudiceNinke);
         })},
        {"stucki",
         InPlace([](TBitmap& p, TRandomGenerator&) { KernelDots(p, p, TDotKernel::Stucki); })},
        {"sierra",
         InPlace([](TBitmap& p, TRandomGenerator&) { KernelDots(p, p, TDotKernel::Sierra); })},
    };
    return filters;
}

std::string FilterNames() {
    std::string names;
    for (const NamedFilter& f : Filters())
        names += (names.empty() ? "" : ", ") + std::string(f.name);
    return names;
}

void AddFilter(TPicturePlan& plan, const std::string& value) {
    for (const NamedFilter& f : Filters())
        if (f.name == value) {
            // Replaces the filter of an earlier --filter instead of adding to it.
            plan.filter = f.step;
            return;
        }
    Bad("--filter", "must be one of " + FilterNames());
}

void AddSavePicture(TPicturePlan& plan, const std::string& value) {
    std::filesystem::path path(value);
    // A file named just ".bmp" has no extension by the rules of std::filesystem and is refused.
    std::string extension = path.extension().string();
    // Only this copy is lowered, so "A.BMP" is accepted and saved under the name as typed. The
    // cast to unsigned char is needed because tolower is undefined for negative values other than
    // EOF.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".bmp") Bad("--save-picture", "must name a .bmp file: '" + value + "'");
    plan.savePicture = path;
}

// The order of --help.
constexpr TPictureOption kOptions[] = {
    {"--correct", "B,C,S",
     "brightness -200..200, contrast -100..100 and sharpness -100..100, as\n"
     "the sliders of the dot-correction panel set them",
     AddCorrect},
    {"--scatter", "weak|glass", "scatter the pixels by up to 1 (weak) or 4 (glass) pixels",
     AddScatter},
    {"--mosaic", "", "cells of 6 x 6 pixels of one colour each", AddMosaic},
    {"--edges", "G",
     "draw the boundaries between colours in grey level G (0 black,\n"
     "255 white; an empty G is 255, others count modulo 256)",
     AddEdges},
    {"--mirror", "h|v", "mirror left to right (h) or top to bottom (v)", AddMirror},
    {"--rotate", "A",
     "turn by A degrees clockwise: 90 and -90 are exact quarter turns, any\n"
     "other angle a general rotation on a white background",
     AddRotate},
    {"--invert", "", "invert the colours", AddInvert},
    {"--vignette", "B[,rect|ellipse[,R]]",
     "fade the picture into white towards its border over a band of B pixels\n"
     "(1 to 250), as the window's vignette: rect (default) rounds the frame's\n"
     "corners with a radius of R pixels (1 to 1000, default 50), ellipse makes\n"
     "the frame an ellipse",
     AddVignette},
    {"--seed", "N",
     "what the scatter steps reseed the random generator with (0 to\n"
     "4294967295; default: the clock), so that a run can be repeated",
     AddSeed},
    {"--gamma", "X",
     "raise the picture to the gamma X (0.2 to 5; above 1 lighter mid-tones)\n"
     "just before the --filter step",
     AddGamma},
    {"--filter", "F",
     "the last step, whatever its place: none (default), dots\n"
     "(Floyd-Steinberg), bw (black and white), grey, dull (random threshold),\n"
     "spread (diffusion with random threshold), cross1, cross2, cross3\n"
     "(ordered 2 x 2, 3 x 3, 4 x 4), cross4 (diffusion with the 4 x 4 order),\n"
     "dot-picture (strong contrast and sharpening, then dots), atkinson, jjn\n"
     "(Jarvis-Judice-Ninke), stucki, sierra",
     AddFilter},
    {"--save-picture", "FILE.bmp",
     "write the prepared picture as a 32-bit BMP file; with it -p may be\n"
     "left out, and then no G-code is written",
     AddSavePicture},
};

}  // namespace

// The generator is local, so every run starts from the same state, and the filter draws from it
// after whatever the steps have drawn.
void TPicturePlan::Run(TBitmap& picture) const {
    TRandomGenerator random;
    random.SetFixedSeed(seed);
    for (const TPictureStep& step : steps) step(picture, random);
    if (gamma) AdjustGamma(picture, *gamma);
    if (filter) filter(picture, random);
}

// The name must match exactly, case included. The pointer leads into the constant table, so it
// stays valid and must not be freed.
const TPictureOption* FindPictureOption(std::string_view name) {
    for (const TPictureOption& option : kOptions)
        if (option.name == name) return &option;
    return nullptr;
}

// The adders check the whole value before they touch the plan, so a throw leaves the plan as it
// was.
void AddPictureOption(TPicturePlan& plan, const TPictureOption& option, const std::string& value) {
    option.add(plan, value);
}

std::string PictureOptionsHelp() {
    constexpr std::size_t kColumn = 25;
    std::string help;
    for (const TPictureOption& option : kOptions) {
        std::string head = "      " + std::string(option.name);
        if (!option.valueName.empty()) head.append(" ").append(option.valueName);
        std::string_view text = option.help;
        bool first = true;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end);
            // A head of at most 23 characters shares its line with the first help line, which
            // leaves at least two spaces between them. "--seed N" with its indent is 14 long and
            // gets 11 spaces; the vignette's head is 37 long and takes a line of its own.
            if (first && head.size() < kColumn - 1) {
                help += head + std::string(kColumn - head.size(), ' ');
            } else {
                if (first) help += head + "\n";
                help += std::string(kColumn, ' ');
            }
            help += std::string(line) + "\n";
            first = false;
            // The last line has no newline after it; the empty view then ends the loop.
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        }
    }
    return help;
}

}  // namespace pyrolux

#pragma once
// The window's picture commands as command-line options: each option either adds a
// step, applied in the order given, each on the result of the one before (as if each
// window command were followed by Apply), or sets how the steps run. A new step is one
// entry of the table in picture_steps.cpp.
//
// The random generator starts at state 0 for every run, as at the window's start, so
// the random filters give the same dots on every run; --seed fixes what the scatter
// steps reseed it with (by default the clock, as in the window).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/random.h"
#include "image/bitmap.h"

namespace pyrolux {

// A bad value of a picture option; the message names the option.
class PictureOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One step: changes the picture (32 bits per pixel before and after).
using TPictureStep = std::function<void(TBitmap& picture, TRandomGenerator& random)>;

// What the picture options of one command line ask for.
struct TPicturePlan {
    std::vector<TPictureStep> steps;  // in the order given
    std::optional<double> gamma;      // just before the filter
    TPictureStep filter;              // --filter: always the last step (none when empty)
    std::optional<std::uint32_t> seed;
    std::optional<std::filesystem::path> savePicture;

    // Runs the steps on the picture with a generator that starts at state 0.
    void Run(TBitmap& picture) const;
};

struct TPictureOption {
    std::string_view name;       // "--mosaic"
    std::string_view valueName;  // "B,C,S"; empty for an option without value
    std::string_view help;       // its lines in --help, after the name column
    void (*add)(TPicturePlan& plan, const std::string& value);
};

// The picture option of this name, or null.
const TPictureOption* FindPictureOption(std::string_view name);

// Reads the option's value (empty for an option without one) into the plan; a bad
// value raises PictureOptionError.
void AddPictureOption(TPicturePlan& plan, const TPictureOption& option, const std::string& value);

// The lines of --help for every picture option.
std::string PictureOptionsHelp();

}  // namespace pyrolux

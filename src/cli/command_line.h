#pragma once
// The command line of the programs, read one way: an option is "--name value",
// "--name=value" or "-x value"; "--" ends the options; "-h" and "--help" ask for the
// help; everything else (also "-" alone) is positional. A bad command line is a
// UsageError, which the programs report with exit status 2.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pyrolux {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline bool LooksLikeOption(const std::string& arg) {
    if (arg.starts_with("--")) return true;
    return arg.size() >= 2 && arg[0] == '-' &&
           ((arg[1] >= 'a' && arg[1] <= 'z') || (arg[1] >= 'A' && arg[1] <= 'Z'));
}

// Walks the arguments: `onOption(name, value, take)` for each option, where `value`
// holds the text after "=" and `take()` gives the option's value (that text, or the
// next argument; "NAME needs a value" when there is none, or when the next argument is
// an option: "--name" or "-" and a letter, as in "-p -o x.nc"; a negative number such
// as "--rotate -90" is a value). Sets `help` for -h/--help. Returns the positional
// arguments in their order.
template <typename OnOption>
std::vector<std::string> ReadCommandLine(int argc, char** argv, bool& help, OnOption onOption) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            help = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        auto take = [&]() -> std::string {
            if (value) return *value;
            if (i + 1 >= argc || LooksLikeOption(argv[i + 1]))
                throw UsageError(name + " needs a value");
            return argv[++i];
        };
        onOption(name, value, take);
    }
    return positional;
}

}  // namespace pyrolux

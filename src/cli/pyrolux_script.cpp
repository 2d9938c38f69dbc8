// pyrolux-script: carries out its operands in order on one fresh script module, the
// way the program drives its post-processors: files and -c add code, -e evaluates an
// expression, -r runs a procedure with arguments. Ctrl-C interrupts a running script.

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_reading.h"
#include "core/settings.h"
#include "core/text_encoding.h"
#include "vbscript/script_control.h"

namespace {

constexpr const char* kUsage =
    "Usage: pyrolux-script [FILE.ppc | -c CODE | -e EXPR | -r NAME [ARG ...] |\n"
    "                       --disassemble NAME] ...\n"
    "\n"
    "Runs post-processor code in the script host, operand by operand, on one module:\n"
    "  FILE.ppc      add the file's code (its global statements run at once)\n"
    "  -c CODE       add CODE the same way, e.g. -c \"Feedrate =300\"\n"
    "  -e EXPR       print the value of EXPR on a line of its own (an undefined name\n"
    "                prints an empty line)\n"
    "  -r NAME ARG.. run the procedure NAME with the arguments up to the next -c, -e,\n"
    "                -r or --, and print its result on a line of its own. An argument\n"
    "                that reads as an integer is passed as a Long, one with a decimal\n"
    "                point or exponent as a Double, anything else as a String.\n"
    "  --disassemble NAME\n"
    "                print the compiled code of the procedure NAME, one instruction a\n"
    "                line with its line number in the piece and its operands\n"
    "  --            ends the arguments of -r\n"
    "  --memory-limit MB\n"
    "                the memory the module's strings, arrays and objects may take,\n"
    "                in MiB (default 1024); beyond it the script ends in\n"
    "                \"error 7: Out of memory\"\n"
    "  --help        show this text\n"
    "\n"
    "Example:\n"
    "  pyrolux-script -c \"LaserPower =255\" laser.ppc -e StartNC -r GetPixel 1.5 2 0\n"
    "\n"
    "On a script error it prints \"error NUMBER: DESCRIPTION\" and exits with 1.\n";

vbs::ScriptControl* g_control = nullptr;

extern "C" void OnInterrupt(int) {
    if (g_control) g_control->RequestInterrupt();
}

// The file's code, without a leading byte-order mark. Only a regular file of a script's
// size is read (a FIFO or /dev/zero would never end).
std::string ReadScript(const std::string& path) {
    std::string code = pyrolux::ReadWholeFile(path, pyrolux::FileKind::Script);
    if (code.compare(0, 3, "\xEF\xBB\xBF") == 0) code.erase(0, 3);
    return code;
}

// A message on one line, with a script's control characters as visible escapes.
std::string Visible(std::string_view text) { return pyrolux::VisibleText(text); }

// A script error's whole text: what() would stop at a NUL the script put into it.
std::string ErrorText(const vbs::ScriptError& e) {
    std::string text = e.Description();
    if (e.Line() > 0) text += " (line " + std::to_string(e.Line()) + ")";
    return text;
}

// An argument of -r: a Long if it reads as one, a Double if it reads as a number with
// a point or an exponent (or an integer beyond a Long), else a String.
vbs::ScriptArg ParseArg(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (!text.empty() && text[0] == '+') ++first;
    std::int32_t l = 0;
    auto [end, ec] = std::from_chars(first, last, l);
    if (ec == std::errc() && end == last && first != last) return l;
    double d = 0;
    auto [dend, dec] = std::from_chars(first, last, d);
    if (dec == std::errc() && dend == last && first != last) return d;
    return text;
}

bool IsOperandStart(std::string_view a) {
    return a == "-c" || a == "-e" || a == "-r" || a == "--disassemble" || a == "--";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
    }
    vbs::ScriptControl control;
    // --memory-limit applies to the whole run, wherever it stands.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--memory-limit") continue;
        const auto mib =
            i + 1 < args.size() ? pyrolux::ParseScriptMemoryLimit(args[i + 1]) : std::nullopt;
        if (!mib) {
            std::cerr << "pyrolux-script: --memory-limit must be a whole number of MiB from 1 to "
                      << pyrolux::kMaxScriptMemoryMiB << "\n";
            return 2;
        }
        control.SetMemoryLimit(pyrolux::MemoryLimitBytes(*mib));
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        --i;
    }
    g_control = &control;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    try {
        control.SetLanguage("VBScript");
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--") continue;
            if (a == "-c" || a == "-e" || a == "-r" || a == "--disassemble") {
                if (i + 1 >= args.size()) {
                    std::cerr << "pyrolux-script: " << a << " needs a value\n" << kUsage;
                    return 2;
                }
                const std::string& value = args[++i];
                if (a == "-c") {
                    control.AddCode(value);
                } else if (a == "--disassemble") {
                    std::cout << control.Disassemble(value);
                } else if (a == "-e") {
                    std::string result = control.Eval(value);
                    std::cout << result << '\n';
                } else {
                    std::vector<vbs::ScriptArg> callArgs;
                    while (i + 1 < args.size() && !IsOperandStart(args[i + 1]))
                        callArgs.push_back(ParseArg(args[++i]));
                    std::string_view result = control.Run(value, callArgs);
                    std::cout << result << '\n';
                }
                std::cout.flush();
                continue;
            }
            if (a.size() > 1 && a[0] == '-') {
                std::cerr << "pyrolux-script: unknown option " << a << "\n" << kUsage;
                return 2;
            }
            std::string code;
            try {
                code = ReadScript(a);
            } catch (const pyrolux::FileError& e) {
                std::cerr << "pyrolux-script: " << Visible(e.what()) << "\n";
                return 1;
            }
            control.AddCode(code);
        }
    } catch (const vbs::ScriptInterrupted&) {
        std::cout.flush();
        std::cerr << "pyrolux-script: interrupted\n";
        return 130;
    } catch (const vbs::ScriptError& e) {
        std::cout.flush();
        std::cerr << "error " << e.Number() << ": " << Visible(ErrorText(e)) << "\n";
        return 1;
    }
    return 0;
}

#pragma once
// ScriptControl: the script host that the program talks to. It offers exactly the
// operations the program uses on a post-processor script:
//
//   SetLanguage("VBScript")  starts an empty module (nothing of an earlier load stays)
//   AddCode(text)            compiles a piece of code into the module and runs its
//                            global statements at once; pieces share one module
//   Eval(expression)         the value of an expression, as text; an undefined name
//                            gives an empty text
//   Run(name, args)          calls a procedure of the module with the arguments and
//                            returns its result as text
//
// Every compile or run-time error of the script is raised as ScriptError, whose
// message is VBScript's description followed by the script line where it happened.
//
// The module runs in a sandbox: no objects from outside (CreateObject and GetObject
// raise error 429), no files, processes or network, a bounded call depth. The host
// hook lets the caller keep a window alive, or stop the script, while it runs.
//
// Strings are bytes: what a script's string holds reaches the caller unchanged.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace vbs {

// A script error with VBScript's number and description and the 1-based line of the
// piece of code it happened in (0 when no line applies).
class ScriptError : public std::runtime_error {
public:
    ScriptError(int number, std::string description, int line, std::string source = "");
    int Number() const { return number_; }
    const std::string& Description() const { return description_; }
    int Line() const { return line_; }
    // "Microsoft VBScript compilation error" or "Microsoft VBScript runtime error" for
    // the engine's own errors; what Err.Raise gave for raised ones.
    const std::string& Source() const { return source_; }

private:
    int number_;
    std::string description_;
    int line_;
    std::string source_;
};

// Raised out of AddCode, Eval or Run when the caller asked for an interrupt
// (RequestInterrupt). A script cannot catch it with On Error Resume Next.
class ScriptInterrupted : public ScriptError {
public:
    ScriptInterrupted();
};

// An argument of Run: a Long, a Double or a String.
using ScriptArg = std::variant<std::int32_t, double, std::string>;

class ScriptControl {
public:
    ScriptControl();
    ~ScriptControl();
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    // "VBScript" (in any case) starts an empty module; any other language is an error.
    void SetLanguage(std::string_view language);
    const std::string& Language() const;

    void AddCode(std::string_view code);
    std::string Eval(std::string_view expression);

    // The result's text stays valid until the next call on this control.
    std::string_view Run(std::string_view procedure, std::span<const ScriptArg> args);

    // The compiled code of a procedure of the module, one instruction a line (what the
    // compiler made of it, for script authors); an error when no such procedure exists.
    std::string Disassemble(std::string_view procedure);

    // Called by the engine at least every few thousand executed instructions (on
    // backward jumps and calls), from inside AddCode, Eval and Run. The hook may throw
    // any exception: it propagates out of the running operation, and the control stays
    // usable for a new SetLanguage.
    void SetHostHook(std::function<void()> hook);

    // The memory budget of the module (this one and those that SetLanguage starts
    // later): the bytes its strings, arrays, objects and compiled code may take
    // together. Going beyond it raises "Out of memory" (7), which the script cannot
    // catch. 1 GiB unless set.
    void SetMemoryLimit(std::size_t bytes);
    std::size_t MemoryLimit() const;
    // What the module holds now.
    std::size_t MemoryUsed() const;

    // The state of the module that decides what its code does next, as bytes: the
    // names, kinds and values of its globals (arrays element by element), the
    // random-number state and what the Err object holds. Two modules loaded from the
    // same code whose images are equal give the same results for the same calls from
    // then on. Nothing when that cannot be told from values: a global holds an object,
    // the module has read the clock (Now, Date, Time, Timer, Randomize without a
    // seed) or run Execute or ExecuteGlobal, or the image would pass kMaxStateImage
    // bytes.
    static constexpr std::size_t kMaxStateImage = std::size_t{64} << 20;
    std::optional<std::string> StateImage() const;

    // Asks the running (or the next) script operation to stop with ScriptInterrupted.
    // Safe to call from a signal handler or another thread.
    void RequestInterrupt() noexcept;
    // Clears a pending interrupt request (SetLanguage does this too).
    void ClearInterrupt() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vbs

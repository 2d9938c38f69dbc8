#pragma once
// ScriptHost: the four operations of the script host that the post-processor commands
// and the generator use. ScriptControlHost puts the program's VBScript engine behind
// it; tests put a recording fake behind it, so that what the generator asks of a
// script can be checked without running one.
//
// Errors of the script (compile or run-time) propagate as the host raises them, with
// the host's own text. An interrupt asked of the host ends the running operation with
// GenerationCancelled.

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "vbscript/script_control.h"

namespace pyrolux {

// The arguments of Run: a Long, a Double or a String.
using vbs::ScriptArg;

// A generation stopped at the user's request (Cancel, Ctrl-C): not an error, and no
// output file is left behind.
class GenerationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

// The whole text of an error for showing: what() for most, but a script's error may
// hold a NUL (Err.Raise with Chr(0)), which what() would cut short, so its description
// and line are taken as they are. Show it through VisibleText.
std::string ErrorText(const std::exception& error);

class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // "VBScript" starts an empty module.
    virtual void SetLanguage(std::string_view language) = 0;
    // Compiles a piece of code into the module and runs its global statements.
    virtual void AddCode(std::string_view code) = 0;
    // The value of an expression as text; an undefined name gives an empty text.
    virtual std::string Eval(std::string_view expression) = 0;
    // Calls a procedure and returns its result as text, valid until the next call.
    virtual std::string_view Run(std::string_view procedure, std::span<const ScriptArg> args) = 0;

    // For a generation on several threads. A new host with nothing loaded, of the
    // same kind, that another thread may use while this one runs: one of `workers`
    // that share the memory this host may take. Nothing when this host cannot have
    // such workers (the generation then runs on one thread).
    virtual std::unique_ptr<ScriptHost> NewWorker(int workers) {
        (void)workers;
        return nullptr;
    }
    // The state of the loaded module as bytes, equal for two hosts exactly when their
    // calls give the same results from then on; nothing when that cannot be told.
    virtual std::optional<std::string> StateImage() { return std::nullopt; }
    // Stops what the host runs (from any thread): the running or next operation ends
    // with GenerationCancelled.
    virtual void Interrupt() noexcept {}
};

// The program's VBScript engine as the script host.
class ScriptControlHost final : public ScriptHost {
public:
    explicit ScriptControlHost(vbs::ScriptControl& control) : control_(control) {}
    // A host with a control of its own.
    explicit ScriptControlHost(std::unique_ptr<vbs::ScriptControl> owned)
        : owned_(std::move(owned)), control_(*owned_) {}

    void SetLanguage(std::string_view language) override;
    void AddCode(std::string_view code) override;
    std::string Eval(std::string_view expression) override;
    std::string_view Run(std::string_view procedure, std::span<const ScriptArg> args) override;
    // A worker has its share of this host's memory limit (at least kMinWorkerMemory,
    // at most the whole) and no host hook: the hook serves the thread that set it (the
    // window's events), and a worker is stopped through Interrupt.
    static constexpr std::size_t kMinWorkerMemory = std::size_t{32} << 20;
    std::unique_ptr<ScriptHost> NewWorker(int workers) override;
    std::optional<std::string> StateImage() override { return control_.StateImage(); }
    void Interrupt() noexcept override { control_.RequestInterrupt(); }

    vbs::ScriptControl& Control() { return control_; }

private:
    std::unique_ptr<vbs::ScriptControl> owned_;
    vbs::ScriptControl& control_;
};

}  // namespace pyrolux

#include "gcode/script_host.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

// An interrupt is the user's cancel reaching into a running script: it leaves the host
// as GenerationCancelled, on which the generator ends the job like on any other cancel.

namespace pyrolux {

std::string ErrorText(const std::exception& error) {
    const auto* script = dynamic_cast<const vbs::ScriptError*>(&error);
    if (script == nullptr) return error.what();
    std::string text = script->Description();
    if (script->Line() > 0) text += " (line " + std::to_string(script->Line()) + ")";
    return text;
}

void ScriptControlHost::SetLanguage(std::string_view language) { control_.SetLanguage(language); }

void ScriptControlHost::AddCode(std::string_view code) {
    try {
        control_.AddCode(code);
    } catch (const vbs::ScriptInterrupted&) {
        throw GenerationCancelled();
    }
}

std::string ScriptControlHost::Eval(std::string_view expression) {
    try {
        return control_.Eval(expression);
    } catch (const vbs::ScriptInterrupted&) {
        throw GenerationCancelled();
    }
}

std::string_view ScriptControlHost::Run(std::string_view procedure,
                                        std::span<const ScriptArg> args) {
    try {
        return control_.Run(procedure, args);
    } catch (const vbs::ScriptInterrupted&) {
        throw GenerationCancelled();
    }
}

std::unique_ptr<ScriptHost> ScriptControlHost::NewWorker(int workers) {
    auto control = std::make_unique<vbs::ScriptControl>();
    // The workers together take what one module may: a script whose memory grows
    // with the picture must not take a share of it in every thread.
    const std::size_t limit = control_.MemoryLimit();
    const std::size_t share = limit / static_cast<std::size_t>(std::max(workers, 1));
    control->SetMemoryLimit(std::min(limit, std::max(share, kMinWorkerMemory)));
    return std::make_unique<ScriptControlHost>(std::move(control));
}

}  // namespace pyrolux

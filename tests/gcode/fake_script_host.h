#pragma once
// A script host that runs no script: it records every operation, answers Eval from a
// table and Run from a function, so tests see exactly what the generator asks.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "gcode/script_host.h"

namespace pyrolux::testing {

struct RunCall {
    std::string procedure;
    std::vector<ScriptArg> args;

    double X() const { return AsDouble(args.at(0)); }
    double Y() const { return AsDouble(args.at(1)); }
    std::int32_t Value() const { return std::get<std::int32_t>(args.at(2)); }

    static double AsDouble(const ScriptArg& arg) {
        if (const auto* i = std::get_if<std::int32_t>(&arg)) return *i;
        return std::get<double>(arg);
    }
};

class FakeScriptHost : public ScriptHost {
public:
    // Every operation in order: "SetLanguage VBScript", "AddCode <code>", "Eval <name>",
    // "Run <procedure>".
    std::vector<std::string> log;
    std::vector<RunCall> runs;
    // What Eval answers; a name not in the table is undefined and gives "".
    std::map<std::string, std::string> values;
    // What Run answers; by default an empty text.
    std::function<std::string(const RunCall&)> onRun;

    void SetLanguage(std::string_view language) override {
        log.push_back("SetLanguage " + std::string(language));
    }
    // Called with every piece of code after it is logged; may throw, as a compile error does.
    std::function<void(std::string_view)> onAddCode;

    void AddCode(std::string_view code) override {
        log.push_back("AddCode " + std::string(code));
        if (onAddCode) onAddCode(code);
    }
    std::string Eval(std::string_view expression) override {
        log.push_back("Eval " + std::string(expression));
        const auto it = values.find(std::string(expression));
        return it == values.end() ? std::string() : it->second;
    }
    std::string_view Run(std::string_view procedure, std::span<const ScriptArg> args) override {
        log.push_back("Run " + std::string(procedure));
        runs.push_back({std::string(procedure), std::vector<ScriptArg>(args.begin(), args.end())});
        result_ = onRun ? onRun(runs.back()) : std::string();
        return result_;
    }

    std::vector<RunCall> RunsOf(std::string_view procedure) const {
        std::vector<RunCall> calls;
        for (const RunCall& call : runs)
            if (call.procedure == procedure) calls.push_back(call);
        return calls;
    }

private:
    std::string result_;
};

}  // namespace pyrolux::testing

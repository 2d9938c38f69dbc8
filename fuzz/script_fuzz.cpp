// Random source text for the script host. Every input must end normally or in a
// ScriptError: no crash, no sanitizer report, no hang. Runaway loops are stopped by
// the host hook after a fixed number of calls, as the window's Cancel would; memory
// bombs by a budget well below the fuzzer's memory limit.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vbscript/script_control.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared before the control, whose destructor may still run the hook.
    int ticks = 0;
    vbs::ScriptControl control;
    control.SetMemoryLimit(std::size_t{256} << 20);
    control.SetLanguage("VBScript");
    control.SetHostHook([&] {
        if (++ticks > 3) control.RequestInterrupt();
    });
    std::string_view code(reinterpret_cast<const char*>(data), size);
    try {
        control.AddCode(code);
        control.Eval(code);
    } catch (const vbs::ScriptError&) {
    }
    return 0;
}

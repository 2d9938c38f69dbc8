// What a script asks of its host: MsgBox and InputBox (which never block a
// generation), CreateObject and GetObject (refused: the sandbox), Err, Eval, Execute,
// ExecuteGlobal, ScriptEngine and its version, RGB.

#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

Value MsgBox(Vm&, Value*, int) { return Value::Integer(1); }  // vbOK

Value InputBox(Vm&, Value* a, int n) {
    return Value::String(Given(a, n, 2) ? ToText(a[2]) : std::string());
}

// No objects from outside: no files, processes or network for a post-processor.
Value CreateObject(Vm&, Value* a, int) {
    throw VbError(kCannotCreateObject, std::string(ErrorDescription(kCannotCreateObject)) +
                                           ": '" + ToText(a[0]) + "'");
}

Value Err(Vm& vm, Value*, int) { return vm.ErrValue(); }

Value Eval(Vm& vm, Value* a, int) { return vm.EvalText(ToText(a[0])); }

Value Execute(Vm& vm, Value* a, int) {
    vm.ExecuteText(ToText(a[0]), false);
    return Value();
}

Value ExecuteGlobal(Vm& vm, Value* a, int) {
    vm.ExecuteText(ToText(a[0]), true);
    return Value();
}

Value ScriptEngine(Vm&, Value*, int) { return Value::String("VBScript"); }
Value MajorVersion(Vm&, Value*, int) { return Value::Long(5); }
Value MinorVersion(Vm&, Value*, int) { return Value::Long(8); }
Value BuildVersion(Vm&, Value*, int) { return Value::Long(16384); }

Value Rgb(Vm&, Value* a, int) {
    std::int64_t c[3];
    for (int i = 0; i < 3; ++i) {
        std::int32_t v = ToLong(a[i]);
        if (v < 0) Throw(kInvalidCall);
        c[i] = v > 255 ? 255 : v;
    }
    return Value::Long(c[0] | (c[1] << 8) | (c[2] << 16));
}

Value GetLocale(Vm&, Value*, int) { return Value::Long(1033); }

Value SetLocale(Vm&, Value*, int) { return Value::Long(1033); }

}  // namespace

void AddHostBuiltins(std::vector<Builtin>& out) {
    out.insert(out.end(), {
        {"msgbox", 1, 5, MsgBox},
        {"inputbox", 1, 7, InputBox},
        {"createobject", 1, 2, CreateObject},
        {"getobject", 0, 2, [](Vm&, Value*, int) -> Value { Throw(kCannotCreateObject); }},
        {"err", 0, 0, Err},
        {"eval", 1, 1, Eval},
        {"execute", 1, 1, Execute},
        {"executeglobal", 1, 1, ExecuteGlobal},
        {"scriptengine", 0, 0, ScriptEngine},
        {"scriptenginemajorversion", 0, 0, MajorVersion},
        {"scriptengineminorversion", 0, 0, MinorVersion},
        {"scriptenginebuildversion", 0, 0, BuildVersion},
        {"rgb", 3, 3, Rgb},
        {"getlocale", 0, 0, GetLocale},
        {"setlocale", 0, 1, SetLocale},
    });
}

}  // namespace vbs

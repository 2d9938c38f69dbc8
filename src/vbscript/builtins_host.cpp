// What a script asks of its host: MsgBox and InputBox (which never block a
// generation), CreateObject and GetObject (refused: the sandbox), Err, Eval, Execute,
// ExecuteGlobal, GetRef, ScriptEngine and its version, RGB, Escape and Unescape; and
// two helpers the compiler calls by names no script writes.

#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/objects.h"
#include "vbscript/text/cp1251.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

Value MsgBox(Vm&, Value*, int) { return Value::Integer(1); }  // vbOK

Value InputBox(Vm&, Value* a, int n) {
    return Value::String(Given(a, n, 2) ? ToText(a[2]) : std::string());
}

// No objects from outside: no files, processes or network for a post-processor.
Value CreateObject(Vm&, Value* a, int) {
    throw VbError(kCannotCreateObject,
                  std::string(ErrorDescription(kCannotCreateObject)) + ": '" + ToText(a[0]) + "'");
}

Value Err(Vm& vm, Value*, int) { return vm.ErrValue(); }

Value Eval(Vm& vm, Value* a, int) { return vm.EvalText(ToText(a[0])); }

Value Execute(Vm& vm, Value* a, int) {
    vm.unrepeatable = true;
    vm.ExecuteText(ToText(a[0]), false);
    return Value();
}

Value ExecuteGlobal(Vm& vm, Value* a, int) {
    vm.unrepeatable = true;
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

Value GetRef(Vm& vm, Value* a, int) {
    int slot = vm.FindGlobal(ToText(a[0]));
    if (slot < 0 || vm.GlobalAt(slot).kind != GlobalKind::Procedure) Throw(kInvalidCall);
    return Value::AdoptObject(NewObject<ProcRef>(0, vm, *vm.GlobalAt(slot).proc));
}

// Escape: letters, digits and @*_+-./ stay; other characters become %XX, or %uXXXX
// beyond U+00FF (the characters of the code page, in Unicode).
Value Escape(Vm&, Value* a, int) {
    if (a[0].IsNull()) return Value::Null();
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : ToText(a[0])) {
        char32_t u = text::ToUnicode(static_cast<unsigned char>(c));
        bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                     (u < 0x80 && std::string_view("@*_+-./").find(static_cast<char>(u)) !=
                                      std::string_view::npos);
        if (plain) {
            out += c;
        } else if (u < 0x100) {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += "%u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 15];
        }
    }
    return Value::String(out);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Unescape: %XX and %uXXXX back to characters ("?" for one the code page lacks); a
// "%" not followed by hexadecimal digits stays as it is.
Value Unescape(Vm&, Value* a, int) {
    if (a[0].IsNull()) return Value::Null();
    std::string s = ToText(a[0]);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        int digits = 0;
        std::size_t at = i + 1;
        if (s[i] == '%' && at < s.size() && (s[at] == 'u' || s[at] == 'U')) {
            digits = 4;
            ++at;
        } else if (s[i] == '%') {
            digits = 2;
        }
        char32_t code = 0;
        bool ok = digits > 0 && at + digits <= s.size();
        for (int d = 0; ok && d < digits; ++d) {
            int h = HexDigit(s[at + d]);
            ok = h >= 0;
            code = code * 16 + static_cast<char32_t>(h);
        }
        if (!ok) {
            out += s[i];
            continue;
        }
        int byte = text::FromUnicode(code);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        i = at + digits - 1;
    }
    return Value::String(out);
}

// A conversion function called as a statement (Call CByte(1)): VBScript refuses the
// result it would throw away.
Value ConversionAsStatement(Vm&, Value*, int) { Throw(458); }

// The start of a For loop: a text becomes the number it reads as, so the counter is
// numeric from the first pass (For x = "1" To "2").
Value ForStart(Vm&, Value* a, int) {
    if (a[0].IsString()) return Value::Double(ToDouble(a[0]));
    return a[0];
}

Value SetLocale(Vm&, Value*, int) { return Value::Long(1033); }

}  // namespace

void AddHostBuiltins(std::vector<Builtin>& out) {
    out.insert(out.end(), {
                              {"msgbox", 1, 5, MsgBox},
                              {"inputbox", 1, 7, InputBox},
                              {"createobject", 1, 2, CreateObject},
                              {"getobject", 0, 2,
                               [](Vm&, Value*, int) -> Value { Throw(kCannotCreateObject); }},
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
                              {"getref", 1, 1, GetRef},
                              {"escape", 1, 1, Escape},
                              {"unescape", 1, 1, Unescape},
                              {kConversionAsStatement, 0, 0, ConversionAsStatement},
                              {kForStart, 1, 1, ForStart},
                              {"setlocale", 0, 1, SetLocale},
                          });
}

}  // namespace vbs

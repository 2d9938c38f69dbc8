#include "vbscript/builtins.h"

#include <cmath>
#include <unordered_map>

#include "vbscript/convert.h"
#include "vbscript/errors.h"

namespace vbs {

namespace {

struct Library {
    std::vector<Builtin> functions;
    std::unordered_map<std::string_view, int> index;
    std::unordered_map<std::string_view, Value> constants;
};

void AddConstants(std::unordered_map<std::string_view, Value>& c) {
    c.emplace("vbcrlf", Value::String("\r\n"));
    c.emplace("vbnewline", Value::String("\r\n"));
    c.emplace("vbcr", Value::String("\r"));
    c.emplace("vblf", Value::String("\n"));
    c.emplace("vbtab", Value::String("\t"));
    c.emplace("vbformfeed", Value::String("\f"));
    c.emplace("vbverticaltab", Value::String("\v"));
    c.emplace("vbnullchar", Value::String(std::string_view("\0", 1)));
    c.emplace("vbnullstring", Value::String(""));
    c.emplace("vbtrue", Value::Integer(-1));
    c.emplace("vbfalse", Value::Integer(0));
    c.emplace("vbusedefault", Value::Integer(-2));
    c.emplace("vbbinarycompare", Value::Integer(0));
    c.emplace("vbtextcompare", Value::Integer(1));
    c.emplace("vbdatabasecompare", Value::Integer(2));
    // VarType constants.
    c.emplace("vbempty", Value::Integer(0));
    c.emplace("vbnull", Value::Integer(1));
    c.emplace("vbinteger", Value::Integer(2));
    c.emplace("vblong", Value::Integer(3));
    c.emplace("vbsingle", Value::Integer(4));
    c.emplace("vbdouble", Value::Integer(5));
    c.emplace("vbcurrency", Value::Integer(6));
    c.emplace("vbdate", Value::Integer(7));
    c.emplace("vbstring", Value::Integer(8));
    c.emplace("vbobject", Value::Integer(9));
    c.emplace("vberror", Value::Integer(10));
    c.emplace("vbboolean", Value::Integer(11));
    c.emplace("vbvariant", Value::Integer(12));
    c.emplace("vbdataobject", Value::Integer(13));
    c.emplace("vbdecimal", Value::Integer(14));
    c.emplace("vbbyte", Value::Integer(17));
    c.emplace("vbarray", Value::Integer(8192));
    // Colours.
    c.emplace("vbblack", Value::Long(0x000000));
    c.emplace("vbred", Value::Long(0x0000ff));
    c.emplace("vbgreen", Value::Long(0x00ff00));
    c.emplace("vbyellow", Value::Long(0x00ffff));
    c.emplace("vbblue", Value::Long(0xff0000));
    c.emplace("vbmagenta", Value::Long(0xff00ff));
    c.emplace("vbcyan", Value::Long(0xffff00));
    c.emplace("vbwhite", Value::Long(0xffffff));
    // Dates.
    c.emplace("vbusesystemdayofweek", Value::Integer(0));
    c.emplace("vbsunday", Value::Integer(1));
    c.emplace("vbmonday", Value::Integer(2));
    c.emplace("vbtuesday", Value::Integer(3));
    c.emplace("vbwednesday", Value::Integer(4));
    c.emplace("vbthursday", Value::Integer(5));
    c.emplace("vbfriday", Value::Integer(6));
    c.emplace("vbsaturday", Value::Integer(7));
    c.emplace("vbusesystem", Value::Integer(0));
    c.emplace("vbfirstjan1", Value::Integer(1));
    c.emplace("vbfirstfourdays", Value::Integer(2));
    c.emplace("vbfirstfullweek", Value::Integer(3));
    c.emplace("vbgeneraldate", Value::Integer(0));
    c.emplace("vblongdate", Value::Integer(1));
    c.emplace("vbshortdate", Value::Integer(2));
    c.emplace("vblongtime", Value::Integer(3));
    c.emplace("vbshorttime", Value::Integer(4));
    // Message boxes (MsgBox does nothing here, but scripts name these).
    c.emplace("vbokonly", Value::Integer(0));
    c.emplace("vbokcancel", Value::Integer(1));
    c.emplace("vbabortretryignore", Value::Integer(2));
    c.emplace("vbyesnocancel", Value::Integer(3));
    c.emplace("vbyesno", Value::Integer(4));
    c.emplace("vbretrycancel", Value::Integer(5));
    c.emplace("vbcritical", Value::Integer(16));
    c.emplace("vbquestion", Value::Integer(32));
    c.emplace("vbexclamation", Value::Integer(48));
    c.emplace("vbinformation", Value::Integer(64));
    c.emplace("vbdefaultbutton1", Value::Integer(0));
    c.emplace("vbdefaultbutton2", Value::Integer(256));
    c.emplace("vbdefaultbutton3", Value::Integer(512));
    c.emplace("vbdefaultbutton4", Value::Integer(768));
    c.emplace("vbapplicationmodal", Value::Integer(0));
    c.emplace("vbsystemmodal", Value::Integer(4096));
    c.emplace("vbmsgboxhelpbutton", Value::Long(16384));
    c.emplace("vbmsgboxsetforeground", Value::Long(65536));
    c.emplace("vbmsgboxright", Value::Long(524288));
    c.emplace("vbmsgboxrtlreading", Value::Long(1048576));
    c.emplace("vbok", Value::Integer(1));
    c.emplace("vbcancel", Value::Integer(2));
    c.emplace("vbabort", Value::Integer(3));
    c.emplace("vbretry", Value::Integer(4));
    c.emplace("vbignore", Value::Integer(5));
    c.emplace("vbyes", Value::Integer(6));
    c.emplace("vbno", Value::Integer(7));
    c.emplace("vbobjecterror", Value::Long(-2147221504));
}

const Library& Lib() {
    static const Library lib = [] {
        Library l;
        AddMathBuiltins(l.functions);
        AddStringBuiltins(l.functions);
        AddConversionBuiltins(l.functions);
        AddArrayBuiltins(l.functions);
        AddDateBuiltins(l.functions);
        AddHostBuiltins(l.functions);
        for (std::size_t i = 0; i < l.functions.size(); ++i)
            l.index.emplace(l.functions[i].name, static_cast<int>(i));
        AddConstants(l.constants);
        return l;
    }();
    return lib;
}

}  // namespace

int FindBuiltin(std::string_view lowerName) {
    const Library& l = Lib();
    auto it = l.index.find(lowerName);
    return it == l.index.end() ? -1 : it->second;
}

const Builtin& BuiltinAt(int id) { return Lib().functions[id]; }

const Builtin* BuiltinTable() { return Lib().functions.data(); }

bool FindConstant(std::string_view lowerName, Value& out) {
    const Library& l = Lib();
    auto it = l.constants.find(lowerName);
    if (it == l.constants.end()) return false;
    // A string gets a block of the module's own: the library's blocks are shared by
    // every module in the process, and modules on other threads would otherwise count
    // references to them at the same time.
    out = it->second.IsString() ? Value::String(it->second.StrView()) : it->second;
    return true;
}

void TextArg::Convert(const Value& v) {
    own_ = ToText(v);
    view_ = own_;
}

}  // namespace vbs

#include "vbscript/disassembler.h"

#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

std::string Args(int count) {
    std::string s = " (";
    s += std::to_string(count);
    s += " args)";
    return s;
}

// The operands of an instruction, in words. Built by appending: GCC 12 warns falsely
// (-Wrestrict) about "literal" + std::string at -O3.
std::string Describe(const Instr& in, const Proc& proc, Vm& vm) {
    std::string s;
    switch (in.op) {
        case Op::Constant:
        case Op::ConstCompareJump: {
            const Value& v = proc.constants[in.b];
            if (v.IsString()) {
                s += '"';
                s += v.StrView();
                s += '"';
            } else if (v.IsMissing()) {
                s += "(missing)";
            } else if (v.IsNull()) {
                s += "Null";
            } else if (v.IsObject()) {
                s += "Nothing";
            } else {
                AppendText(s, v);
            }
            return s;
        }
        case Op::PushInt:
        case Op::IntCompareJump: return std::to_string(in.b);
        case Op::LoadGlobal:
        case Op::GlobalCompareJump:
        case Op::StoreGlobal:
        case Op::RefGlobal:
        case Op::NewObject: return vm.GlobalAt(in.b).name;
        case Op::LoadImplicit:
        case Op::StoreImplicit:
        case Op::RefImplicit:
            s += vm.GlobalAt(in.b).name;
            s += " / local ";
            s += std::to_string(in.c);
            return s;
        case Op::CallGlobal:
        case Op::RefIndexGlobal:
            s += vm.GlobalAt(in.b).name;
            s += Args(in.a);
            return s;
        case Op::CallImplicit:
        case Op::RefIndexImplicit:
            s += vm.GlobalAt(in.b).name;
            s += " / local ";
            s += std::to_string(in.c);
            s += Args(in.a);
            return s;
        case Op::CallBuiltin:
            s += BuiltinAt(in.b).name;
            s += Args(in.a);
            return s;
        case Op::CallMember:
            s += '.';
            s += vm.NameOf(in.b);
            s += Args(in.a);
            s += " access ";
            s += std::to_string(in.c & kAccessMask);
            if (in.c & kInside) s += ", Me";
            return s;
        case Op::Jump:
        case Op::JumpIfFalse:
        case Op::JumpIfTrue:
            s += "-> ";
            s += std::to_string(in.b);
            return s;
        case Op::CompareJump:
            s += OpName(static_cast<Op>(in.c));
            if (in.a) s += " a=1";
            s += ", else -> ";
            s += std::to_string(in.b);
            return s;
        case Op::Round:
            s += std::to_string(in.a);
            s += " digits";
            return s;
        case Op::Abs:
        case Op::IsEmpty:
        case Op::CStr: return s;
        case Op::ForEachNext:
            s += "locals ";
            s += std::to_string(in.c);
            s += " -> ";
            s += std::to_string(in.b);
            return s;
        case Op::Concat:
            s += std::to_string(in.b);
            s += " parts";
            return s;
        case Op::ConcatLocal:
            s += std::to_string(in.a);
            s += " parts into ";
            s += std::to_string(in.b);
            return s;
        default: break;
    }
    s += std::to_string(in.b);
    if (in.a) {
        s += " a=";
        s += std::to_string(in.a);
    }
    if (in.c) {
        s += " c=";
        s += std::to_string(in.c);
    }
    return s;
}

}  // namespace

std::string Disassemble(const Proc& proc, Vm& vm) {
    std::string out = "== ";
    out += proc.name.empty() ? std::string("(main)") : proc.name;
    out += " (";
    out += std::to_string(proc.localCount);
    out += " slots, stack ";
    out += std::to_string(proc.maxStack);
    out += ")\n";
    for (std::size_t i = 0; i < proc.code.size(); ++i) {
        const Instr& in = proc.code[i];
        std::string line = std::to_string(i);
        line.resize(5, ' ');
        std::string src = "L";
        src += std::to_string(proc.lines[i]);
        src.resize(6, ' ');
        std::string name(OpName(in.op));
        name.resize(18, ' ');
        out += line;
        out += src;
        out += name;
        out += Describe(in, proc, vm);
        out += '\n';
    }
    return out;
}

}  // namespace vbs

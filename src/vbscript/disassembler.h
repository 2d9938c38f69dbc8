#pragma once
// A readable listing of compiled code, one instruction a line with its line number in
// the piece and its operands: what the compiler made of a script.

#include <string>

#include "vbscript/code.h"

namespace vbs {

class Vm;

std::string Disassemble(const Proc& proc, Vm& vm);

}  // namespace vbs

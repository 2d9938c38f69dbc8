#pragma once
// The compiler: a parsed piece of code to procedures of the module.
//
// Names are resolved here, once: a local becomes a frame slot, a global a module slot,
// a built-in function its table entry, a built-in constant its value. Names that a
// procedure never declared stay open until run time (Implicit): the global of that
// name if the module has one then, else an implicit local, as VBScript does.
//
// Declarations of the piece (Dim, Const, Function, Sub, Class at module level) take
// effect only when the whole piece has compiled, so a piece with a syntax error
// leaves the module as it was.

#include "vbscript/ast.h"
#include "vbscript/code.h"

namespace vbs {

class Vm;

// The procedure in whose scope Execute or Eval runs a text: its locals become the
// text's (passed by reference), its class and Me too.
struct ExecuteScope {
    const Proc* proc = nullptr;
};

// Compiles a piece of code and declares its globals, procedures and classes in the
// module. Returns the piece's global code.
Proc* CompilePiece(Vm& vm, const Program& program, const ExecuteScope* scope = nullptr);

// Compiles an Eval expression into a procedure that returns its value.
Proc* CompileEval(Vm& vm, const Program& program, const ExecuteScope* scope = nullptr);

}  // namespace vbs

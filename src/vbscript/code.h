#pragma once
// Compiled code: procedures (Proc), classes (ClassInfo) and the module's global slots.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vbscript/ast.h"
#include "vbscript/opcodes.h"
#include "vbscript/value.h"

namespace vbs {

struct ClassInfo;

// One compiled procedure: a Function, Sub or Property, the global code of a piece, or
// an Eval expression. Its frame holds the parameters first, then the result slot,
// then the declared locals, the implicit locals and the compiler's temporaries.
struct Proc {
    std::string name;
    ProcKind kind = ProcKind::Sub;
    bool isMain = false;  // global code of a piece (or an Execute'd text)
    int paramCount = 0;
    std::vector<bool> byVal;  // per parameter
    int resultSlot = 0;       // == paramCount
    int localCount = 0;       // all slots of the frame
    int maxStack = 0;         // operand stack the code needs above the locals
    std::vector<Instr> code;
    std::vector<int> lines;  // per instruction, the 1-based line in its piece
    std::vector<Value> constants;
    std::vector<std::int32_t> resumePoints;  // sorted pcs where statements begin
    std::vector<std::string> localNames;     // lower-case, per slot ("" for temporaries)
    ClassInfo* owner = nullptr;              // the class of a method
    bool isPublic = true;
};

// A member of a class, by interned name.
struct ClassMember {
    int field = -1;          // a member variable
    Proc* method = nullptr;  // Function or Sub
    Proc* get = nullptr;     // Property Get
    Proc* let = nullptr;     // Property Let
    Proc* set = nullptr;     // Property Set
    bool isPublic = true;
};

struct FieldInfo {
    std::string name;
    std::vector<std::int32_t> bounds;  // a fixed array field: its upper bounds
    bool isArray = false;
};

struct ClassInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::unordered_map<int, ClassMember> members;
    Proc* initialize = nullptr;
    Proc* terminate = nullptr;
    int defaultMember = -1;  // name id, or -1
};

enum class GlobalKind : std::uint8_t { Undefined, Variable, Constant, Procedure, Class };

struct Global {
    std::string name;  // as first written
    GlobalKind kind = GlobalKind::Undefined;
    Value value;
    Proc* proc = nullptr;
    ClassInfo* cls = nullptr;
};

}  // namespace vbs

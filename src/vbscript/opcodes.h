#pragma once
// The instruction set. One line per instruction: its name, its effect on the operand
// stack (values pushed minus values popped; VAR where the operands decide), and what
// it does. Operands: `a` (8 bits), `c` (16 bits), `b` (32 bits).
//
// Naming of variables: Local is a slot of the frame, Global a slot of the module,
// Implicit a name a procedure never declared (the global when one exists at run time,
// else the procedure's own implicit local `c`), Field a member variable of Me.

#include <cstdint>
#include <string_view>

namespace vbs {

#define VBS_OPCODES(OP)                                                                      \
    OP(Constant, 1, "push constant b")                                                       \
    OP(PushEmpty, 1, "push Empty")                                                           \
    OP(PushInt, 1, "push the Integer b")                                                     \
    OP(Pop, -1, "drop the top value")                                                        \
    OP(LoadLocal, 1, "push local b")                                                         \
    OP(StoreLocal, -1, "pop into local b")                                                   \
    OP(RefLocal, 1, "push a reference to local b (ByRef argument)")                          \
    OP(LoadGlobal, 1, "push global b; a procedure there is called; a=1: Option Explicit")    \
    OP(StoreGlobal, -1, "pop into global b (creating it unless a=1)")                        \
    OP(RefGlobal, 1, "push a reference to global b")                                         \
    OP(LoadImplicit, 1, "push global b if defined, else local c")                            \
    OP(StoreImplicit, -1, "pop into global b if defined, else local c")                      \
    OP(RefImplicit, 1, "push a reference to global b if defined, else to local c")           \
    OP(LoadField, 1, "push field b of Me")                                                   \
    OP(StoreField, -1, "pop into field b of Me")                                             \
    OP(RefField, 1, "push a reference to field b of Me")                                     \
    OP(CallGlobal, VAR, "call global b with a arguments (or index the array there)")         \
    OP(CallLocal, VAR, "index the array in local b with a arguments")                        \
    OP(CallImplicit, VAR, "as CallGlobal on global b, else index local c")                   \
    OP(CallField, VAR, "index the array in field b of Me with a arguments")                  \
    OP(CallBuiltin, VAR, "call built-in function b with a arguments")                        \
    OP(CallMember, VAR, "member b of the object under a arguments; access and flags c")      \
    OP(IndexValue, VAR, "index (or call the default member of) the value under a arguments") \
    OP(StoreIndexLocal, VAR, "pop value, then a indexes: store into the array in local b")   \
    OP(StoreIndexGlobal, VAR, "the same for global b")                                       \
    OP(StoreIndexImplicit, VAR, "the same for global b if defined, else local c")            \
    OP(StoreIndexField, VAR, "the same for field b of Me")                                   \
    OP(RefIndexLocal, VAR, "reference to element a-indexes of the array in local b")         \
    OP(RefIndexGlobal, VAR, "the same for global b (a call result when b is a procedure)")   \
    OP(RefIndexImplicit, VAR, "the same for global b if defined, else local c")              \
    OP(RefIndexField, VAR, "the same for field b of Me")                                     \
    OP(LockMark, 0, "note where the array locks of the next call's arguments begin")         \
    OP(PushMe, 1, "push Me")                                                                 \
    OP(NewObject, 1, "push a new instance of the class in global b (a=1: a RegExp)")         \
    OP(Add, -1, "a + b")                                                                     \
    OP(Sub, -1, "a - b")                                                                     \
    OP(Mul, -1, "a * b")                                                                     \
    OP(Div, -1, "a / b")                                                                     \
    OP(IntDiv, -1, "a \\ b")                                                                 \
    OP(Mod, -1, "a Mod b")                                                                   \
    OP(Pow, -1, "a ^ b")                                                                     \
    OP(Neg, 0, "-a")                                                                         \
    OP(Not, 0, "Not a")                                                                      \
    OP(And, -1, "a And b")                                                                   \
    OP(Or, -1, "a Or b")                                                                     \
    OP(Xor, -1, "a Xor b")                                                                   \
    OP(Eqv, -1, "a Eqv b")                                                                   \
    OP(Imp, -1, "a Imp b")                                                                   \
    OP(Concat, VAR, "join the top b values as text, in one buffer")                          \
    OP(Eq, -1, "a = b; a=1: one side is a literal")                                          \
    OP(Ne, -1, "a <> b")                                                                     \
    OP(Lt, -1, "a < b")                                                                      \
    OP(Le, -1, "a <= b")                                                                     \
    OP(Gt, -1, "a > b")                                                                      \
    OP(Ge, -1, "a >= b")                                                                     \
    OP(Is, -1, "a Is b")                                                                     \
    OP(Jump, 0, "continue at b")                                                             \
    OP(JumpIfFalse, -1, "pop; continue at b when False (or Null)")                           \
    OP(JumpIfTrue, -1, "pop; continue at b when True")                                       \
    OP(ForTest, -2, "pop counter, limit, step; push whether the loop goes on")               \
    OP(ForEachInit, -1, "pop the collection into locals c, c+1")                             \
    OP(ForEachNext, 1, "push the next element of locals c, c+1, or continue at b")           \
    OP(ToValue, 0, "an object becomes its default member's value")                           \
    OP(CheckObject, 0, "Set: the value must be an object or Nothing")                        \
    OP(OnErrorResume, 0, "On Error Resume Next")                                             \
    OP(OnErrorGoto0, 0, "On Error GoTo 0")                                                   \
    OP(ReDim, VAR, "pop a bounds; (re)create the array of variable b; c: scope and flags")   \
    OP(Erase, 0, "Erase the array of variable b; c: scope")                                  \
    OP(CompareJump, -2, "compare as op c (a=1: literal); False, Null: to b; else skip one")  \
    OP(ConcatLocal, VAR, "Concat of a values, stored into local b; skips the StoreLocal")    \
    OP(LocalToLocal, 1, "LoadLocal b and the StoreLocal after it, as one")                   \
    OP(LocalToGlobal, 1, "LoadLocal b and the StoreGlobal after it, as one")                 \
    OP(IntCompareJump, 0, "PushInt b and the CompareJump after it, as one")                  \
    OP(ConstCompareJump, 0, "Constant b and the CompareJump after it, as one")               \
    OP(GlobalCompareJump, 0, "LoadGlobal b and the CompareJump after it, as one")            \
    OP(Round, 0, "Round the top value to a digits (the built-in Round)")                     \
    OP(Abs, 0, "Abs of the top value (the built-in Abs)")                                    \
    OP(IsEmpty, 0, "whether the top value is Empty (the built-in IsEmpty)")                  \
    OP(CStr, 0, "the top value as a String (the built-in CStr)")                             \
    OP(Return, 0, "return from the procedure with its result slot")                          \
    OP(ReturnValue, -1, "return the popped value (an Eval piece)")

// Marks instructions whose stack effect depends on their operands.
inline constexpr int VAR = 1000;

enum class Op : std::uint8_t {
#define VBS_OP_ENUM(name, effect, doc) name,
    VBS_OPCODES(VBS_OP_ENUM)
#undef VBS_OP_ENUM
};

// Variable scopes for ReDim and Erase (`c` low bits), and the flags above them.
enum : std::uint16_t {
    kScopeLocal = 0,
    kScopeGlobal = 1,
    kScopeImplicit = 2,
    kScopeField = 3,
    kScopeMask = 3,
    kReDimPreserve = 4,
    kReDimFixed = 8,  // Dim a(n): a fixed array
    kExplicit = 16,   // Option Explicit applies
    kAccessMask = 3,  // CallMember: the Access
    kInside = 32,     // CallMember: the object is Me, private members are visible
};

// Flags of the Store instructions (`a`, beside Option Explicit's 1 of StoreGlobal).
enum : std::uint8_t {
    kStoreValue = 2,   // an object stored by Let becomes its default member's value first
    kStoreReturn = 4,  // the store fills the result slot: the procedure returns at once
};

struct Instr {
    Op op;
    std::uint8_t a = 0;
    std::uint16_t c = 0;
    std::int32_t b = 0;
};
static_assert(sizeof(Instr) == 8);

std::string_view OpName(Op op);
int OpStackEffect(Op op);

}  // namespace vbs

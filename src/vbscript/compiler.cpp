/*
 * Compiles a parsed Program into Procs of stack-machine instructions, walking the tree and
 * emitting straight into the Proc at hand; forward jumps are patched once their target is reached.
 * A piece first gathers its module-level names in a pending list, then compiles its main code, its
 * classes and its procedures, and writes the pending names to the Vm's globals last, so that a
 * compile error leaves those declarations unapplied. An Eval expression takes a short path: one
 * Proc that returns the value, with nothing pending. Names are resolved at compile time to frame
 * slots, global slots, members, builtins or inlined constants, and the state of the procedure
 * being compiled is replaced whenever the next one begins.
 */
#include "vbscript/compiler.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "vbscript/arrays.h"
#include "vbscript/builtins.h"
#include "vbscript/convert.h"
#include "vbscript/errors.h"
#include "vbscript/lexer.h"
#include "vbscript/operators.h"
#include "vbscript/vm.h"

namespace vbs {

namespace {

// Where a name leads.
enum class NameKind { Local, Global, Implicit, Field, MeMember, Builtin, Constant };

// Which fields mean something depends on `kind`. For Implicit both numbers count: `index` is the
// global slot and `local` the frame slot. `kind` has no default, so Resolve sets it on each path
// before returning.
struct Resolved {
    NameKind kind;
    int index = 0;  // slot, field, builtin id or member name id
    int local = 0;  // Implicit: the implicit local
    // Meaningful for Constant alone: the value is put into the code in place of a load.
    Value constant;
};

// One entry per loop being compiled, the innermost at the back of Function::loops. Each loop pops
// its own entry, so back() is the right one again after a nested loop.
struct LoopContext {
    // CompileWhile pushes KwWhile here as well. CompileExit looks for KwDo and KwFor only, so an
    // Exit Do inside a While passes over it to an enclosing Do.
    Tok kind;                        // KwDo or KwFor
    std::vector<std::size_t> exits;  // jumps to patch to the loop's end
};

// A module-level declaration of the piece, applied when the piece has compiled.
struct PendingGlobal {
    // The spelling of the declaration; the lookup key in pendingIndex_ is the lower-case form.
    std::string name;
    GlobalKind kind = GlobalKind::Variable;
    // With isArray set, an empty list means a dynamic array, and a filled one a fixed array.
    std::vector<std::int32_t> bounds;
    bool isArray = false;
    Value constant;
    Proc* proc = nullptr;
    ClassInfo* cls = nullptr;
};

// The state of the procedure being compiled.
struct Function {
    // Must be set before NewSlot or Emit is called, since both write through it.
    Proc* proc = nullptr;
    ClassInfo* cls = nullptr;
    // Lower-case name to frame slot. Parameters are in here too, and so is a Function's own name,
    // which leads to the result slot.
    std::unordered_map<std::string, int> locals;
    // Names that nothing declares, each with the one frame slot kept for it in this procedure.
    std::unordered_map<std::string, int> implicits;
    // Consts of the procedure. They take no slot: each read emits the value itself.
    std::unordered_map<std::string, Value> constants;
    // Slots holding the objects of the open With blocks, the innermost at the back.
    std::vector<int> withSlots;
    std::vector<LoopContext> loops;
    // Operand stack depth after the last emitted instruction, kept by Emit.
    int depth = 0;
};

// Serves for one Piece or one Eval: the pending lists and classIndex_ only grow and are not reset.
// fn_, line_ and maxDepth_ belong to one procedure at a time, so each body is finished before the
// next is begun.
class Compiler {
public:
    // `vm` and `program` are kept by reference and must outlive the Compiler. `scope` may be null,
    // when the text does not run inside other code.
    Compiler(Vm& vm, const Program& program, const ExecuteScope* scope)
        : vm_(vm), program_(program), scope_(scope), explicit_(program.optionExplicit) {}

    // The order matters. DeclareGlobals comes first, so that the main code can name procedures and
    // classes written further down. pendingProcs_ has one entry per element of program_.procs, in
    // the same order, which the loop below relies on. Commit comes last, when nothing can fail to
    // compile any more.
    Proc* Piece() {
        DeclareGlobals();
        Proc* main = BeginMain();
        CompileBody(program_.main);
        Emit(Op::Return);
        Finish();
        for (ClassDecl* c : program_.classes) CompileClass(*c);
        for (std::size_t i = 0; i < program_.procs.size(); ++i) {
            Proc* p = pendingProcs_[i];
            CompileProcedure(*program_.procs[i], p, nullptr);
        }
        Commit();
        return main;
    }

    // DeclareGlobals and Commit are not needed: the expression declares nothing, so its names
    // resolve against the scope and the globals that exist already. CompileExpr leaves one value
    // on the stack, which ReturnValue hands back.
    Proc* Eval() {
        Proc* main = BeginMain();
        main->kind = ProcKind::Function;
        CompileExpr(program_.expression);
        Emit(Op::ReturnValue);
        Finish();
        return main;
    }

private:
    // ---- declarations ----
    [[noreturn]] void Fail(int number, int line) {
        // The line is set here, so ConstOf, which fills in a line only where it is 0, leaves these
        // errors as they are.
        VbError e(number);
        e.line = line;
        throw e;
    }

    // The key must already be lower-case.
    bool IsPending(const std::string& lower) const { return pendingIndex_.count(lower) != 0; }

    // Adds a name of this piece; a second one differing only in case is an error. The returned
    // reference points into a vector, so it holds only until the next AddPending. Callers fill the
    // entry in before they add another.
    PendingGlobal& AddPending(const std::string& name, int line) {
        std::string lower = Lower(name);
        if (IsPending(lower)) Fail(kNameRedefined, line);
        pendingIndex_[lower] = pending_.size();
        pending_.emplace_back();
        pending_.back().name = name;
        return pending_.back();
    }

    // Module-level Dims, Consts, procedures and classes of the piece, hoisted.
    void DeclareGlobals() {
        // The same condition in BeginMain runs HoistLocals instead, so a Dim is handled by exactly
        // one of the two. Text executed from global code takes the other branch, and its Dims
        // become globals.
        if (scope_ && scope_->proc && !scope_->proc->isMain) {
            // Execute inside a procedure: Dim and Const of the text are its own.
        } else {
            HoistGlobalDims(program_.main);
        }
        // Procedures follow the Dims and Consts, so a Function with the name of a Dim in the same
        // piece ends in AddPending's redefinition error. Only procedure over procedure is let
        // through.
        for (ProcDecl* p : program_.procs) {
            // A procedure defined twice in one piece: the last definition wins.
            auto same = pendingIndex_.find(Lower(p->name));
            PendingGlobal& g =
                same != pendingIndex_.end() && pending_[same->second].kind == GlobalKind::Procedure
                    ? pending_[same->second]
                    : AddPending(p->name, p->line);
            g.kind = GlobalKind::Procedure;
            // A replaced definition keeps its own Proc in pendingProcs_ and is still compiled, so
            // its errors still count and the list stays in step with program_.procs. Only the last
            // Proc stays in `g` and reaches the globals.
            g.proc = vm_.NewProc();
            pendingProcs_.push_back(g.proc);
        }
        for (ClassDecl* c : program_.classes) {
            // Goes straight to AddPending, so a class may share its name with nothing else in the
            // piece, another class included.
            PendingGlobal& g = AddPending(c->name, c->line);
            g.kind = GlobalKind::Class;
            g.cls = vm_.NewClass();
            // The ClassInfo is still empty here. CompileClass fills these in the same order,
            // counting with classIndex_.
            pendingClasses_.push_back(g.cls);
        }
    }

    void HoistGlobalDims(const std::vector<Stmt*>& body) {
        ForEachStatement(body, [&](const Stmt& s) {
            if (s.kind == StmtKind::Dim) {
                for (const DimItem& item : s.items) {
                    PendingGlobal& g = AddPending(item.name, item.line);
                    g.isArray = item.isArray;
                    // The bound is taken from the literal at once: no code is emitted for it, as
                    // Commit makes the array itself.
                    for (const Expr* b : item.bounds) g.bounds.push_back(BoundValue(b->literal));
                }
            } else if (s.kind == StmtKind::Const) {
                for (const DimItem& item : s.items) {
                    PendingGlobal& g = AddPending(item.name, item.line);
                    g.kind = GlobalKind::Constant;
                    // Values are computed in source order, so a Const can use the ones above it.
                    // In Const A = 2 followed by Const B = A + 1, A is already pending with 2 and
                    // B becomes 3. A name declared further down is not pending yet.
                    g.constant = ConstOf(item);
                }
            }
        });
    }

    // Calls f for every statement of a body, nested blocks included.
    template <typename F>
    static void ForEachStatement(const std::vector<Stmt*>& body, const F& f) {
        // A statement is visited before its nested blocks, which keeps source order. HoistLocals
        // depends on that for its slot numbers and for Consts that use earlier ones.
        for (const Stmt* s : body) {
            f(*s);
            ForEachStatement(s->body, f);
            ForEachStatement(s->elseBody, f);
            for (const CaseClause& c : s->cases) ForEachStatement(c.body, f);
        }
    }

    Value ConstOf(const DimItem& item) {
        try {
            return ConstValue(item.value);
        } catch (VbError& e) {
            if (e.line == 0) e.line = item.line;  // Const X = 1 / 0
            throw;
        }
    }

    // The value of a Const: literals, constants and operators on them, computed now.
    Value ConstValue(const Expr* e) {
        // Constant expressions recurse as deep as their source does, so they count against the
        // same limit as statements and other expressions.
        DepthGuard guard(*this, e->line);
        // Fail does not return; the Value return type only lets the cases write `return fail()`.
        auto fail = [&]() -> Value { Fail(kExpectedLiteral, e->line); };
        switch (e->kind) {
            case ExprKind::Literal: return e->literal;
            case ExprKind::Paren: return ConstValue(e->args[0]);
            case ExprKind::Name: {
                std::string lower = Lower(e->name);
                if (auto c = fn_.constants.find(lower); c != fn_.constants.end()) return c->second;
                // A name this piece declares hides older globals: if it is a variable, procedure
                // or class, the Const fails here and no earlier piece is searched.
                if (auto p = pendingIndex_.find(lower); p != pendingIndex_.end()) {
                    if (pending_[p->second].kind == GlobalKind::Constant)
                        return pending_[p->second].constant;
                    return fail();
                }
                // Unlike a pending name, an older global that is not a constant does not end the
                // search: the builtin constants are still tried.
                int slot = vm_.FindGlobal(lower);
                if (slot >= 0 && vm_.GlobalAt(slot).kind == GlobalKind::Constant)
                    return vm_.GlobalAt(slot).value;
                Value v;
                if (FindConstant(lower, v)) return v;
                return fail();
            }
            case ExprKind::Unary: {
                Value v = ConstValue(e->args[0]);
                return e->op == Tok::KwNot ? Not(v) : Negate(v);
            }
            case ExprKind::Concat: {
                std::string text;
                // The parts of a whole chain are in one flat list, so a & b & c builds a single
                // string rather than one for each operator.
                for (const Expr* part : e->args) AppendConcat(text, ConstValue(part));
                return Value::String(text);
            }
            case ExprKind::Binary: {
                Value a = ConstValue(e->args[0]);
                Value b = ConstValue(e->args[1]);
                // Passed to Compare just as CompileBinary passes it to the comparison
                // instructions, so a comparison in a Const follows the same rule as one in running
                // code.
                bool literal = e->literalOperand;
                switch (e->op) {
                    case Tok::Plus: return Arith(ArithOp::Add, a, b);
                    case Tok::Minus: return Arith(ArithOp::Sub, a, b);
                    case Tok::Star: return Arith(ArithOp::Mul, a, b);
                    case Tok::Slash: return Divide(a, b);
                    case Tok::Backslash: return IntDivide(a, b);
                    case Tok::KwMod: return Modulo(a, b);
                    case Tok::Caret: return Power(a, b);
                    case Tok::KwAnd: return Logic(LogicOp::And, a, b);
                    case Tok::KwOr: return Logic(LogicOp::Or, a, b);
                    case Tok::KwXor: return Logic(LogicOp::Xor, a, b);
                    case Tok::KwEqv: return Logic(LogicOp::Eqv, a, b);
                    case Tok::KwImp: return Logic(LogicOp::Imp, a, b);
                    case Tok::Eq:
                    case Tok::Ne:
                    case Tok::Lt:
                    case Tok::Le:
                    case Tok::Gt:
                    case Tok::Ge: {
                        int c = Compare(a, b, literal);
                        // Checked before the sign is read, because the Null marker would otherwise
                        // count as an ordinary result. For 2 < 3 Compare gives a negative number,
                        // `c < 0` holds and the Const is True.
                        if (c == kCompareNull) return Value::Null();
                        bool r = e->op == Tok::Eq   ? c == 0
                                 : e->op == Tok::Ne ? c != 0
                                 : e->op == Tok::Lt ? c < 0
                                 : e->op == Tok::Le ? c <= 0
                                 : e->op == Tok::Gt ? c > 0
                                                    : c >= 0;
                        return Value::Bool(r);
                    }
                    // `Is` ends here too, as it is not among the operators a Const accepts.
                    default: return fail();
                }
            }
            default: return fail();
        }
    }

    void Commit() {
        for (PendingGlobal& p : pending_) {
            // Looked up by the same name that Resolve used for pending globals, so the slots
            // already built into the instructions are the ones filled in here.
            Global& g = vm_.GlobalAt(vm_.GlobalSlot(p.name));
            switch (p.kind) {
                case GlobalKind::Variable:
                    // Dim of a name that is a variable already keeps its value; only something of
                    // another kind is cleared. An array Dim replaces the value in either case, two
                    // lines on.
                    if (g.kind != GlobalKind::Variable) g.value.Clear();
                    g.kind = GlobalKind::Variable;
                    // Dim a(n) is a fixed array; Dim a() an empty dynamic one.
                    if (p.isArray) g.value = NewArray(p.bounds, !p.bounds.empty());
                    g.proc = nullptr;
                    break;
                case GlobalKind::Constant:
                    g.kind = GlobalKind::Constant;
                    g.value = p.constant;
                    break;
                case GlobalKind::Procedure:
                    g.kind = GlobalKind::Procedure;
                    g.value.Clear();
                    g.proc = p.proc;
                    break;
                case GlobalKind::Class:
                    g.kind = GlobalKind::Class;
                    g.value.Clear();
                    g.cls = p.cls;
                    break;
                case GlobalKind::Undefined: break;
            }
        }
    }

    // ---- procedures ----
    Proc* BeginMain() {
        // Starts the Proc for global code, executed text or an Eval expression. Without a
        // procedure scope, its frame begins with the unnamed result slot.
        Proc* main = vm_.NewProc();
        main->isMain = true;
        main->name = "";
        fn_ = Function();
        fn_.proc = main;
        if (scope_ && scope_->proc) {
            // The text runs in a procedure's scope: its slots come in by reference.
            const Proc& outer = *scope_->proc;
            main->owner = outer.owner;
            fn_.cls = outer.owner;
            // The slots are taken over one to one, so a variable has the same number in both
            // frames; unnamed temporaries are copied as well to keep the numbering. They count as
            // by-reference parameters: an outer frame of 3 slots gives paramCount 3, and the
            // text's own result slot becomes slot 3.
            for (int i = 0; i < outer.localCount; ++i) {
                main->byVal.push_back(false);
                main->localNames.push_back(outer.localNames[i]);
                if (!outer.localNames[i].empty()) fn_.locals.emplace(outer.localNames[i], i);
            }
            main->paramCount = outer.localCount;
            main->localCount = outer.localCount;
            // Text run inside a Sub is thereby not main code: its undeclared names resolve to
            // Implicit, and its Dims become locals.
            main->isMain = outer.isMain;
        }
        main->resultSlot = NewSlot("");
        if (scope_ && scope_->proc && !scope_->proc->isMain) {
            // Emits code for array Dims, so it has to wait until the outer slots and the result
            // slot are in place. A Dim of a name the outer procedure already has is a redefinition
            // here.
            HoistLocals(program_.main);
        }
        return main;
    }

    // localCount and localNames grow together, so that localNames[slot] exists for each slot.
    // Slots are not reused within a procedure. An empty name makes a temporary that no source name
    // can reach.
    int NewSlot(const std::string& lowerName) {
        Proc* p = fn_.proc;
        int slot = p->localCount++;
        p->localNames.push_back(lowerName);
        return slot;
    }

    int DeclareLocal(const std::string& name, int line) {
        std::string lower = Lower(name);
        // Parameters, Dims, Consts and the Function's own name share one space of names, so a Dim
        // that repeats a parameter fails here.
        if (fn_.locals.count(lower) || fn_.constants.count(lower)) Fail(kNameRedefined, line);
        int slot = NewSlot(lower);
        fn_.locals.emplace(lower, slot);
        return slot;
    }

    // Dim, Const and ReDim of new names anywhere in a procedure declare its locals.
    void HoistLocals(const std::vector<Stmt*>& body) {
        // Two passes. Dims and Consts of the whole body come first, so that a ReDim standing above
        // the Dim of the same name does not declare it a second time.
        ForEachStatement(body, [&](const Stmt& s) {
            if (s.kind == StmtKind::Dim) {
                for (const DimItem& item : s.items) {
                    int slot = DeclareLocal(item.name, item.line);
                    if (item.isArray) {
                        // Dim a(n) is a fixed array; Dim a() an empty dynamic one.
                        line_ = item.line;
                        // The array is made at the start of the procedure, before its first
                        // statement, wherever the Dim stands. For Dim a(2, 3) the code pushes 2
                        // and 3, and a ReDim with a count of 2 takes them off.
                        for (const Expr* b : item.bounds) EmitConstant(b->literal);
                        Emit(Op::ReDim, static_cast<std::uint8_t>(item.bounds.size()), slot,
                             static_cast<std::uint16_t>(kScopeLocal |
                                                        (item.bounds.empty() ? 0 : kReDimFixed)));
                    }
                }
            } else if (s.kind == StmtKind::Const) {
                for (const DimItem& item : s.items) {
                    std::string lower = Lower(item.name);
                    if (fn_.locals.count(lower) || fn_.constants.count(lower))
                        Fail(kNameRedefined, item.line);
                    // The value is computed now, so no code runs for a local Const.
                    fn_.constants.emplace(lower, ConstOf(item));
                }
            }
        });
        ForEachStatement(body, [&](const Stmt& s) {
            if (s.kind == StmtKind::ReDim) {
                for (const DimItem& item : s.items) {
                    std::string lower = Lower(item.name);
                    // A ReDim makes a new local only if the name leads nowhere yet. An existing
                    // local, a member of the class or a known global is resized in place by
                    // CompileReDim.
                    if (!fn_.locals.count(lower) && !IsFieldOrMember(lower) &&
                        !IsKnownGlobal(lower))
                        DeclareLocal(item.name, item.line);
                }
            }
        });
    }

    void CompileProcedure(const ProcDecl& decl, Proc* p, ClassInfo* cls) {
        // Drops everything kept for the previous procedure, its locals, constants and open loops,
        // before anything of this one is declared.
        fn_ = Function();
        fn_.proc = p;
        fn_.cls = cls;
        p->name = decl.name;
        p->kind = decl.kind;
        p->owner = cls;
        p->isPublic = decl.isPublic;
        p->paramCount = static_cast<int>(decl.params.size());
        // Parameters are declared before any other slot, so parameter i has slot i and the result
        // slot that follows equals paramCount.
        for (const Param& param : decl.params) {
            p->byVal.push_back(param.byVal);
            DeclareLocal(param.name, decl.line);
        }
        p->resultSlot = NewSlot("");
        // The name becomes a variable that stands for the result slot, so assigning to it sets the
        // return value. From then on a Dim of that name in the body is a redefinition, as is a
        // parameter of the same name.
        if (decl.kind == ProcKind::Function || decl.kind == ProcKind::PropertyGet) {
            std::string lower = Lower(decl.name);
            if (fn_.locals.count(lower)) Fail(kNameRedefined, decl.line);
            fn_.locals.emplace(lower, p->resultSlot);
            p->localNames[p->resultSlot] = lower;
        }
        line_ = decl.line;
        HoistLocals(decl.body);
        CompileBody(decl.body);
        // Ends a body that runs off its last statement. It also gives jumps patched to the end of
        // the body an instruction to land on.
        Emit(Op::Return);
        Finish();
    }

    void CompileClass(const ClassDecl& decl) {
        // Relies on Piece calling this once per class in the order of program_.classes, the order
        // in which DeclareGlobals filled pendingClasses_.
        ClassInfo* cls = pendingClasses_[classIndex_++];
        cls->name = decl.name;
        for (const FieldDecl& f : decl.fields) {
            int id = vm_.Intern(f.item.name);
            if (cls->members.count(id)) Fail(kNameRedefined, f.item.line);
            FieldInfo info;
            info.name = f.item.name;
            info.isArray = f.item.isArray;
            for (const Expr* b : f.item.bounds) info.bounds.push_back(BoundValue(b->literal));
            ClassMember m;
            // The index is taken before the push_back below, so it is the position this field is
            // about to get.
            m.field = static_cast<int>(cls->fields.size());
            m.isPublic = f.isPublic;
            cls->fields.push_back(std::move(info));
            cls->members.emplace(id, m);
        }
        // Members first, so that methods can call each other in any order.
        std::vector<Proc*> procs;
        for (const ProcDecl* d : decl.methods) {
            int id = vm_.Intern(d->name);
            // Finds the entry of that name or makes an empty one, so the Get, Let and Set of a
            // property gather in a single member.
            ClassMember& m = cls->members[id];
            Proc* p = vm_.NewProc();
            procs.push_back(p);
            // The tests run before the Proc is stored, so they see earlier declarations only. A
            // Sub or Function tolerates no namesake; a property accessor clashes with a field, a
            // method or a second accessor of its own kind, but not with the other two kinds.
            bool clash = m.field >= 0;
            switch (d->kind) {
                case ProcKind::Sub:
                case ProcKind::Function:
                    clash = clash || m.method || m.get || m.let || m.set;
                    m.method = p;
                    break;
                case ProcKind::PropertyGet:
                    clash = clash || m.method || m.get;
                    m.get = p;
                    break;
                case ProcKind::PropertyLet:
                    clash = clash || m.method || m.let;
                    m.let = p;
                    break;
                case ProcKind::PropertySet:
                    clash = clash || m.method || m.set;
                    m.set = p;
                    break;
            }
            if (clash) Fail(kNameRedefined, d->line);
            if (d->kind == ProcKind::PropertyLet || d->kind == ProcKind::PropertySet) {
                // The assigned value arrives as an argument, so a Let or Set without parameters
                // could not receive it.
                if (d->params.empty()) Fail(kPropertyNeedsArgument, d->line);
            }
            m.isPublic = d->isPublic || m.isPublic;
            if (!d->isPublic && !(m.get || m.let || m.set)) m.isPublic = false;
            if (!d->isPublic && (d->kind == ProcKind::Sub || d->kind == ProcKind::Function))
                m.isPublic = false;
            if (d->isDefault) {
                if (d->kind == ProcKind::PropertyLet || d->kind == ProcKind::PropertySet)
                    Fail(kDefaultOnlyOnGet, d->line);
                // Comparing name ids allows the same name to be marked twice and refuses a second
                // name.
                if (cls->defaultMember >= 0 && cls->defaultMember != id)
                    Fail(kMultipleDefault, d->line);
                cls->defaultMember = id;
            }
            std::string lower = Lower(d->name);
            // Only a Sub counts; a Function of that name is an ordinary method. The Sub also stays
            // in the member table and can be called by name.
            if (d->kind == ProcKind::Sub &&
                (lower == "class_initialize" || lower == "class_terminate")) {
                if (!d->params.empty()) Fail(kInitTerminateArgs, d->line);
                (lower == "class_initialize" ? cls->initialize : cls->terminate) = p;
            }
        }
        for (std::size_t i = 0; i < decl.methods.size(); ++i)
            CompileProcedure(*decl.methods[i], procs[i], cls);
    }

    // Closes the current procedure once all its jumps are patched, since Fuse copies jump targets
    // into the merged instructions. Zeroing maxDepth_ keeps one procedure's depth from counting
    // for the next.
    void Finish() {
        Proc* p = fn_.proc;
        Fuse(p->code);
        p->maxStack = maxDepth_ + 4;
        maxDepth_ = 0;
        fn_.depth = 0;
    }

    // Pairs of instructions that run as one: the first becomes an instruction that does
    // the work of both and skips the second, which stays where it is, so that a jump
    // to the second still finds it.
    static void Fuse(std::vector<Instr>& code) {
        // No instruction is removed or moved, so patched targets, line numbers and resume points
        // stay valid. Going forward, `next` is still in its original form when it is examined.
        for (std::size_t i = 0; i + 1 < code.size(); ++i) {
            Instr& in = code[i];
            const Instr& next = code[i + 1];
            switch (in.op) {
                case Op::Eq:
                case Op::Ne:
                case Op::Lt:
                case Op::Le:
                case Op::Gt:
                case Op::Ge:
                    // The merged instruction keeps the literal flag in `a`, the comparison in `c`
                    // and the jump target in `b`. An Eq with `a` 1 before a JumpIfFalse to 40
                    // becomes a CompareJump with 1, Eq and 40.
                    if (next.op == Op::JumpIfFalse)
                        in =
                            Instr{Op::CompareJump, in.a, static_cast<std::uint16_t>(in.op), next.b};
                    break;
                case Op::StoreLocal:
                    if (next.op == Op::Return) in.a |= kStoreReturn;
                    break;
                case Op::LoadLocal:
                    // Only the opcode changes: `b` still names the source slot, and the target
                    // slot remains in the second instruction, which therefore has to stay behind
                    // it.
                    if (next.op == Op::StoreLocal) in.op = Op::LocalToLocal;
                    else if (next.op == Op::StoreGlobal) in.op = Op::LocalToGlobal;
                    break;
                // The part count moves from `b` to the 8-bit `a` to make room for the target slot.
                // A concatenation of more than 255 parts stays as two instructions.
                case Op::Concat:
                    if (next.op == Op::StoreLocal && in.b <= 255)
                        in = Instr{Op::ConcatLocal, static_cast<std::uint8_t>(in.b), 0, next.b};
                    break;
                default: break;
            }
        }
        // The right operand of a comparison, pushed just before it: the push runs the
        // comparison and its jump too.
        for (std::size_t i = 0; i + 1 < code.size(); ++i) {
            Instr& in = code[i];
            if (code[i + 1].op != Op::CompareJump) continue;
            switch (in.op) {
                case Op::PushInt: in.op = Op::IntCompareJump; break;
                case Op::Constant: in.op = Op::ConstCompareJump; break;
                case Op::LoadGlobal: in.op = Op::GlobalCompareJump; break;
                default: break;
            }
        }
    }

    // ---- emitting ----
    std::size_t Emit(Op op, std::uint8_t a = 0, std::int32_t b = 0, std::uint16_t c = 0) {
        Proc* p = fn_.proc;
        // A full vector is about to grow, so the charge comes before the push. At a capacity of
        // 1024 it covers 1024 more entries, each an instruction and its line, as `lines` grows
        // alongside `code`.
        if (p->code.size() == p->code.capacity()) {
            // The code stays with the module: charged to it as it grows.
            ChargeMemory(std::max<std::size_t>(16, p->code.capacity()) *
                         (sizeof(Instr) + sizeof(int)));
        }
        if ((p->code.size() & 4095) == 4095) Poll();  // every few thousand instructions
        // Instr holds its fields in the order op, a, c, b, while Emit takes a, b, c; mixing the
        // two up would swap slot and flags.
        p->code.push_back(Instr{op, a, c, b});
        p->lines.push_back(line_);
        int effect = OpStackEffect(op);
        // VAR marks opcodes whose effect depends on their operands; it is worked out here from the
        // count in `a` or, for Concat, in `b`.
        if (effect == VAR) {
            switch (op) {
                case Op::CallGlobal:
                case Op::CallLocal:
                case Op::CallImplicit:
                case Op::CallField:
                case Op::CallBuiltin:
                case Op::RefIndexLocal:
                case Op::RefIndexGlobal:
                case Op::RefIndexImplicit:
                // Takes `a` arguments and leaves one result: a call with 3 arguments changes the
                // depth by -2, one with none by +1.
                case Op::RefIndexField: effect = 1 - a; break;
                case Op::CallMember:
                // One lower than a plain call, because the object or the indexed value under the
                // arguments is taken off as well.
                case Op::IndexValue: effect = -a; break;
                case Op::StoreIndexLocal:
                case Op::StoreIndexGlobal:
                case Op::StoreIndexImplicit:
                // Takes the indexes and the assigned value and leaves nothing: two indexes give
                // -3.
                case Op::StoreIndexField: effect = -a - 1; break;
                case Op::Concat: effect = 1 - b; break;
                case Op::ReDim: effect = -a; break;
                default: effect = 0;
            }
        }
        // Adds up in the order of emission and does not follow jumps. Code that jumps must
        // therefore have the same depth at its source and its target, or maxStack would come out
        // wrong.
        fn_.depth += effect;
        if (fn_.depth > maxDepth_) maxDepth_ = fn_.depth;
        // The index of the new instruction, kept by callers for Patch or for adding flags later.
        return p->code.size() - 1;
    }

    // The index the next emitted instruction will get.
    std::int32_t Here() const { return static_cast<std::int32_t>(fn_.proc->code.size()); }
    // Points an emitted jump at the next instruction, so call it just before emitting the target.
    void Patch(std::size_t at) { fn_.proc->code[at].b = Here(); }
    // Code only grows, so the points come out sorted. The same one can occur twice: a Do without a
    // leading test and the first statement of its body begin at the same instruction.
    void MarkResume() { fn_.proc->resumePoints.push_back(Here()); }

    // An Integer travels in the instruction itself and Empty needs no operand. Any other value
    // takes a new entry in the constants table; equal values are not merged.
    void EmitConstant(const Value& v) {
        if (v.Is(Type::Integer)) {
            Emit(Op::PushInt, 0, static_cast<std::int32_t>(v.Int()));
            return;
        }
        if (v.IsEmpty()) {
            Emit(Op::PushEmpty);
            return;
        }
        auto& k = fn_.proc->constants;
        k.push_back(v);
        Emit(Op::Constant, 0, static_cast<std::int32_t>(k.size() - 1));
    }

    // The count ends up in the 8-bit `a` of an instruction, so it is checked before it is
    // narrowed.
    std::uint8_t ArgCount(std::size_t n, int line) {
        if (n > kMaxArguments) {
            // Built by hand rather than through Fail because this syntax error has a text of its
            // own.
            VbError e(kSyntaxError, TooManyArguments());
            e.line = line;
            throw e;
        }
        return static_cast<std::uint8_t>(n);
    }

    // ---- names ----
    bool IsFieldOrMember(const std::string& lower) const {
        if (!fn_.cls) return false;
        auto it = fn_.cls->members.find(vm_.Intern(lower));
        return it != fn_.cls->members.end();
    }

    // A class of the script by that name, in this piece or an earlier one.
    bool IsScriptClass(const std::string& lower) const {
        // The piece's own declaration decides alone, even when it is not a class, because it will
        // replace the older global at Commit.
        if (auto p = pendingIndex_.find(lower); p != pendingIndex_.end())
            return pending_[p->second].kind == GlobalKind::Class;
        int slot = vm_.FindGlobal(lower);
        return slot >= 0 && vm_.GlobalAt(slot).kind == GlobalKind::Class;
    }

    bool IsKnownGlobal(const std::string& lower) const {
        if (IsPending(lower)) return true;
        int slot = vm_.FindGlobal(lower);
        // Having a slot is not enough: Resolve also takes slots for names that nobody has
        // declared, and those remain Undefined.
        return slot >= 0 && vm_.GlobalAt(slot).kind != GlobalKind::Undefined;
    }

    // The first match wins: constants and locals of the procedure, members of its class, names of
    // this piece, older globals, builtin functions, builtin constants. A script name thus hides a
    // builtin one. Whatever is left counts as an undeclared variable, so this does not fail, but
    // it may take a new slot.
    Resolved Resolve(const std::string& name, bool forWrite) {
        std::string lower = Lower(name);
        Resolved r;
        // Returned for writes as well; EmitStore then refuses the assignment.
        if (auto c = fn_.constants.find(lower); c != fn_.constants.end()) {
            r.kind = NameKind::Constant;
            r.constant = c->second;
            return r;
        }
        if (auto l = fn_.locals.find(lower); l != fn_.locals.end()) {
            r.kind = NameKind::Local;
            r.index = l->second;
            return r;
        }
        if (fn_.cls) {
            int id = vm_.Intern(lower);
            auto m = fn_.cls->members.find(id);
            if (m != fn_.cls->members.end()) {
                r.kind = m->second.field >= 0 ? NameKind::Field : NameKind::MeMember;
                // A field is addressed by its index in the class, any other member by its name id.
                r.index = m->second.field >= 0 ? m->second.field : id;
                return r;
            }
        }
        // Comes before the older globals because Commit will replace them with these declarations.
        if (auto p = pendingIndex_.find(lower); p != pendingIndex_.end()) {
            const PendingGlobal& g = pending_[p->second];
            // A read gets the value inlined, while a write falls through to the global slot, so it
            // is not refused at this point.
            if (g.kind == GlobalKind::Constant && !forWrite) {
                r.kind = NameKind::Constant;
                r.constant = g.constant;
                return r;
            }
            r.kind = NameKind::Global;
            r.index = vm_.GlobalSlot(g.name);
            return r;
        }
        int slot = vm_.FindGlobal(lower);
        if (slot >= 0 && vm_.GlobalAt(slot).kind != GlobalKind::Undefined) {
            r.kind = NameKind::Global;
            r.index = slot;
            return r;
        }
        // Builtins are skipped for a write, so an assignment to such a name leads to an undeclared
        // variable. CompileAssign depends on this when it looks for statements such as Mid(s, 1,
        // 1) = "x".
        if (!forWrite) {
            int id = FindBuiltin(lower);
            if (id >= 0) {
                r.kind = NameKind::Builtin;
                r.index = id;
                return r;
            }
            if (FindConstant(lower, r.constant)) {
                r.kind = NameKind::Constant;
                return r;
            }
        }
        // In a procedure without Option Explicit it is not settled here whether the name is a
        // global or a local, so the instructions carry both slots. Main code and explicit code go
        // on to a plain global.
        if (!fn_.proc->isMain && !explicit_) {
            auto it = fn_.implicits.find(lower);
            // Later mentions in the same procedure reuse the first slot, so all of them mean the
            // same variable; the emplace then changes nothing.
            int local = it != fn_.implicits.end() ? it->second : NewSlot("");
            fn_.implicits.emplace(lower, local);
            r.kind = NameKind::Implicit;
            r.index = vm_.GlobalSlot(name);
            r.local = local;
            return r;
        }
        r.kind = NameKind::Global;
        r.index = vm_.GlobalSlot(name);
        return r;
    }

    std::uint8_t ExplicitFlag() const { return explicit_ ? 1 : 0; }
    // The same setting for instructions whose `a` already holds an argument count: there it goes
    // into `c`.
    std::uint16_t ExplicitBits() const { return explicit_ ? kExplicit : 0; }

    void EmitLoad(const Resolved& r) {
        switch (r.kind) {
            case NameKind::Local: Emit(Op::LoadLocal, 0, r.index); break;
            case NameKind::Global: Emit(Op::LoadGlobal, ExplicitFlag(), r.index); break;
            case NameKind::Implicit:
                Emit(Op::LoadImplicit, 0, r.index, static_cast<std::uint16_t>(r.local));
                break;
            case NameKind::Field: Emit(Op::LoadField, 0, r.index); break;
            case NameKind::MeMember:
                // A method or property named without arguments in its own class is called on Me.
                // kInside, joined to the access in `c`, marks the call as coming from the class's
                // own code.
                Emit(Op::PushMe);
                Emit(Op::CallMember, 0, r.index,
                     static_cast<std::uint16_t>(static_cast<int>(Access::Get) | kInside));
                break;
            // A bare builtin name is a call without arguments.
            case NameKind::Builtin: Emit(Op::CallBuiltin, 0, r.index); break;
            case NameKind::Constant: EmitConstant(r.constant); break;
        }
    }

    // Stores the value on top of the stack and returns the instruction's index, so that
    // CompileAssign can add a flag to it. Members of Me have no store instruction and must be
    // handled before this call.
    std::size_t EmitStore(const Resolved& r, int line) {
        switch (r.kind) {
            case NameKind::Local: return Emit(Op::StoreLocal, 0, r.index);
            case NameKind::Global: return Emit(Op::StoreGlobal, ExplicitFlag(), r.index);
            case NameKind::Implicit:
                return Emit(Op::StoreImplicit, 0, r.index, static_cast<std::uint16_t>(r.local));
            case NameKind::Field: return Emit(Op::StoreField, 0, r.index);
            default: Fail(kIllegalAssignment, line);
        }
    }

    // ---- expressions ----
    struct DepthGuard {
        DepthGuard(Compiler& compiler, int line) : c(compiler) {
            // Expressions, statements and Consts share the counter: 1000 levels pass, the 1001st
            // is an error instead of a native stack overflow. When the constructor throws, the
            // destructor does not run and the count stays raised, so this Compiler must not be
            // used further.
            if (++c.nesting_ > kMaxCompileNesting) c.Fail(kOutOfStack, line);
        }
        ~DepthGuard() { --c.nesting_; }
        Compiler& c;
    };
    static constexpr int kMaxCompileNesting = 1000;

    // Answers true whenever an object is possible, because the value is unknown until the code
    // runs. Operators and concatenations yield plain values, so the extra conversion is spared for
    // them.
    static bool MayBeObject(const Expr* e) {
        switch (e->kind) {
            case ExprKind::Literal: return e->literal.IsObject();  // x = Nothing
            case ExprKind::Name:
            case ExprKind::Member:
            case ExprKind::Apply:
            case ExprKind::New:
            case ExprKind::Me: return true;
            case ExprKind::Paren: return MayBeObject(e->args[0]);
            default: return false;
        }
    }

    // Leaves exactly one value on the stack, which each caller counts on. line_ is set again after
    // operands, as they may stand on other lines of a continued statement and the operator's
    // errors belong to its own.
    void CompileExpr(const Expr* e) {
        DepthGuard guard(*this, e->line);
        line_ = e->line;
        switch (e->kind) {
            case ExprKind::Literal: EmitConstant(e->literal); return;
            case ExprKind::Name: EmitLoad(Resolve(e->name, false)); return;
            case ExprKind::Member: {
                CompileObject(e->object, e->line);
                line_ = e->line;
                Emit(Op::CallMember, 0, vm_.Intern(e->name),
                     static_cast<std::uint16_t>(Access::Get));
                return;
            }
            case ExprKind::Apply: CompileApply(e, Access::Get); return;
            case ExprKind::Unary:
                CompileExpr(e->args[0]);
                line_ = e->line;
                Emit(e->op == Tok::KwNot ? Op::Not : Op::Neg);
                return;
            case ExprKind::Binary: CompileBinary(e); return;
            case ExprKind::Concat:
                for (const Expr* part : e->args) CompileExpr(part);
                line_ = e->line;
                Emit(Op::Concat, 0, static_cast<std::int32_t>(e->args.size()));
                return;
            case ExprKind::New: {
                std::string lower = Lower(e->name);
                // A script class named RegExp takes precedence over the built-in one.
                if (lower == "regexp" && !IsScriptClass(lower)) {
                    Emit(Op::NewObject, 1);  // the built-in RegExp
                    return;
                }
                // Only the global slot is recorded; whether it holds a class is not checked here.
                Emit(Op::NewObject, 0, vm_.GlobalSlot(e->name));
                return;
            }
            case ExprKind::Me:
                // Text executed inside a method passes this test, since BeginMain takes over the
                // class of the outer procedure.
                if (!fn_.cls) Fail(kInvalidMe, e->line);
                Emit(Op::PushMe);
                return;
            case ExprKind::Paren: CompileExpr(e->args[0]); return;
        }
    }

    // The object of obj.name, or the With object for .name.
    void CompileObject(const Expr* object, int line) {
        if (object) {
            CompileExpr(object);
            return;
        }
        if (fn_.withSlots.empty()) Fail(505, line);  // "Invalid or unqualified reference"
        // The object was evaluated once, at the With statement; each .name in the block reads the
        // saved one.
        Emit(Op::LoadLocal, 0, fn_.withSlots.back());
    }

    void CompileBinary(const Expr* e) {
        // Both sides are evaluated whatever the operator, so And and Or do not skip the right one:
        // in a test such as x > 0 And f(x), f runs even for x = 0.
        CompileExpr(e->args[0]);
        CompileExpr(e->args[1]);
        line_ = e->line;
        // Tells the comparison that one operand was written as a literal; the other instructions
        // do not carry it.
        std::uint8_t literal = e->literalOperand ? 1 : 0;
        switch (e->op) {
            case Tok::Plus: Emit(Op::Add); break;
            case Tok::Minus: Emit(Op::Sub); break;
            case Tok::Star: Emit(Op::Mul); break;
            case Tok::Slash: Emit(Op::Div); break;
            case Tok::Backslash: Emit(Op::IntDiv); break;
            case Tok::KwMod: Emit(Op::Mod); break;
            case Tok::Caret: Emit(Op::Pow); break;
            case Tok::KwAnd: Emit(Op::And); break;
            case Tok::KwOr: Emit(Op::Or); break;
            case Tok::KwXor: Emit(Op::Xor); break;
            case Tok::KwEqv: Emit(Op::Eqv); break;
            case Tok::KwImp: Emit(Op::Imp); break;
            case Tok::Eq: Emit(Op::Eq, literal); break;
            case Tok::Ne: Emit(Op::Ne, literal); break;
            case Tok::Lt: Emit(Op::Lt, literal); break;
            case Tok::Le: Emit(Op::Le, literal); break;
            case Tok::Gt: Emit(Op::Gt, literal); break;
            case Tok::Ge: Emit(Op::Ge, literal); break;
            case Tok::KwIs: Emit(Op::Is); break;
            default: Fail(kSyntaxError, e->line);
        }
    }

    // Is the argument a variable, or an element of a variable's array, which a
    // procedure receives by reference?
    bool IsElementArg(const Expr* a) {
        if (!a || a->kind != ExprKind::Apply || a->object->kind != ExprKind::Name) return false;
        // f() with empty parentheses indexes nothing, so it is passed as an ordinary value.
        if (a->args.empty()) return false;
        NameKind k = Resolve(a->object->name, false).kind;
        return k == NameKind::Local || k == NameKind::Global || k == NameKind::Implicit ||
               k == NameKind::Field;
    }

    // Arguments of a call whose callee may be a script procedure: variables and array
    // elements go by reference.
    void CompileRefArgs(const std::vector<Expr*>& args) {
        // The arguments are scanned first because LockMark has to stand before all of them, and it
        // is emitted only if at least one may be an array element.
        bool elements = false;
        for (const Expr* a : args) elements = elements || IsElementArg(a);
        if (elements) Emit(Op::LockMark);
        for (const Expr* a : args) CompileRefArg(a);
    }

    void CompileRefArg(const Expr* a) {
        if (!a) {
            // A placeholder for a skipped argument keeps the positions right: f(1, , 3) pushes
            // three values and is called with a count of 3.
            EmitConstant(Value::Missing());
            return;
        }
        line_ = a->line;
        if (a->kind == ExprKind::Name) {
            Resolved r = Resolve(a->name, false);
            switch (r.kind) {
                case NameKind::Local: Emit(Op::RefLocal, 0, r.index); return;
                case NameKind::Global: Emit(Op::RefGlobal, ExplicitFlag(), r.index); return;
                case NameKind::Implicit:
                    Emit(Op::RefImplicit, 0, r.index, static_cast<std::uint16_t>(r.local));
                    return;
                case NameKind::Field: Emit(Op::RefField, 0, r.index); return;
                // Constants, builtins and members of Me have no variable to refer to, so their
                // value is passed.
                default: EmitLoad(r); return;
            }
        }
        if (IsElementArg(a)) {
            Resolved r = Resolve(a->object->name, false);
            // A global name may be a procedure whose result is passed on (Fmt(Clamp(v))):
            // its own arguments go by reference then, as in any call of it. An array
            // indexed with them reads their values all the same.
            if (r.kind == NameKind::Global || r.kind == NameKind::Implicit) CompileRefArgs(a->args);
            else
                for (const Expr* i : a->args) CompileValueArg(i);
            std::uint8_t n = ArgCount(a->args.size(), a->line);
            line_ = a->line;
            switch (r.kind) {
                case NameKind::Local: Emit(Op::RefIndexLocal, n, r.index); return;
                case NameKind::Global: Emit(Op::RefIndexGlobal, n, r.index, ExplicitBits()); return;
                case NameKind::Implicit:
                    Emit(Op::RefIndexImplicit, n, r.index, static_cast<std::uint16_t>(r.local));
                    return;
                // Only a Field remains, as IsElementArg lets through just the four kinds.
                default: Emit(Op::RefIndexField, n, r.index); return;
            }
        }
        // Everything else goes by value, a parenthesised variable included: f((x)) cannot change
        // x, while f(x) can.
        CompileExpr(a);
    }

    void CompileValueArg(const Expr* a) {
        if (!a) EmitConstant(Value::Missing());
        else CompileExpr(a);
    }

    void CompileValueArgs(const std::vector<Expr*>& args) {
        for (const Expr* a : args) CompileValueArg(a);
    }

    // callee(args) as a value or a statement.
    void CompileApply(const Expr* e, Access access) {
        const Expr* callee = e->object;
        // (f)(x) and Call (((f))) (x) call f: parentheses around the callee change nothing.
        while (callee->kind == ExprKind::Paren) callee = callee->args[0];
        // Checked before any argument is compiled, so an overlong list fails at once.
        std::uint8_t n = ArgCount(e->args.size(), e->line);
        if (callee->kind == ExprKind::Name) {
            Resolved r = Resolve(callee->name, false);
            // Inside a Function, its own name with arguments is a recursive call.
            if (r.kind == NameKind::Local && r.index == fn_.proc->resultSlot && !e->args.empty()) {
                std::string lower = Lower(callee->name);
                if (fn_.cls) {
                    r.kind = NameKind::MeMember;
                    r.index = vm_.Intern(lower);
                } else {
                    r.kind = NameKind::Global;
                    r.index = vm_.GlobalSlot(callee->name);
                }
            }
            switch (r.kind) {
                // A local or a field is not itself a script procedure, so the arguments are plain
                // values. A global may be one, and then they go by reference.
                case NameKind::Local:
                    CompileValueArgs(e->args);
                    line_ = e->line;
                    Emit(Op::CallLocal, n, r.index);
                    return;
                case NameKind::Field:
                    CompileValueArgs(e->args);
                    line_ = e->line;
                    Emit(Op::CallField, n, r.index);
                    return;
                case NameKind::Global:
                    CompileRefArgs(e->args);
                    line_ = e->line;
                    Emit(Op::CallGlobal, n, r.index, ExplicitBits());
                    return;
                case NameKind::Implicit:
                    CompileRefArgs(e->args);
                    line_ = e->line;
                    Emit(Op::CallImplicit, n, r.index, static_cast<std::uint16_t>(r.local));
                    return;
                case NameKind::Builtin:
                    // Returns false without having emitted anything, so the ordinary call below
                    // starts from the same state.
                    if (CompileBuiltinInstruction(e, r.index)) return;
                    CompileValueArgs(e->args);
                    line_ = e->line;
                    Emit(Op::CallBuiltin, n, r.index);
                    return;
                case NameKind::MeMember:
                    // Me goes on the stack before the arguments, the order CallMember expects for
                    // its object.
                    Emit(Op::PushMe);
                    CompileRefArgs(e->args);
                    line_ = e->line;
                    Emit(Op::CallMember, n, r.index,
                         static_cast<std::uint16_t>(static_cast<int>(access) | kInside));
                    return;
                case NameKind::Constant:
                    EmitConstant(r.constant);
                    CompileValueArgs(e->args);
                    line_ = e->line;
                    Emit(Op::IndexValue, n);
                    return;
            }
        }
        if (callee->kind == ExprKind::Member) {
            CompileObject(callee->object, e->line);
            CompileRefArgs(e->args);
            line_ = e->line;
            Emit(Op::CallMember, n, vm_.Intern(callee->name), static_cast<std::uint16_t>(access));
            return;
        }
        // The callee is itself a computed value, as in f(1)(2): f(1) is evaluated first and its
        // result then indexed with 2.
        CompileExpr(callee);
        CompileValueArgs(e->args);
        line_ = e->line;
        Emit(Op::IndexValue, n);
    }

    // Round(x), Round(x, digits) with literal digits, Abs(x), IsEmpty(x) and CStr(x)
    // work on the value in place as instructions of their own, without a call.
    bool CompileBuiltinInstruction(const Expr* e, int id) {
        // Reached only if the name resolved to the builtin, so a script function called Round is
        // not affected.
        const std::string_view name = BuiltinAt(id).name;
        const std::size_t n = e->args.size();
        if (n == 0 || !e->args[0]) return false;
        Op op;
        std::uint8_t digits = 0;
        if (name == "round") {
            if (n > 2) return false;
            if (n == 2) {
                const Expr* d = e->args[1];
                // The digits have to fit the 8-bit operand. Round(x, 2) becomes one Round
                // instruction with 2 in `a`; Round(x, d) or a literal above 255 takes the general
                // call, which handles the argument at run time.
                if (!d || d->kind != ExprKind::Literal || !d->literal.Is(Type::Integer) ||
                    d->literal.Int() < 0 || d->literal.Int() > 255)
                    return false;
                digits = static_cast<std::uint8_t>(d->literal.Int());
            }
            op = Op::Round;
        } else if (n != 1) {
            return false;
        } else if (name == "abs") {
            op = Op::Abs;
        } else if (name == "isempty") {
            op = Op::IsEmpty;
        } else if (name == "cstr") {
            op = Op::CStr;
        } else {
            return false;
        }
        // Code is emitted from here on only, after the last return of false.
        CompileExpr(e->args[0]);
        line_ = e->line;
        Emit(op, digits);
        return true;
    }

    // ---- statements ----
    void CompileBody(const std::vector<Stmt*>& body) {
        for (const Stmt* s : body) CompileStmt(*s);
    }

    void CompileStmt(const Stmt& s) {
        DepthGuard guard(*this, s.line);
        line_ = s.line;
        switch (s.kind) {
            // These produce no code in place and hence no resume point.
            case StmtKind::Dim:
            case StmtKind::Const: return;  // declared when the procedure began
            default: break;
        }
        // The compound statements mark further points at their closing jumps, so that resuming
        // after the last statement of a block lands on the jump and not in whatever code follows.
        MarkResume();
        switch (s.kind) {
            case StmtKind::Assign: CompileAssign(s, false); break;
            case StmtKind::Set: CompileAssign(s, true); break;
            case StmtKind::Call: CompileCallStatement(s); break;
            case StmtKind::If: CompileIf(s); break;
            case StmtKind::Select: CompileSelect(s); break;
            case StmtKind::For: CompileFor(s); break;
            case StmtKind::ForEach: CompileForEach(s); break;
            case StmtKind::Do: CompileDo(s); break;
            case StmtKind::While: CompileWhile(s); break;
            case StmtKind::Exit: CompileExit(s); break;
            case StmtKind::ReDim: CompileReDim(s); break;
            case StmtKind::Erase: CompileErase(s); break;
            case StmtKind::OnErrorResume: Emit(Op::OnErrorResume); break;
            case StmtKind::OnErrorGoto0: Emit(Op::OnErrorGoto0); break;
            case StmtKind::With: CompileWith(s); break;
            default: break;
        }
    }

    void CompileAssign(const Stmt& s, bool isSet) {
        const Expr* target = s.target;
        Access access = isSet ? Access::Set : Access::Let;
        // For targets reached by a call or by an index: Set insists on an object, while a plain
        // assignment turns a possible object into its value first. Stores to a simple variable do
        // the latter through a flag instead.
        auto value = [&]() {
            CompileExpr(s.value);
            line_ = s.line;
            if (isSet) Emit(Op::CheckObject);
            else if (MayBeObject(s.value)) Emit(Op::ToValue);
        };
        switch (target->kind) {
            case ExprKind::Name: {
                Resolved r = Resolve(target->name, true);
                if (r.kind == NameKind::MeMember) {
                    // The object is pushed first and the value after it, as its single argument.
                    Emit(Op::PushMe);
                    value();
                    Emit(Op::CallMember, 1, r.index,
                         static_cast<std::uint16_t>(static_cast<int>(access) | kInside));
                    // CallMember leaves a result even for an assignment; dropping it returns the
                    // stack to its depth before the statement.
                    Emit(Op::Pop);
                    return;
                }
                // A variable's store takes an object's default value itself.
                CompileExpr(s.value);
                line_ = s.line;
                if (isSet) Emit(Op::CheckObject);
                std::size_t store = EmitStore(r, s.line);
                // Joined with |= because a global store already has the explicit flag in `a`.
                if (!isSet && MayBeObject(s.value)) fn_.proc->code[store].a |= kStoreValue;
                return;
            }
            case ExprKind::Member: {
                CompileObject(target->object, s.line);
                value();
                Emit(Op::CallMember, 1, vm_.Intern(target->name),
                     static_cast<std::uint16_t>(access));
                Emit(Op::Pop);
                return;
            }
            case ExprKind::Apply: {
                const Expr* callee = target->object;
                // The assigned value counts as the last argument: obj.Item(1) = 5 is a member call
                // with 2 arguments.
                std::uint8_t n = ArgCount(target->args.size() + 1, s.line);
                if (callee->kind == ExprKind::Member) {
                    CompileObject(callee->object, s.line);
                    CompileValueArgs(target->args);
                    value();
                    Emit(Op::CallMember, n, vm_.Intern(callee->name),
                         static_cast<std::uint16_t>(access));
                    Emit(Op::Pop);
                    return;
                }
                if (callee->kind != ExprKind::Name) Fail(kSyntaxError, s.line);
                Resolved r = Resolve(callee->name, true);
                // Mid(s, 1, 1) = "x" and the like: VBScript has no such statements.
                if ((r.kind == NameKind::Global || r.kind == NameKind::Implicit) &&
                    !IsKnownGlobal(Lower(callee->name)) && FindBuiltin(Lower(callee->name)) >= 0)
                    Fail(kSyntaxError, s.line);
                if (r.kind == NameKind::MeMember) {
                    Emit(Op::PushMe);
                    CompileValueArgs(target->args);
                    value();
                    Emit(Op::CallMember, n, r.index,
                         static_cast<std::uint16_t>(static_cast<int>(access) | kInside));
                    Emit(Op::Pop);
                    return;
                }
                // Indexes are evaluated before the assigned value, as in the member forms above.
                CompileValueArgs(target->args);
                value();
                // The StoreIndex instructions count the indexes alone and take the value beyond
                // them: a(1, 2) = x gives n 3 and indexes 2.
                std::uint8_t indexes = static_cast<std::uint8_t>(n - 1);
                switch (r.kind) {
                    case NameKind::Local: Emit(Op::StoreIndexLocal, indexes, r.index); return;
                    case NameKind::Global: Emit(Op::StoreIndexGlobal, indexes, r.index); return;
                    case NameKind::Implicit:
                        Emit(Op::StoreIndexImplicit, indexes, r.index,
                             static_cast<std::uint16_t>(r.local));
                        return;
                    case NameKind::Field: Emit(Op::StoreIndexField, indexes, r.index); return;
                    default: Fail(kIllegalAssignment, s.line);
                }
            }
            default: Fail(kSyntaxError, s.line);
        }
    }

    void CompileCallStatement(const Stmt& s) {
        const Expr* e = s.target;
        if (e->kind != ExprKind::Apply) {
            CompileExpr(e);
        } else {
            CompileApply(e, Access::Call);
        }
        // Either way one value is on the stack, even for a Sub, and a statement has no use for it.
        Emit(Op::Pop);
        if (IsConversionCall(e)) {
            // Call CByte(1): the conversion runs (its own errors first), then VBScript
            // refuses the statement.
            Emit(Op::CallBuiltin, 0, FindBuiltin(kConversionAsStatement));
            Emit(Op::Pop);
        }
    }

    bool IsConversionCall(const Expr* e) {
        if (e->kind != ExprKind::Apply || e->object->kind != ExprKind::Name) return false;
        // A script procedure that has taken over one of these names does not resolve to a builtin
        // and is called normally.
        if (Resolve(e->object->name, false).kind != NameKind::Builtin) return false;
        static constexpr std::string_view kConversions[] = {"cbyte", "cint", "clng", "csng",
                                                            "cdbl",  "ccur", "cdate"};
        std::string lower = Lower(e->object->name);
        for (std::string_view c : kConversions)
            if (lower == c) return true;
        return false;
    }

    void CompileIf(const Stmt& s) {
        CompileExpr(s.cond);
        line_ = s.line;
        // With an Else the layout is condition, JumpIfFalse to the Else part, Then part, Jump to
        // the end, Else part. Without one, the first jump leads straight to the end.
        std::size_t toElse = Emit(Op::JumpIfFalse);
        CompileBody(s.body);
        if (s.elseBody.empty()) {
            Patch(toElse);
            return;
        }
        // Execution that resumes after the last statement of the Then part must meet the jump, or
        // it would run into the Else part.
        MarkResume();
        std::size_t toEnd = Emit(Op::Jump);
        Patch(toElse);
        CompileBody(s.elseBody);
        Patch(toEnd);
    }

    void CompileSelect(const Stmt& s) {
        CompileExpr(s.cond);
        line_ = s.line;
        // The subject is evaluated once and kept in a temporary, since each Case value is compared
        // with it anew.
        int subject = NewSlot("");
        Emit(Op::StoreLocal, 0, subject);
        // All tests are emitted first and all bodies after them, so the jumps of each case wait
        // here until its body begins.
        std::vector<std::vector<std::size_t>> toBody(s.cases.size());
        for (std::size_t i = 0; i < s.cases.size(); ++i) {
            for (const Expr* v : s.cases[i].values) {
                Emit(Op::LoadLocal, 0, subject);
                CompileExpr(v);
                line_ = v->line;
                Emit(Op::Eq, v->kind == ExprKind::Literal ? 1 : 0);
                toBody[i].push_back(Emit(Op::JumpIfTrue));
            }
        }
        // Reached when no value matched; it leads to Case Else or, without one, to the end.
        std::size_t toElse = Emit(Op::Jump);
        std::vector<std::size_t> toEnd;
        bool hasElse = false;
        for (std::size_t i = 0; i < s.cases.size(); ++i) {
            if (s.cases[i].isElse) {
                hasElse = true;
                Patch(toElse);
            }
            for (std::size_t j : toBody[i]) Patch(j);
            CompileBody(s.cases[i].body);
            // Keeps a resume after the last statement of this case from falling into the body of
            // the next.
            MarkResume();
            toEnd.push_back(Emit(Op::Jump));
        }
        if (!hasElse) Patch(toElse);
        for (std::size_t j : toEnd) Patch(j);
        // Clears the subject, so that an object held there does not live on until the procedure
        // returns.
        Emit(Op::PushEmpty);
        Emit(Op::StoreLocal, 0, subject);
    }

    Resolved LoopVariable(const std::string& name, int line) {
        Resolved r = Resolve(name, true);
        // Rejects constants and members that are not fields, as the loop has to both read and
        // store its variable.
        if (r.kind != NameKind::Local && r.kind != NameKind::Global &&
            r.kind != NameKind::Implicit && r.kind != NameKind::Field)
            Fail(kInvalidForVariable, line);
        return r;
    }

    void CompileFor(const Stmt& s) {
        Resolved var = LoopVariable(s.name, s.line);
        int limit = NewSlot("");
        int step = NewSlot("");
        // Start, limit and step are all evaluated before the variable is set, and only once. With
        // i at 5, For i = i To i + 3 runs from 5 to 8, whatever the body does to the limit's
        // operands.
        CompileExpr(s.from);
        // A start that is a numeric literal needs no kForStart step; anything else passes through
        // that builtin, which takes the value and leaves one in its place.
        if (s.from->kind != ExprKind::Literal || !IsNumericType(s.from->literal.type())) {
            line_ = s.line;
            Emit(Op::CallBuiltin, 1, FindBuiltin(kForStart));
        }
        CompileExpr(s.to);
        if (s.step) CompileExpr(s.step);
        else Emit(Op::PushInt, 0, 1);
        line_ = s.line;
        // The stores run against the order of evaluation, since the step is on top of the stack,
        // the limit below it and the start at the bottom.
        Emit(Op::StoreLocal, 0, step);
        Emit(Op::StoreLocal, 0, limit);
        EmitStore(var, s.line);
        // The test comes before the body, so a range that is empty from the start skips it. For i
        // = 1 To 3 runs with 1, 2 and 3; then i becomes 4, the test fails, and i keeps 4 after the
        // loop.
        std::int32_t top = Here();
        EmitLoad(var);
        Emit(Op::LoadLocal, 0, limit);
        Emit(Op::LoadLocal, 0, step);
        Emit(Op::ForTest);
        std::size_t exit = Emit(Op::JumpIfFalse);
        fn_.loops.push_back({Tok::KwFor, {}});
        CompileBody(s.body);
        line_ = s.line;
        // Resuming after the last body statement still has to add the step, or the loop would not
        // advance.
        MarkResume();
        EmitLoad(var);
        Emit(Op::LoadLocal, 0, step);
        Emit(Op::Add);
        EmitStore(var, s.line);
        Emit(Op::Jump, 0, top);
        Patch(exit);
        // Exit For lands where the failed test does, behind the loop.
        for (std::size_t j : fn_.loops.back().exits) Patch(j);
        fn_.loops.pop_back();
    }

    void CompileForEach(const Stmt& s) {
        Resolved var = LoopVariable(s.name, s.line);
        int state = NewSlot("");
        // The iteration state takes two neighbouring slots, of which the instructions name only
        // the first. No other NewSlot may come between the two.
        NewSlot("");
        CompileExpr(s.value);
        line_ = s.line;
        Emit(Op::ForEachInit, 0, 0, static_cast<std::uint16_t>(state));
        std::int32_t top = Here();
        // Has a double outcome: it supplies the next item for the store below or, when none is
        // left, jumps to the target patched in after the loop.
        std::size_t next = Emit(Op::ForEachNext, 0, 0, static_cast<std::uint16_t>(state));
        EmitStore(var, s.line);
        fn_.loops.push_back({Tok::KwFor, {}});
        CompileBody(s.body);
        line_ = s.line;
        MarkResume();
        Emit(Op::Jump, 0, top);
        Patch(next);
        for (std::size_t j : fn_.loops.back().exits) Patch(j);
        fn_.loops.pop_back();
        // The normal end and Exit For both arrive here, so the state slot is cleared in either
        // case.
        Emit(Op::PushEmpty);
        Emit(Op::StoreLocal, 0, state);
    }

    void CompileDo(const Stmt& s) {
        std::int32_t top = Here();
        std::size_t exit = 0;
        bool before = s.test == LoopTest::WhileBefore || s.test == LoopTest::UntilBefore;
        if (before) {
            // Compiled after `top` is taken, so the jump back evaluates the condition again on
            // each round.
            CompileExpr(s.cond);
            line_ = s.line;
            exit = Emit(s.test == LoopTest::WhileBefore ? Op::JumpIfFalse : Op::JumpIfTrue);
        }
        fn_.loops.push_back({Tok::KwDo, {}});
        CompileBody(s.body);
        // Stands before the closing test, so a resume after the last body statement evaluates the
        // condition and does not leave the loop.
        MarkResume();
        if (s.test == LoopTest::WhileAfter || s.test == LoopTest::UntilAfter) {
            CompileExpr(s.cond);
            line_ = s.cond->line;
            // The senses are the reverse of those at the top, as this jump repeats the loop: While
            // goes back on true, Until on false.
            Emit(s.test == LoopTest::WhileAfter ? Op::JumpIfTrue : Op::JumpIfFalse, 0, top);
        } else {
            // Closes a loop tested at the top and one with no test at all; the latter ends only
            // through an Exit or an error.
            Emit(Op::Jump, 0, top);
        }
        if (before) Patch(exit);
        for (std::size_t j : fn_.loops.back().exits) Patch(j);
        fn_.loops.pop_back();
    }

    void CompileWhile(const Stmt& s) {
        std::int32_t top = Here();
        CompileExpr(s.cond);
        line_ = s.line;
        std::size_t exit = Emit(Op::JumpIfFalse);
        // The entry gathers no exits, so there is nothing to patch for it below.
        fn_.loops.push_back({Tok::KwWhile, {}});
        CompileBody(s.body);
        MarkResume();
        Emit(Op::Jump, 0, top);
        Patch(exit);
        fn_.loops.pop_back();
    }

    void CompileExit(const Stmt& s) {
        if (s.exitKind == Tok::KwDo || s.exitKind == Tok::KwFor) {
            // Searches from the innermost loop outwards: an Exit For inside a Do that stands in a
            // For passes over the Do and leaves the For.
            for (auto it = fn_.loops.rbegin(); it != fn_.loops.rend(); ++it) {
                if (it->kind == s.exitKind) {
                    it->exits.push_back(Emit(Op::Jump));
                    return;
                }
            }
            Fail(kInvalidExit, s.line);
        }
        const Proc* p = fn_.proc;
        bool ok = false;
        // Exit Property is recognised by its name field, the other forms by the token. The kind of
        // exit must match the kind of procedure, and global code accepts none of them.
        if (s.name == "property")
            ok = p->kind == ProcKind::PropertyGet || p->kind == ProcKind::PropertyLet ||
                 p->kind == ProcKind::PropertySet;
        else if (s.exitKind == Tok::KwFunction) ok = p->kind == ProcKind::Function && !p->isMain;
        else ok = p->kind == ProcKind::Sub && !p->isMain;
        if (!ok) Fail(kInvalidExit, s.line);
        Emit(Op::Return);
    }

    // The scope and slot of a variable named by ReDim or Erase.
    std::pair<std::uint16_t, std::int32_t> ArrayVariable(const std::string& name, int line) {
        Resolved r = Resolve(name, true);
        switch (r.kind) {
            case NameKind::Local: return {kScopeLocal, r.index};
            case NameKind::Field: return {kScopeField, r.index};
            case NameKind::Global:
            // An implicit name uses its global slot here and not the local one. That concerns
            // Erase: for ReDim in a procedure, HoistLocals has already made a local of any name
            // that was unknown.
            case NameKind::Implicit: return {kScopeGlobal, r.index};
            default: Fail(kIllegalAssignment, line);
        }
    }

    void CompileReDim(const Stmt& s) {
        for (const DimItem& item : s.items) {
            auto [scope, slot] = ArrayVariable(item.name, item.line);
            // Unlike the literals of a Dim, these bounds are expressions evaluated whenever the
            // statement runs.
            for (const Expr* b : item.bounds) CompileExpr(b);
            line_ = item.line;
            // The scope and the Preserve flag share one operand. The fixed flag is left out, so
            // the array can be resized again.
            std::uint16_t flags = scope | (s.preserve ? kReDimPreserve : 0);
            Emit(Op::ReDim, ArgCount(item.bounds.size(), item.line), slot, flags);
        }
    }

    void CompileErase(const Stmt& s) {
        for (const DimItem& item : s.items) {
            auto [scope, slot] = ArrayVariable(item.name, item.line);
            Emit(Op::Erase, 0, slot, scope);
        }
    }

    void CompileWith(const Stmt& s) {
        CompileExpr(s.value);
        line_ = s.line;
        // Taken after the object is compiled. Nested With blocks each get their own slot, and the
        // inner one hides the outer until it is popped.
        int slot = NewSlot("");
        Emit(Op::StoreLocal, 0, slot);
        fn_.withSlots.push_back(slot);
        CompileBody(s.body);
        fn_.withSlots.pop_back();
        MarkResume();
        // Lets go of the object as soon as the block ends, not when the procedure returns.
        Emit(Op::PushEmpty);
        Emit(Op::StoreLocal, 0, slot);
    }

    Vm& vm_;
    const Program& program_;
    const ExecuteScope* scope_;
    bool explicit_;
    Function fn_;
    // Stamped on each instruction by Emit, so it has to be right before emitting and not after.
    int line_ = 1;
    // The highest depth Emit has seen in the current procedure; Finish turns it into maxStack.
    int maxDepth_ = 0;
    int nesting_ = 0;
    std::vector<PendingGlobal> pending_;
    // Lower-case name to position in pending_. Positions stay valid as that vector grows, where
    // pointers would not.
    std::unordered_map<std::string, std::size_t> pendingIndex_;
    // Replaced definitions included, so that positions match program_.procs.
    std::vector<Proc*> pendingProcs_;
    std::vector<ClassInfo*> pendingClasses_;
    std::size_t classIndex_ = 0;
};

}  // namespace

// A compile error leaves as a VbError before Commit. The Proc returned was made by the Vm, so it
// outlives the temporary Compiler.
Proc* CompilePiece(Vm& vm, const Program& program, const ExecuteScope* scope) {
    return Compiler(vm, program, scope).Piece();
}

Proc* CompileEval(Vm& vm, const Program& program, const ExecuteScope* scope) {
    return Compiler(vm, program, scope).Eval();
}

}  // namespace vbs

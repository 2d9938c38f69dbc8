#pragma once
// The syntax tree of one piece of code, as the parser builds it and the compiler reads
// it. Nodes live in the piece's arena and point at each other with plain pointers, so
// the tree is freed at once, without recursion, however deep it is.

#include <memory>
#include <string>
#include <vector>

#include "vbscript/lexer.h"
#include "vbscript/value.h"

namespace vbs {

enum class ExprKind : std::uint8_t {
    Literal,  // a constant: `literal`
    Name,     // a name: `name`
    Member,   // object.name; `object` null inside With: .name
    Apply,    // callee(args): a call, or an index into an array
    Unary,    // op (Minus or KwNot) applied to args[0]
    Binary,   // args[0] op args[1]
    Concat,   // args[0] & args[1] & …, flattened so that it is built in one buffer
    New,      // New name
    Me,       // Me
    Paren,    // (args[0]): passes a variable by value
};

struct Expr {
    ExprKind kind;
    int line = 0;
    Tok op = Tok::End;
    bool literalOperand = false;  // Binary comparison with a literal side
    std::string name;
    Value literal;
    Expr* object = nullptr;   // Member: the object; Apply: the callee
    std::vector<Expr*> args;  // null entries are omitted arguments
};

enum class StmtKind : std::uint8_t {
    Assign,         // target = value
    Set,            // Set target = value
    Call,           // a call as a statement: target
    If,             // If cond Then body Else elseBody (ElseIf nests an If in elseBody)
    Select,         // Select Case cond; cases
    For,            // For name = from To to Step step: body
    ForEach,        // For Each name In value: body
    Do,             // Do/Loop with an optional test before or after: body
    While,          // While cond … Wend
    Exit,           // Exit Do/For/Function/Sub/Property: exitKind
    Dim,            // Dim, Public, Private: items
    ReDim,          // ReDim [Preserve]: items with bounds
    Erase,          // Erase names: items
    Const,          // Const items (name = value)
    OnErrorResume,  // On Error Resume Next
    OnErrorGoto0,   // On Error GoTo 0
    With,           // With value: body
};

struct DimItem {
    std::string name;
    int line = 0;
    bool isArray = false;       // name() or name(bounds)
    std::vector<Expr*> bounds;  // upper bounds
    Expr* value = nullptr;      // Const value
};

struct Stmt;

struct CaseClause {
    std::vector<Expr*> values;  // empty for Case Else
    bool isElse = false;
    std::vector<Stmt*> body;
};

enum class LoopTest : std::uint8_t { None, WhileBefore, UntilBefore, WhileAfter, UntilAfter };

struct Stmt {
    StmtKind kind;
    int line = 0;
    Expr* target = nullptr;
    Expr* value = nullptr;
    Expr* cond = nullptr;
    Expr* from = nullptr;
    Expr* to = nullptr;
    Expr* step = nullptr;
    std::string name;
    Tok exitKind = Tok::End;
    LoopTest test = LoopTest::None;
    bool preserve = false;
    std::vector<Stmt*> body;
    std::vector<Stmt*> elseBody;
    std::vector<CaseClause> cases;
    std::vector<DimItem> items;
};

enum class ProcKind : std::uint8_t { Sub, Function, PropertyGet, PropertyLet, PropertySet };

struct Param {
    std::string name;
    bool byVal = false;
    bool isArray = false;
};

struct ProcDecl {
    std::string name;
    ProcKind kind = ProcKind::Sub;
    int line = 0;
    bool isPublic = true;
    bool isDefault = false;
    std::vector<Param> params;
    std::vector<Stmt*> body;
};

struct FieldDecl {
    DimItem item;
    bool isPublic = true;
};

struct ClassDecl {
    std::string name;
    int line = 0;
    std::vector<FieldDecl> fields;
    std::vector<ProcDecl*> methods;
};

// A parsed piece of code.
struct Program {
    // What the tokens and nodes of the piece are charged to the module's budget.
    Reservation memory;
    bool optionExplicit = false;
    std::vector<Stmt*> main;       // global statements, in order
    std::vector<ProcDecl*> procs;  // global Functions and Subs
    std::vector<ClassDecl*> classes;
    Expr* expression = nullptr;  // set when the piece is an Eval expression

    // Owners of every node.
    std::vector<std::unique_ptr<Expr>> exprs;
    std::vector<std::unique_ptr<Stmt>> stmts;
    std::vector<std::unique_ptr<ProcDecl>> procDecls;
    std::vector<std::unique_ptr<ClassDecl>> classDecls;
};

}  // namespace vbs

#include "vbscript/parser.h"

#include <string>
#include <unordered_set>

#include "vbscript/errors.h"

namespace vbs {

namespace {

class Parser {
public:
    explicit Parser(std::string_view source) : tokens_(Tokenize(source, tokensHeld_)) {
        program_ = std::make_unique<Program>();
        program_->memory.Take(tokensHeld_);
    }

    // program -> { line } ; line -> [statement] { ':' [statement] } newline
    std::unique_ptr<vbs::Program> ParseAll() {
        bool first = true;
        for (;;) {
            SkipNewlines();
            if (At(Tok::End)) break;
            if (At(Tok::KwOption)) {
                // Option Explicit must come before every other statement of the piece.
                if (!first) Fail(kExpectedStatement);
                Next();
                if (!IsWord("explicit")) Fail(kExpectedIdentifier);
                Next();
                program_->optionExplicit = true;
            } else {
                GlobalStatement();
            }
            first = false;
            EndOfStatement();
        }
        return std::move(program_);
    }

    // evalpiece -> expression end
    std::unique_ptr<vbs::Program> ParseEval() {
        SkipNewlines();
        program_->expression = Expr0();
        SkipNewlines();
        if (!At(Tok::End)) Fail(kExpectedEndOfStatement);
        return std::move(program_);
    }

private:
    // ---- tokens ----
    const Token& Cur() const { return tokens_[pos_]; }
    const Token& Ahead(int n = 1) const {
        std::size_t p = pos_ + n;
        return p < tokens_.size() ? tokens_[p] : tokens_.back();
    }
    bool At(Tok k) const { return Cur().kind == k; }
    void Next() {
        if (pos_ + 1 < tokens_.size()) ++pos_;
        if ((pos_ & 4095) == 0) Poll();
    }
    bool Accept(Tok k) {
        if (!At(k)) return false;
        Next();
        return true;
    }
    void Expect(Tok k, int error) {
        if (!Accept(k)) Fail(error);
    }
    bool IsWord(std::string_view lower) const {
        return At(Tok::Identifier) && Lower(Cur().text) == lower;
    }
    [[noreturn]] void Fail(int number) const {
        VbError e(number);
        e.line = Cur().line;
        throw e;
    }
    void SkipNewlines() {
        while (At(Tok::Newline)) Next();
    }
    bool AtEndOfStatement() const { return At(Tok::Newline) || At(Tok::End); }
    void EndOfStatement() {
        if (!AtEndOfStatement()) Fail(kExpectedEndOfStatement);
    }
    std::string Identifier() {
        if (!At(Tok::Identifier)) Fail(kExpectedIdentifier);
        std::string name = Cur().text;
        Next();
        return name;
    }

    // ---- nesting bound ----
    struct Depth {
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxNesting) p.Fail(kOutOfStack);
        }
        ~Depth() { --p.depth_; }
        Parser& p;
    };

    // ---- nodes ----
    Expr* NewExpr(ExprKind kind) {
        program_->memory.Add(sizeof(Expr) + sizeof(void*));
        program_->exprs.push_back(std::make_unique<Expr>());
        Expr* e = program_->exprs.back().get();
        e->kind = kind;
        e->line = Cur().line;
        return e;
    }
    Stmt* NewStmt(StmtKind kind, int line) {
        program_->memory.Add(sizeof(Stmt) + sizeof(void*));
        program_->stmts.push_back(std::make_unique<Stmt>());
        Stmt* s = program_->stmts.back().get();
        s->kind = kind;
        s->line = line;
        return s;
    }

    // ---- expressions ----
    // Binding strength of the binary operators, weakest first.
    static int Precedence(Tok k) {
        switch (k) {
            case Tok::KwImp: return 1;
            case Tok::KwEqv: return 2;
            case Tok::KwXor: return 3;
            case Tok::KwOr: return 4;
            case Tok::KwAnd: return 5;
            case Tok::Eq:
            case Tok::Ne:
            case Tok::Lt:
            case Tok::Le:
            case Tok::Gt:
            case Tok::Ge:
            case Tok::KwIs: return 7;
            case Tok::Amp: return 8;
            case Tok::Plus:
            case Tok::Minus: return 9;
            case Tok::KwMod: return 10;
            case Tok::Backslash: return 11;
            case Tok::Star:
            case Tok::Slash: return 12;
            case Tok::Caret: return 14;
            default: return 0;
        }
    }
    static constexpr int kNotLevel = 6;
    // Unary minus binds tighter than every binary operator, ^ included: -2^2 is 4.
    static constexpr int kNegateLevel = 15;

    Expr* Expr0() { return Binary(1); }

    // expr -> Not expr | - expr | postfix { binop expr }, by precedence climbing:
    // Imp < Eqv < Xor < Or < And < Not < comparisons, Is < & < + - < Mod < \ < * / <
    // ^ < unary -
    Expr* Binary(int minLevel) {
        Depth depth(*this);
        Expr* left;
        if (At(Tok::KwNot)) {
            left = NewExpr(ExprKind::Unary);
            left->op = Tok::KwNot;
            Next();
            left->args.push_back(Binary(minLevel > kNotLevel ? minLevel : kNotLevel));
        } else if (At(Tok::Minus) || At(Tok::Plus)) {
            bool minus = At(Tok::Minus);
            Expr* unary = NewExpr(ExprKind::Unary);
            unary->op = Tok::Minus;
            Next();
            Expr* operand = Binary(minLevel > kNegateLevel ? minLevel : kNegateLevel);
            if (minus) {
                unary->args.push_back(operand);
                left = FoldNegative(unary);
            } else {
                left = operand;
            }
        } else {
            left = Postfix();
        }
        for (;;) {
            Tok op = Cur().kind;
            int level = Precedence(op);
            if (level == 0 || level < minLevel) break;
            int line = Cur().line;
            Next();
            Expr* right = Binary(level + 1);
            if (op == Tok::Amp) {
                if (left->kind != ExprKind::Concat) {
                    Expr* concat = NewExpr(ExprKind::Concat);
                    concat->line = line;
                    concat->args.push_back(left);
                    left = concat;
                }
                left->args.push_back(right);
                continue;
            }
            Expr* bin = NewExpr(ExprKind::Binary);
            bin->line = line;
            bin->op = op;
            bin->args = {left, right};
            bin->literalOperand =
                left->kind == ExprKind::Literal || right->kind == ExprKind::Literal;
            left = bin;
        }
        return left;
    }

    // A minus before a number literal is part of the literal (-32768 is an Integer).
    Expr* FoldNegative(Expr* unary) {
        Expr* operand = unary->args[0];
        if (operand->kind != ExprKind::Literal) return unary;
        const Value& v = operand->literal;
        // The literal keeps its subtype: 32768 is a Long, so -32768 is one too.
        if (v.Is(Type::Integer)) {
            operand->literal = Value::Integer(-v.Int());
            return operand;
        }
        if (v.Is(Type::Long)) {
            operand->literal = Value::Long(-v.Int());
            return operand;
        }
        if (v.Is(Type::Double)) {
            operand->literal = Value::Double(-v.Dbl());
            return operand;
        }
        return unary;
    }

    // postfix -> primary { '(' args ')' | '.' name }
    Expr* Postfix() {
        Expr* e = Primary();
        for (;;) {
            if (At(Tok::LParen)) {
                Expr* apply = NewExpr(ExprKind::Apply);
                apply->object = e;
                apply->args = Arguments();
                e = apply;
            } else if (At(Tok::Dot) && !Cur().spaceBefore) {
                Next();
                Expr* member = NewExpr(ExprKind::Member);
                member->object = e;
                member->name = MemberName();
                e = member;
            } else {
                return e;
            }
        }
    }

    // A member name may be any word, keywords included (obj.End, Err.Number).
    std::string MemberName() {
        if (At(Tok::Identifier) || Cur().kind >= Tok::KwAnd) {
            std::string name = Cur().text;
            Next();
            return name;
        }
        Fail(kExpectedIdentifier);
    }

    // args -> '(' [ [expr] { ',' [expr] } ] ')'; an omitted argument is null
    std::vector<Expr*> Arguments() {
        Depth depth(*this);
        Expect(Tok::LParen, kExpectedLParen);
        std::vector<Expr*> args;
        if (Accept(Tok::RParen)) return args;
        for (;;) {
            if (At(Tok::Comma) || At(Tok::RParen)) args.push_back(nullptr);
            else args.push_back(Expr0());
            if (Accept(Tok::Comma)) continue;
            Expect(Tok::RParen, kExpectedRParen);
            return args;
        }
    }

    // primary -> literal | name | '(' expr ')' | New name | Me | '.' name | True | False
    //          | Empty | Null | Nothing
    Expr* Primary() {
        const Token& t = Cur();
        Expr* e;
        switch (t.kind) {
            case Tok::Integer:
                e = Literal(t.integerType == 2 ? Value::Integer(static_cast<std::int64_t>(t.number))
                                               : Value::Long(static_cast<std::int64_t>(t.number)));
                break;
            case Tok::Float: e = Literal(Value::Double(t.number)); break;
            case Tok::String: e = Literal(Value::String(t.text)); break;
            case Tok::Date: e = Literal(Value::Date(t.number)); break;
            case Tok::KwTrue: e = Literal(Value::Bool(true)); break;
            case Tok::KwFalse: e = Literal(Value::Bool(false)); break;
            case Tok::KwEmpty: e = Literal(Value()); break;
            case Tok::KwNull: e = Literal(Value::Null()); break;
            case Tok::KwNothing: e = Literal(Value::Nothing()); break;
            case Tok::Identifier:
                e = NewExpr(ExprKind::Name);
                e->name = t.text;
                break;
            case Tok::KwMe: e = NewExpr(ExprKind::Me); break;
            case Tok::KwNew: {
                Next();
                e = NewExpr(ExprKind::New);
                e->name = Identifier();
                return e;
            }
            case Tok::Dot: {
                Next();
                e = NewExpr(ExprKind::Member);
                e->name = MemberName();
                return e;
            }
            case Tok::LParen: {
                Depth depth(*this);
                Next();
                e = NewExpr(ExprKind::Paren);
                e->args.push_back(Expr0());
                Expect(Tok::RParen, kExpectedRParen);
                return e;
            }
            default: Fail(kExpectedExpression);
        }
        Next();
        return e;
    }

    Expr* Literal(Value v) {
        Expr* e = NewExpr(ExprKind::Literal);
        e->literal = std::move(v);
        return e;
    }

    // ---- statements ----
    // The words that end a block; the caller checks which one it expected.
    bool AtBlockEnd() const {
        switch (Cur().kind) {
            case Tok::End:
            case Tok::KwEnd:
            case Tok::KwElse:
            case Tok::KwElseIf:
            case Tok::KwCase:
            case Tok::KwLoop:
            case Tok::KwNext:
            case Tok::KwWend: return true;
            default: return false;
        }
    }

    // block -> { [statement] newline } up to a block-ending word
    std::vector<Stmt*> Block() {
        Depth depth(*this);
        std::vector<Stmt*> body;
        for (;;) {
            SkipNewlines();
            if (AtBlockEnd()) return body;
            Statement(body);
            // "x = 1 End Sub": the end of a procedure may follow a statement directly.
            if (inProcedure_ && AtProcedureEnd()) return body;
            EndOfStatement();
        }
    }

    // Can the current token begin a statement?
    bool StartsStatement() const {
        switch (Cur().kind) {
            case Tok::Identifier:
            case Tok::Dot:
            case Tok::KwMe:
            case Tok::KwDim:
            case Tok::KwReDim:
            case Tok::KwConst:
            case Tok::KwErase:
            case Tok::KwIf:
            case Tok::KwSelect:
            case Tok::KwFor:
            case Tok::KwDo:
            case Tok::KwWhile:
            case Tok::KwExit:
            case Tok::KwOn:
            case Tok::KwWith:
            case Tok::KwSet:
            case Tok::KwLet:
            case Tok::KwCall: return true;
            default: return false;
        }
    }

    bool AtProcedureEnd() const {
        if (!At(Tok::KwEnd)) return false;
        Tok next = Ahead().kind;
        return next == Tok::KwSub || next == Tok::KwFunction ||
               (next == Tok::Identifier && Lower(Ahead().text) == "property");
    }

    // End X, where the block expects X.
    void ExpectEnd(Tok what, int error) {
        if (!At(Tok::KwEnd)) Fail(error);
        Next();
        if (!Accept(what)) Fail(error);
    }

    void GlobalStatement() {
        switch (Cur().kind) {
            case Tok::KwClass: ClassDeclaration(); return;
            case Tok::KwFunction:
            case Tok::KwSub: program_->procs.push_back(Procedure(true, false)); return;
            case Tok::KwPublic:
            case Tok::KwPrivate: {
                bool isPublic = At(Tok::KwPublic);
                int line = Cur().line;
                Next();
                if (IsWord("default")) Fail(kMustBeInClass);
                if (At(Tok::KwFunction) || At(Tok::KwSub)) {
                    program_->procs.push_back(Procedure(isPublic, false));
                    return;
                }
                if (At(Tok::KwConst)) {
                    Next();
                    program_->main.push_back(ConstStatement(line));
                    return;
                }
                program_->main.push_back(DimStatement(line));
                return;
            }
            default: Statement(program_->main);
        }
    }

    void Statement(std::vector<Stmt*>& out) {
        int line = Cur().line;
        switch (Cur().kind) {
            case Tok::KwDim:
                Next();
                out.push_back(DimStatement(line));
                return;
            case Tok::KwReDim: out.push_back(ReDimStatement()); return;
            case Tok::KwConst:
                Next();
                out.push_back(ConstStatement(line));
                return;
            case Tok::KwErase: out.push_back(EraseStatement()); return;
            case Tok::KwIf: out.push_back(IfStatement()); return;
            case Tok::KwSelect: out.push_back(SelectStatement()); return;
            case Tok::KwFor: out.push_back(ForStatement()); return;
            case Tok::KwDo: out.push_back(DoStatement()); return;
            case Tok::KwWhile: out.push_back(WhileStatement()); return;
            case Tok::KwExit: out.push_back(ExitStatement()); return;
            case Tok::KwOn: out.push_back(OnErrorStatement()); return;
            case Tok::KwWith: out.push_back(WithStatement()); return;
            case Tok::KwSet: {
                Next();
                out.push_back(AssignOrCall(line, true));
                return;
            }
            case Tok::KwLet:
                Next();
                out.push_back(AssignOrCall(line, false));
                return;
            case Tok::KwCall: out.push_back(CallStatement()); return;
            case Tok::KwFunction:
            case Tok::KwSub:
                // A procedure inside an If (or another block) of the global code is
                // declared like one at the top; the block does not decide whether
                // it exists.
                if (!inProcedure_ && !inClass_) {
                    program_->procs.push_back(Procedure(true, false));
                    return;
                }
                Fail(kSyntaxError);
            case Tok::KwClass:
            case Tok::KwPublic:
            case Tok::KwPrivate: Fail(kSyntaxError);
            case Tok::Identifier:
                // Stop (the debugger's breakpoint) does nothing without a debugger.
                if (IsWord("stop") && (Ahead().kind == Tok::Newline || Ahead().kind == Tok::End ||
                                       Ahead().kind == Tok::KwElse)) {
                    Next();
                    return;
                }
                out.push_back(AssignOrCall(line, false));
                return;
            case Tok::Dot:
            case Tok::KwMe: out.push_back(AssignOrCall(line, false)); return;
            default:
                if (AtBlockEnd())
                    Fail(Cur().kind == Tok::KwLoop   ? kLoopWithoutDo
                         : Cur().kind == Tok::KwNext ? kUnexpectedNext
                                                     : kExpectedStatement);
                Fail(kExpectedStatement);
        }
    }

    // dim -> name [ '(' [bounds] ')' ] { ',' name [ '(' [bounds] ')' ] }
    Stmt* DimStatement(int line) {
        Stmt* s = NewStmt(StmtKind::Dim, line);
        do {
            s->items.push_back(DimName(false));
        } while (Accept(Tok::Comma));
        return s;
    }

    DimItem DimName(bool boundsAsExpressions) {
        DimItem item;
        item.line = Cur().line;
        item.name = Identifier();
        if (At(Tok::LParen)) {
            Next();
            item.isArray = true;
            if (!At(Tok::RParen)) {
                do {
                    if (boundsAsExpressions) {
                        item.bounds.push_back(Expr0());
                    } else {
                        // Dim takes integer constants only.
                        if (!At(Tok::Integer)) Fail(kExpectedInteger);
                        item.bounds.push_back(
                            Literal(Value::Long(static_cast<std::int64_t>(Cur().number))));
                        Next();
                    }
                } while (Accept(Tok::Comma));
            }
            Expect(Tok::RParen, kExpectedRParen);
        }
        return item;
    }

    // redim -> ReDim [Preserve] name '(' exprs ')' { ',' name '(' exprs ')' }
    Stmt* ReDimStatement() {
        Stmt* s = NewStmt(StmtKind::ReDim, Cur().line);
        Next();
        if (IsWord("preserve")) {
            s->preserve = true;
            Next();
        }
        do {
            DimItem item = DimName(true);
            if (!item.isArray || item.bounds.empty()) Fail(kExpectedLParen);
            s->items.push_back(std::move(item));
        } while (Accept(Tok::Comma));
        return s;
    }

    // const -> name '=' expr { ',' name '=' expr }
    Stmt* ConstStatement(int line) {
        Stmt* s = NewStmt(StmtKind::Const, line);
        do {
            DimItem item;
            item.line = Cur().line;
            item.name = Identifier();
            Expect(Tok::Eq, kExpectedEquals);
            item.value = Expr0();
            s->items.push_back(std::move(item));
        } while (Accept(Tok::Comma));
        return s;
    }

    // erase -> Erase name { ',' name }
    Stmt* EraseStatement() {
        Stmt* s = NewStmt(StmtKind::Erase, Cur().line);
        Next();
        do {
            DimItem item;
            item.line = Cur().line;
            item.name = Identifier();
            s->items.push_back(std::move(item));
        } while (Accept(Tok::Comma));
        return s;
    }

    // if -> If expr Then newline block { ElseIf expr Then newline block }
    //       [ Else newline block ] End If
    //     | If expr Then statements [ Else statements ]      (on one line)
    Stmt* IfStatement() {
        Depth depth(*this);
        Stmt* s = NewStmt(StmtKind::If, Cur().line);
        Next();
        s->cond = Expr0();
        Expect(Tok::KwThen, kExpectedThen);
        if (!At(Tok::Newline) || Cur().colon) {
            SingleLineIf(s);
            return s;
        }
        s->body = Block();
        Stmt* tail = s;
        while (At(Tok::KwElseIf)) {
            Stmt* elseIf = NewStmt(StmtKind::If, Cur().line);
            Next();
            elseIf->cond = Expr0();
            Expect(Tok::KwThen, kExpectedThen);
            elseIf->body = Block();
            tail->elseBody.push_back(elseIf);
            tail = elseIf;
        }
        if (Accept(Tok::KwElse)) {
            // "Else stmt" on the Else line is allowed.
            tail->elseBody = Block();
        }
        ExpectEnd(Tok::KwIf, kExpectedEnd);
        return s;
    }

    // The single-line form: statements separated by ':' up to Else or the line end.
    void SingleLineIf(Stmt* s) {
        if (At(Tok::Newline) && Cur().colon) Next();
        LineStatements(s->body);
        if (Accept(Tok::KwElse)) LineStatements(s->elseBody);
        // A single-line If may end in "End If" on the same line (accepted by VBScript).
        if (At(Tok::KwEnd) && Ahead().kind == Tok::KwIf) {
            Next();
            Next();
        }
    }

    void LineStatements(std::vector<Stmt*>& out) {
        for (;;) {
            if (At(Tok::KwElse) || AtEndOfStatement()) {
                if (At(Tok::Newline) && Cur().colon) {
                    Next();
                    continue;
                }
                return;
            }
            if (At(Tok::KwEnd) && Ahead().kind == Tok::KwIf) return;
            Statement(out);
            if (At(Tok::Newline) && Cur().colon) Next();
            else if (!At(Tok::KwElse) && !AtEndOfStatement() &&
                     !(At(Tok::KwEnd) && Ahead().kind == Tok::KwIf))
                Fail(kExpectedEndOfStatement);
            else if (!Cur().colon) return;
        }
    }

    // select -> Select Case expr newline { Case exprs newline block }
    //           [ Case Else newline block ] End Select
    Stmt* SelectStatement() {
        Depth depth(*this);
        Stmt* s = NewStmt(StmtKind::Select, Cur().line);
        Next();
        Expect(Tok::KwCase, kExpectedCase);
        s->cond = Expr0();
        EndOfStatement();
        SkipNewlines();
        while (At(Tok::KwCase)) {
            CaseClause clause;
            Next();
            if (Accept(Tok::KwElse)) {
                clause.isElse = true;
            } else {
                do {
                    clause.values.push_back(Expr0());
                } while (Accept(Tok::Comma));
            }
            // The first statement of the clause may follow on the same line.
            if (!AtEndOfStatement() && !StartsStatement()) Fail(kExpectedEndOfStatement);
            clause.body = Block();
            bool isElse = clause.isElse;
            s->cases.push_back(std::move(clause));
            if (isElse) break;
        }
        ExpectEnd(Tok::KwSelect, kExpectedSelect);
        return s;
    }

    // for -> For name '=' expr To expr [Step expr] newline block Next [name]
    //      | For Each name In expr newline block Next [name]
    Stmt* ForStatement() {
        Depth depth(*this);
        int line = Cur().line;
        Next();
        Stmt* s;
        if (Accept(Tok::KwEach)) {
            s = NewStmt(StmtKind::ForEach, line);
            s->name = Identifier();
            Expect(Tok::KwIn, kExpectedIn);
            s->value = Expr0();
        } else {
            s = NewStmt(StmtKind::For, line);
            if (!At(Tok::Identifier)) Fail(kInvalidForVariable);
            s->name = Identifier();
            Expect(Tok::Eq, kExpectedEquals);
            s->from = Expr0();
            Expect(Tok::KwTo, kExpectedTo);
            s->to = Expr0();
            if (IsWord("step")) {
                Next();
                s->step = Expr0();
            }
        }
        if (!AtEndOfStatement()) Fail(kExpectedEndOfStatement);
        s->body = Block();
        if (!Accept(Tok::KwNext)) Fail(kExpectedNext);
        if (At(Tok::Identifier)) Next();
        return s;
    }

    // do -> Do [ (While|Until) expr ] newline block Loop [ (While|Until) expr ]
    Stmt* DoStatement() {
        Depth depth(*this);
        Stmt* s = NewStmt(StmtKind::Do, Cur().line);
        Next();
        if (At(Tok::KwWhile) || At(Tok::KwUntil)) {
            s->test = At(Tok::KwWhile) ? LoopTest::WhileBefore : LoopTest::UntilBefore;
            Next();
            s->cond = Expr0();
        }
        if (!AtEndOfStatement()) Fail(kExpectedWhileUntilEnd);
        s->body = Block();
        if (!Accept(Tok::KwLoop)) Fail(kExpectedLoop);
        if (At(Tok::KwWhile) || At(Tok::KwUntil)) {
            if (s->test != LoopTest::None) Fail(kExpectedEndOfStatement);
            s->test = At(Tok::KwWhile) ? LoopTest::WhileAfter : LoopTest::UntilAfter;
            Next();
            s->cond = Expr0();
        }
        return s;
    }

    // while -> While expr newline block Wend
    Stmt* WhileStatement() {
        Depth depth(*this);
        Stmt* s = NewStmt(StmtKind::While, Cur().line);
        Next();
        s->cond = Expr0();
        if (!AtEndOfStatement()) Fail(kExpectedEndOfStatement);
        s->body = Block();
        if (!Accept(Tok::KwWend)) Fail(kExpectedWend);
        return s;
    }

    // exit -> Exit (Do | For | Function | Sub | Property)
    Stmt* ExitStatement() {
        Stmt* s = NewStmt(StmtKind::Exit, Cur().line);
        Next();
        if (At(Tok::KwDo) || At(Tok::KwFor) || At(Tok::KwFunction) || At(Tok::KwSub)) {
            s->exitKind = Cur().kind;
        } else if (IsWord("property")) {
            s->exitKind = Tok::KwFunction;
            s->name = "property";
        } else {
            Fail(kInvalidExit);
        }
        Next();
        return s;
    }

    // onerror -> On Error Resume Next | On Error GoTo 0
    Stmt* OnErrorStatement() {
        int line = Cur().line;
        Next();
        if (!IsWord("error")) Fail(kSyntaxError);
        Next();
        if (IsWord("resume")) {
            Next();
            Expect(Tok::KwNext, kSyntaxError);
            return NewStmt(StmtKind::OnErrorResume, line);
        }
        if (IsWord("goto")) {
            Next();
            if (At(Tok::Integer) && Cur().number == 0) {
                Next();
                return NewStmt(StmtKind::OnErrorGoto0, line);
            }
        }
        Fail(kSyntaxError);
    }

    // with -> With expr newline block End With
    Stmt* WithStatement() {
        Depth depth(*this);
        Stmt* s = NewStmt(StmtKind::With, Cur().line);
        Next();
        s->value = Expr0();
        if (!AtEndOfStatement()) Fail(kExpectedEndOfStatement);
        s->body = Block();
        ExpectEnd(Tok::KwWith, kExpectedWith);
        return s;
    }

    // call -> Call target [ '(' args ')' ]
    Stmt* CallStatement() {
        Stmt* s = NewStmt(StmtKind::Call, Cur().line);
        Next();
        Expr* target = Postfix();
        if (target->kind != ExprKind::Apply) {
            Expr* apply = NewExpr(ExprKind::Apply);
            apply->object = target;
            target = apply;
        }
        s->target = target;
        return s;
    }

    // assignment -> target '=' expr ; call -> target [ args-without-parentheses ]
    // The target is a name with any '(' args ')' and '.' name after it. When no '='
    // follows, it is a call: "f(a)" passes (a) by value; "f a, b" and "f (a), b" are
    // re-read as an argument list after the callee.
    Stmt* AssignOrCall(int line, bool isSet) {
        std::size_t start = pos_;
        Expr* target = Postfix();
        if (At(Tok::Eq)) {
            Next();
            Stmt* s = NewStmt(isSet ? StmtKind::Set : StmtKind::Assign, line);
            if (target->kind == ExprKind::Literal || target->kind == ExprKind::Paren)
                Fail(kSyntaxError);
            s->target = target;
            s->value = Expr0();
            return s;
        }
        if (isSet) Fail(kExpectedEquals);
        Stmt* s = NewStmt(StmtKind::Call, line);
        if (AtEndOfStatement() || At(Tok::KwElse)) {
            if (target->kind == ExprKind::Apply) {
                // name(a, b) as a statement is an error; name(a) passes (a).
                if (target->args.size() > 1) Fail(kParenthesesOnSub);
                if (target->args.size() == 1 && target->args[0]) {
                    Expr* paren = NewExpr(ExprKind::Paren);
                    paren->args.push_back(target->args[0]);
                    target->args[0] = paren;
                }
            } else if (target->kind == ExprKind::Name || target->kind == ExprKind::Member) {
                Expr* apply = NewExpr(ExprKind::Apply);
                apply->object = target;
                target = apply;
            } else {
                Fail(kExpectedStatement);
            }
            s->target = target;
            return s;
        }
        // Arguments without parentheses: read the callee again, without its last
        // parenthesised group, and the rest as the argument list.
        pos_ = start;
        Expr* callee = CalleeWithoutTrailingArgs();
        Expr* apply = NewExpr(ExprKind::Apply);
        apply->object = callee;
        for (;;) {
            if (At(Tok::Comma)) apply->args.push_back(nullptr);
            else apply->args.push_back(Expr0());
            if (!Accept(Tok::Comma)) break;
            if (AtEndOfStatement()) {
                apply->args.push_back(nullptr);
                break;
            }
        }
        s->target = apply;
        return s;
    }

    // The callee of a call statement with arguments: the primary and its '.' names and
    // the '(' groups not followed by a blank-separated argument.
    Expr* CalleeWithoutTrailingArgs() {
        Expr* e = Primary();
        for (;;) {
            if (At(Tok::LParen) && !Cur().spaceBefore) {
                std::size_t save = pos_;
                std::vector<Expr*> args = Arguments();
                if (!At(Tok::Dot)) {
                    // This group is the start of the first argument.
                    pos_ = save;
                    return e;
                }
                Expr* apply = NewExpr(ExprKind::Apply);
                apply->object = e;
                apply->args = std::move(args);
                e = apply;
            } else if (At(Tok::Dot) && !Cur().spaceBefore) {
                Next();
                Expr* member = NewExpr(ExprKind::Member);
                member->object = e;
                member->name = MemberName();
                e = member;
            } else {
                return e;
            }
        }
    }

    // ---- procedures and classes ----
    // procedure -> [Public|Private] [Default] (Function|Sub) name [ '(' params ')' ]
    //              newline block End (Function|Sub)
    //            | [Public|Private] [Default] Property (Get|Let|Set) name … End Property
    ProcDecl* Procedure(bool isPublic, bool inClass) {
        program_->procDecls.push_back(std::make_unique<ProcDecl>());
        ProcDecl* p = program_->procDecls.back().get();
        p->isPublic = isPublic;
        p->line = Cur().line;
        Tok endWord;
        int endError;
        if (At(Tok::KwFunction)) {
            p->kind = ProcKind::Function;
            endWord = Tok::KwFunction;
            endError = kExpectedFunction;
            Next();
        } else if (At(Tok::KwSub)) {
            p->kind = ProcKind::Sub;
            endWord = Tok::KwSub;
            endError = kExpectedSub;
            Next();
        } else {
            if (!inClass) Fail(kMustBeInClass);
            Next();  // Property
            if (At(Tok::KwLet)) p->kind = ProcKind::PropertyLet;
            else if (At(Tok::KwSet)) p->kind = ProcKind::PropertySet;
            else if (IsWord("get")) p->kind = ProcKind::PropertyGet;
            else Fail(kExpectedLetSetGet);
            Next();
            endWord = Tok::Identifier;
            endError = kExpectedProperty;
        }
        p->name = Identifier();
        if (Accept(Tok::LParen)) {
            std::unordered_set<std::string> names;  // the parameters' lower-case names
            if (!At(Tok::RParen)) {
                do {
                    Param param;
                    if (Accept(Tok::KwByVal)) param.byVal = true;
                    else Accept(Tok::KwByRef);
                    param.name = Identifier();
                    if (Accept(Tok::LParen)) {
                        Expect(Tok::RParen, kExpectedRParen);
                        param.isArray = true;
                    }
                    if (!names.insert(Lower(param.name)).second) Fail(kNameRedefined);
                    if (p->params.size() >= kMaxArguments) {
                        VbError e(kSyntaxError, TooManyParameters());
                        e.line = Cur().line;
                        throw e;
                    }
                    p->params.push_back(std::move(param));
                } while (Accept(Tok::Comma));
            }
            Expect(Tok::RParen, kExpectedRParen);
        }
        if (!AtEndOfStatement()) Fail(kExpectedEndOfStatement);
        if (inProcedure_) Fail(kSyntaxError);
        inProcedure_ = true;
        p->body = Block();
        inProcedure_ = false;
        if (!At(Tok::KwEnd)) Fail(kExpectedEnd);
        Next();
        if (endWord == Tok::Identifier) {
            if (!IsWord("property")) Fail(endError);
            Next();
        } else if (!Accept(endWord)) {
            Fail(endError);
        }
        return p;
    }

    // class -> Class name newline { member newline } End Class
    // member -> [Public|Private] [Default] procedure | (Public|Private|Dim) fields
    void ClassDeclaration() {
        if (inClass_) Fail(kSyntaxError);
        inClass_ = true;
        program_->classDecls.push_back(std::make_unique<ClassDecl>());
        ClassDecl* c = program_->classDecls.back().get();
        c->line = Cur().line;
        Next();
        c->name = Identifier();
        EndOfStatement();
        for (;;) {
            SkipNewlines();
            if (At(Tok::KwEnd)) break;
            bool isPublic = true;
            bool explicitAccess = false;
            bool isDefault = false;
            if (At(Tok::KwPublic) || At(Tok::KwPrivate)) {
                isPublic = At(Tok::KwPublic);
                explicitAccess = true;
                Next();
                if (IsWord("default")) {
                    if (!isPublic) Fail(kDefaultMustBePublic);
                    isDefault = true;
                    Next();
                }
            }
            if (At(Tok::KwFunction) || At(Tok::KwSub) || IsWord("property")) {
                ProcDecl* p = Procedure(isPublic, true);
                p->isDefault = isDefault;
                c->methods.push_back(p);
            } else if (isDefault) {
                Fail(kDefaultOnlyOnMember);
            } else if (At(Tok::KwDim) || explicitAccess) {
                if (At(Tok::KwDim)) Next();
                do {
                    FieldDecl field;
                    field.isPublic = isPublic;
                    field.item = DimName(false);
                    c->fields.push_back(std::move(field));
                } while (Accept(Tok::Comma));
            } else if (At(Tok::End)) {
                Fail(kExpectedEnd);
            } else {
                Fail(kSyntaxError);
            }
            EndOfStatement();
        }
        Next();
        if (!Accept(Tok::KwClass)) Fail(kExpectedClass);
        inClass_ = false;
        program_->classes.push_back(c);
    }

    Reservation tokensHeld_;  // before tokens_, which Tokenize charges into it
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool inProcedure_ = false;  // parsing the body of a Function, Sub or Property
    bool inClass_ = false;
    std::unique_ptr<vbs::Program> program_;
};

}  // namespace

std::unique_ptr<Program> ParseProgram(std::string_view source) { return Parser(source).ParseAll(); }

std::unique_ptr<Program> ParseExpression(std::string_view source) {
    return Parser(source).ParseEval();
}

}  // namespace vbs

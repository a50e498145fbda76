#include "movie/ascompiler/parser.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>

namespace reelpost::movie {

namespace {

// Deeper nesting is refused, so that neither the parser nor the generator can run out of stack.
constexpr int kNestingLimit = 400;
// Operators chained at one level build a tree as deep as the chain.
constexpr int kChainLimit = 5000;
// A chain of members or indexes builds an object as deep as the chain.
constexpr int kMemberChainLimit = 1000;

struct Binary {
    int Token;
    int Level;
    int Code;
    bool Swap;
};

// Level 1 binds tightest.
constexpr std::array kBinaries{
    Binary{'*', 1, opMultiply, false},
    Binary{'/', 1, opDivide, false},
    Binary{'%', 1, opModulo, false},
    Binary{'+', 2, opPlus, false},
    Binary{'-', 2, opMinus, false},
    Binary{tkAdd, 2, tkAdd, false},
    Binary{tkShl, 3, tkShl, false},
    Binary{tkShr, 3, tkShr, false},
    Binary{tkUShr, 3, tkUShr, false},
    Binary{'<', 4, opLess, false},
    Binary{'>', 4, opLess, true},
    Binary{tkLe, 4, tkGe, true},
    Binary{tkGe, 4, tkGe, false},
    Binary{tkInstanceof, 4, tkInstanceof, false},
    Binary{tkEq, 5, tkEq, false},
    Binary{tkNe, 5, tkNe, false},
    Binary{tkStrictEq, 5, tkStrictEq, false},
    Binary{tkStrictNe, 5, tkStrictNe, false},
    Binary{tkStrEq, 5, tkStrEq, false},
    Binary{tkStrNe, 5, tkStrNe, false},
    Binary{tkStrLt, 5, tkStrLt, false},
    Binary{tkStrGt, 5, tkStrLt, true},
    Binary{tkStrLe, 5, tkStrGe, true},
    Binary{tkStrGe, 5, tkStrGe, false},
    Binary{tkBitAnd, 6, tkBitAnd, false},
    Binary{tkBitXor, 7, tkBitXor, false},
    Binary{tkBitOr, 8, tkBitOr, false},
    Binary{tkAnd, 9, tkAnd, false},
    Binary{tkOr, 10, tkOr, false},
};
constexpr int kLowestLevel = 10;

const Binary* FindBinary(int token) {
    static const std::array<const Binary*, tkStrLe + 1> table = [] {
        std::array<const Binary*, tkStrLe + 1> by_token{};
        for (const Binary& binary : kBinaries) by_token[binary.Token] = &binary;
        return by_token;
    }();
    return token >= 0 && token < int(table.size()) ? table[token] : nullptr;
}

TCompilePlace PlaceOf(const TSourcePos& at) { return {at.File ? *at.File : std::string(), at.Line}; }

/// The names that the members of a class have taken: one member a name, but for a property's getter and setter.
class MemberNames {
public:
    TParseTreeNode* Check(TCompileContext& c, TParseTreeNode* member, int line) {
        if (auto* list = dynamic_cast<TVarDeclListNode*>(member)) {
            for (const TVarDeclNode* variable : list->Items) Take(c, variable->Ident->Name, kWhole, line);
        } else if (auto* function = dynamic_cast<TFuncDefNode*>(member)) {
            Take(c, function->Name,
                 function->Has(nfGetter)   ? kGetter
                 : function->Has(nfSetter) ? kSetter
                                           : kWhole,
                 line);
        }
        return member;
    }
    /// An interface's signature, which has a name of its own as a method has.
    void CheckSignature(TCompileContext& c, TStrId name, int line) { Take(c, name, kWhole, line); }

private:
    static constexpr uint8_t kGetter = 1, kSetter = 2, kWhole = 3;

    void Take(TCompileContext& c, TStrId name, uint8_t part, int line) {
        uint8_t& taken = taken_[name];
        if ((taken & part) != 0)
            throw EActionCompileError("Duplicate member " + c.Text(name) + " in line " + std::to_string(line));
        taken |= part;
    }

    std::unordered_map<TStrId, uint8_t> taken_;
};

class Parser {
public:
    Parser(TCompileContext& c, TScanner& scanner) : c_(c), scanner_(scanner) { Fill(0); }

    void Program() {
        TIdentTable* scope = c_.PushScope(skGlobal);
        TProgramNode* program = ItemList(scope);
        if (Tok() != tkEnd) Fail();
        c_.SetTree(program);
        c_.PopScope();
    }

    /// Where an error found on what was read lies: at the last token taken, since the token looked at may stand
    /// lines further on.
    TCompilePlace Place() const { return PlaceOf(taken_); }

private:
    struct Lookahead {
        int Token;
        TTokenValue Value;
        TSourcePos Start, After;
        std::string Text;
    };

    // Tokens.
    void Fill(size_t count) {
        while (ahead_.size() <= count) {
            int token = 0;
            try {
                token = scanner_.ScanToken();
            } catch (EActionCompileError& error) {
                // An include file that is not found lies where its directive is.
                if (error.Place.Line == 0) error.Place = PlaceOf(scanner_.Position());
                throw;
            }
            ahead_.push_back(
                {token, scanner_.Value(), scanner_.TokenStart(), scanner_.Position(), scanner_.TokenText()});
        }
    }
    int Tok() { return ahead_.front().Token; }
    int Peek(size_t n = 1) {
        Fill(n);
        return ahead_[n].Token;
    }
    const TTokenValue& Val() { return ahead_.front().Value; }
    int Line() { return ahead_.front().After.Line; }
    void Next() {
        taken_ = ahead_.front().After;
        ahead_.pop_front();
        Fill(0);
    }
    /// Names the token that could not be taken where it begins, in the place as in the message, with its column
    /// counted from 1.
    [[noreturn]] void Fail() {
        const Lookahead& found = ahead_.front();
        const TSourcePos& at = found.Start;
        TCompilePlace place = PlaceOf(at);
        place.Found = found.Token == tkEnd ? "the end of the source" : "'" + found.Text + "'";
        const std::string where = "line: " + std::to_string(at.Line) + " pos: " + std::to_string(at.Column + 1);
        if (at.File && !at.File->empty())
            throw EActionCompileError("Parse Error in file: \"" + *at.File + "\" " + where, std::move(place));
        throw EActionCompileError("Parse Error in " + where, std::move(place));
    }

    void Expect(int token) {
        if (Tok() != token) Fail();
        Next();
    }
    TStrId ExpectIdent() {
        if (Tok() != tkIdent) Fail();
        const TStrId id = Val().Id;
        Next();
        return id;
    }
    TSourcePosNode* SourcePosition() {
        const TSourcePos& at = ahead_.front().After;
        return Make<TSourcePosNode>(c_.Intern(*at.File), at.Line, at.Column);
    }

    struct Nest {
        explicit Nest(Parser& parser) : c(parser.c_) {
            if (++c.Depth > kNestingLimit)
                throw EActionCompileError("Nesting too deep in line " + std::to_string(parser.Line()));
        }
        ~Nest() { --c.Depth; }
        TCompileContext& c;
    };

    template <typename Node, typename... Args>
    Node* Make(Args&&... args) {
        return c_.MakeNode<Node>(std::forward<Args>(args)...);
    }
    TIdentTable* Scope() { return c_.CurrentScope(); }

    // Items.
    TProgramNode* ItemList(TIdentTable* scope) {
        auto* program = Make<TProgramNode>(scope);
        program->Add(Item());
        while (Tok() != tkEnd && Tok() != '}') program->Add(Item());
        return program;
    }

    /// Keeps where a statement or a declaration began, for the errors that its code finds.
    template <typename Node>
    Node* Placed(Node* node, const TSourcePos& at) {
        // An empty statement makes no code that could be refused.
        if (node != nullptr && dynamic_cast<TNullStmtNode*>(node) == nullptr) c_.Unit().Place(*node, at);
        return node;
    }

    TParseTreeNode* Item() {
        const TSourcePos at = ahead_.front().Start;
        return Placed(UnplacedItem(), at);
    }

    TParseTreeNode* UnplacedItem() {
        Nest nest(*this);
        switch (Tok()) {
            case tkFunction:
                if (Peek() == tkIdent) return FunctionDeclaration();
                break;
            case tkFunctionGet:
            case tkFunctionSet: return FunctionDeclaration();
            case tkClass: return ClassDefinition();
            case tkInterface: return InterfaceDefinition();
            case tkOn:
            case tkOnClipEvent: return EventHandler();
            case tkImport: return Import();
            default: break;
        }
        return Statement();
    }

    TParseTreeNode* EventHandler() {
        const TSourcePosNode* pos = SourcePosition();
        const bool clip = Tok() == tkOnClipEvent;
        Next();
        Expect('(');
        auto* events = Make<TEventListNode>();
        events->Pos = pos;
        if (!clip && Tok() == tkKeyPress) {
            Next();
            if (Tok() != tkString) Fail();
            events->Events.push_back(Make<TPairNode>(Make<TStrNode>(c_.Intern("keyPress")), Make<TStrNode>(Val().Id)));
            events->EventKind = TEventListNode::kKey;
            Next();
        } else {
            events->EventKind = clip ? TEventListNode::kClip : TEventListNode::kButton;
            for (;;) {
                auto* name = Make<TStrNode>(ExpectIdent());
                TStrNode* parameter = nullptr;
                if (Tok() == '(') {
                    Next();
                    if (Tok() != tkString) Fail();
                    parameter = Make<TStrNode>(Val().Id);
                    Next();
                    Expect(')');
                }
                events->Events.push_back(Make<TPairNode>(name, parameter));
                if (Tok() != ',') break;
                Next();
            }
        }
        Expect(')');
        Expect('{');
        TIdentTable* scope = c_.PushScope(skGlobal);
        TProgramNode* handler = ItemList(scope);
        Expect('}');
        handler->AttachEvents(c_, events);
        c_.PopScope();
        return handler;
    }

    TParseTreeNode* Import() {
        Next();
        auto* name = Make<TCompoundName>(ExpectIdent());
        bool wildcard = false;
        while (Tok() == '.') {
            Next();
            if (Tok() == '*') {
                Next();
                Expect(';');
                wildcard = true;
                break;
            }
            name->Add(ExpectIdent());
        }
        ImportClasses(name, wildcard);
        return Make<TImportNode>(name);
    }

    void ImportClasses(TCompoundName* name, bool wildcard) {
        const TStrId full = name->FullName(c_);
        if (!wildcard) {
            TClassInfo* info = Scope()->FindClass(full);
            if (info == nullptr) throw EActionCompileError("Class " + c_.Text(full) + " not found.");
            Scope()->AddAlias(name->LastPart(), info);
            return;
        }
        const std::string package = c_.Text(full) + ".";
        auto upper = [](std::string text) {
            for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            return text;
        };
        const std::string wanted = upper(package);
        c_.Classes().FindPackage(c_.Text(full));
        for (const auto& ident : c_.Classes().Idents) {
            TClassInfo* info = ident->AsClass();
            const std::string& class_name = c_.Text(ident->Name);
            if (info == nullptr || class_name.size() <= package.size()) continue;
            const std::string rest = class_name.substr(package.size());
            if (upper(class_name.substr(0, package.size())) != wanted || rest.find('.') != std::string::npos) continue;
            Scope()->AddAlias(c_.Intern(rest), info);
        }
    }

    // Functions.
    TStrId Type() {
        if (Tok() != ':') return TStringTable::kEmpty;
        Next();
        const TSourcePos at = ahead_.front().Start;
        const TStrId type = ExpectIdent();
        // Found once the whole source is read, which may define it further on.
        c_.Unit().Types.push_back({type, Scope(), at});
        return type;
    }

    /// Declares a parameter in the current scope. An interface's signatures all declare theirs in the interface's
    /// scope, so a name repeats only within one list.
    TArgDeclNode* Parameter(const TArgDeclListNode& list) {
        const int line = Line();
        const TStrId name = ExpectIdent();
        TIdentTable* scope = Scope();
        if (std::any_of(list.Params.begin(), list.Params.end(),
                        [&](const TArgDeclNode* param) { return scope->SameName(param->Ident->Name, name); }))
            throw EActionCompileError("Duplicate parameter " + c_.Text(name) + " in line " + std::to_string(line));
        TIdentInfo* ident = scope->Declare(name, Type());
        ident->Flags |= ifDeclared;
        return Make<TArgDeclNode>(ident);
    }

    TArgDeclListNode* ParameterList() {
        auto* list = Make<TArgDeclListNode>();
        if (Tok() == ')') return list;
        if (Tok() != ',') list->Params.push_back(Parameter(*list));
        while (Tok() == ',') {
            Next();
            list->Params.push_back(Parameter(*list));
        }
        return list;
    }

    std::pair<TStmtListNode*, bool> FunctionBody() {
        Expect('{');
        if (Tok() == '}') {
            Next();
            return {nullptr, true};
        }
        TStmtListNode* body = StatementList();
        Expect('}');
        return {body, true};
    }

    TFuncDefNode* FunctionDeclaration() {
        const int kind = Tok();
        Next();
        const TStrId name = ExpectIdent();
        TIdentTable* outer = Scope();
        outer->Declare(name, -1);
        TIdentTable* scope = c_.PushScope(skFunction);
        Expect('(');
        TArgDeclListNode* params;
        if (kind == tkFunctionGet) {
            params = Make<TArgDeclListNode>();
        } else if (kind == tkFunctionSet) {
            params = Make<TArgDeclListNode>();
            params->Params.push_back(Parameter(*params));
        } else {
            params = ParameterList();
        }
        Expect(')');
        const TStrId type = Type();
        TStmtListNode* body = FunctionBody().first;
        auto* function = Make<TFuncDefNode>(name, type, params, body, scope);
        c_.PopScope();
        TIdentInfo* ident = outer->Find(name, srThisOnly);
        function->Ident = ident;
        ident->Type = type;
        if (kind == tkFunction) {
            ident->Flags |= ifFunction;
            ident->Register = -1;
        } else {
            ident->Flags |= ifDeclared;
            function->SetFlag(kind == tkFunctionGet ? nfGetter : nfSetter);
        }
        return function;
    }

    TFuncDefNode* FunctionExpression() {
        Expect(tkFunction);
        TIdentTable* scope = c_.PushScope(skFunction);
        Expect('(');
        TArgDeclListNode* params = ParameterList();
        Expect(')');
        const TStrId type = Type();
        TStmtListNode* body = FunctionBody().first;
        auto* function = Make<TFuncDefNode>(TStringTable::kEmpty, type, params, body, scope);
        c_.PopScope();
        return function;
    }

    // Statements.
    TStmtListNode* StatementList() {
        auto* list = Make<TStmtListNode>();
        list->Add(Statement());
        while (Tok() != '}' && Tok() != tkEnd && Tok() != tkCase && Tok() != tkDefault) list->Add(Statement());
        return list;
    }

    TStmtListNode* OptionalStatements() {
        if (Tok() == '}' || Tok() == tkCase || Tok() == tkDefault) return nullptr;
        return StatementList();
    }

    TParseTreeNode* Statement() {
        const TSourcePos at = ahead_.front().Start;
        return Placed(UnplacedStatement(), at);
    }

    TParseTreeNode* UnplacedStatement() {
        Nest nest(*this);
        switch (Tok()) {
            case ';': Next(); return Make<TNullStmtNode>();
            case '{':
                // A name and a colon after the brace make an object literal; an empty pair is an empty block.
                if (Peek() == '}') {
                    Next();
                    Next();
                    return Make<TNullStmtNode>();
                }
                if (!(Peek() == tkIdent && Peek(2) == ':')) {
                    Next();
                    TStmtListNode* list = StatementList();
                    Expect('}');
                    return list;
                }
                break;
            case tkVar: return VarStatement();
            case tkIf: return IfStatement();
            case tkIfFrameLoaded: {
                Next();
                Expect('(');
                if (Tok() != tkNumber) Fail();
                // The action stores the frame in 16 bits.
                if (!(Val().Number < 65536))
                    throw EActionCompileError("Invalid frame number in line " + std::to_string(Line()));
                const int frame = int(Val().Number);
                Next();
                Expect(')');
                return Make<TWaitForFrameNode>(Statement(), frame);
            }
            case tkSwitch: return SwitchStatement();
            case tkWhile: {
                TParseTreeNode* condition = Parenthesized();
                return Make<TLoopStmtNode>(condition, Statement());
            }
            case tkDo: {
                Next();
                Expect('{');
                TParseTreeNode* body = OptionalStatements();
                Expect('}');
                Expect(tkWhile);
                Expect('(');
                TParseTreeNode* condition = Expression();
                Expect(')');
                Expect(';');
                auto* loop = Make<TLoopStmtNode>(condition, body);
                loop->SetFlag(nfDoWhile);
                return loop;
            }
            case tkFor: return ForStatement();
            case tkBreak:
                Next();
                Expect(';');
                return Make<TBreakStmtNode>();
            case tkContinue:
                Next();
                Expect(';');
                return Make<TContinueStmtNode>();
            case tkReturn: {
                Next();
                if (Tok() == ';') {
                    Next();
                    return Make<TReturnStmtNode>(nullptr);
                }
                TParseTreeNode* value = Expression();
                Expect(';');
                return Make<TReturnStmtNode>(value);
            }
            case tkWith: {
                Next();
                Expect('(');
                TParseTreeNode* object = Operand();
                Expect(')');
                return Make<TWithStmtNode>(object, Statement());
            }
            case tkTellTarget: {
                TParseTreeNode* target = Parenthesized();
                return Make<TSetTargetNode>(target, Statement());
            }
            case tkTry: return TryStatement();
            case tkThrow: {
                Next();
                TParseTreeNode* value = Expression();
                Expect(';');
                return Make<TThrowStmtNode>(value);
            }
            case tkListing: {
                const std::string& text = Val().Text;
                auto* listing = Make<TListingStmtNode>(Line(), text.size() > 3 ? text.substr(3, 252) : "");
                Next();
                return listing;
            }
            default: break;
        }
        return ExpressionStatement();
    }

    TParseTreeNode* ExpressionStatement() {
        if (Tok() == tkFunction) {
            TParseTreeNode* value = Expression();
            Expect(';');
            value->SetFlag(nfDiscarded);
            return value;
        }
        auto* list = Make<TExprListNode>();
        list->SetFlag(nfCommaList);
        TParseTreeNode* first = Assignment(true);
        if (first->Has(nfMember) && dynamic_cast<TAssignNode*>(first) != nullptr) {
            // "x = function () {}" is a statement of its own, without a semicolon.
            first->ClearFlag(nfMember);
            first->SetFlag(nfDiscarded);
            return first;
        }
        list->Add(first);
        ExpressionRest(list);
        Expect(';');
        list->SetFlag(nfDiscarded);
        return list;
    }

    TVarDeclNode* Declarator(bool* function_value) {
        const TStrId name = ExpectIdent();
        const TStrId type = Type();
        TParseTreeNode* value = nullptr;
        if (Tok() == '=') {
            Next();
            if (Tok() == tkFunction) {
                value = FunctionExpression();
                if (function_value) *function_value = true;
            } else {
                value = Assignment(false);
            }
        }
        TIdentInfo* ident = Scope()->Declare(name, type);
        ident->Flags |= ifDeclared;
        if (dynamic_cast<TFuncDefNode*>(value) != nullptr) ident->Register = -1;
        return Make<TVarDeclNode>(ident, value);
    }

    /// With `bare`, a lone declarator with a function value ends the statement without a semicolon.
    TVarDeclListNode* DeclaratorList(bool* bare) {
        auto* list = Make<TVarDeclListNode>();
        bool function_value = false;
        list->Items.push_back(Declarator(&function_value));
        if (bare != nullptr && function_value && Tok() != ',') {
            *bare = true;
            return list;
        }
        while (Tok() == ',') {
            Next();
            list->Items.push_back(Declarator(nullptr));
        }
        return list;
    }

    TParseTreeNode* VarStatement() {
        Expect(tkVar);
        bool bare = false;
        TVarDeclListNode* list = DeclaratorList(&bare);
        if (!bare) Expect(';');
        return list;
    }

    /// A keyword and the expression in parentheses after it.
    TParseTreeNode* Parenthesized() {
        Next();
        Expect('(');
        TParseTreeNode* expression = Expression();
        Expect(')');
        return expression;
    }

    TParseTreeNode* IfStatement() {
        TParseTreeNode* condition = Parenthesized();
        TParseTreeNode* then_part = Statement();
        TParseTreeNode* else_part = nullptr;
        if (Tok() == tkElse) {
            Next();
            else_part = Statement();
        }
        return Make<TIfStmtNode>(condition, then_part, else_part);
    }

    TParseTreeNode* SwitchStatement() {
        TParseTreeNode* value = Parenthesized();
        Expect('{');
        TSwitchCaseListNode* cases = nullptr;
        while (Tok() == tkCase || Tok() == tkDefault) {
            TParseTreeNode* case_value = nullptr;
            if (Tok() == tkCase) {
                Next();
                case_value = Expression();
            } else {
                Next();
            }
            Expect(':');
            if (cases == nullptr) cases = Make<TSwitchCaseListNode>();
            cases->Cases.push_back(Make<TSwitchCaseNode>(case_value, OptionalStatements()));
        }
        Expect('}');
        return Make<TSwitchStmtNode>(value, cases);
    }

    TParseTreeNode* ForStatement() {
        Next();
        Expect('(');
        const bool var = Tok() == tkVar;
        if ((var && Peek() == tkIdent && Peek(2) == tkIn) || (!var && Tok() == tkIdent && Peek() == tkIn)) {
            if (var) Next();
            const TStrId name = ExpectIdent();
            Next();
            TParseTreeNode* object = Operand();
            Expect(')');
            TIdentInfo* ident = Scope()->Declare(name, -1);
            ident->Flags |= ifDeclared;
            auto* loop = Make<TForInStmtNode>(name, ident, object, Scope());
            loop->Body = Statement();
            return loop;
        }
        TParseTreeNode* init = nullptr;
        if (var) {
            Next();
            init = DeclaratorList(nullptr);
        } else if (Tok() != ';') {
            init = Expression();
            init->SetFlag(nfDiscarded);
        }
        Expect(';');
        TParseTreeNode* condition = Tok() == ';' ? nullptr : Expression();
        Expect(';');
        TParseTreeNode* step = nullptr;
        if (Tok() != ')') {
            step = Expression();
            step->SetFlag(nfDiscarded);
        }
        Expect(')');
        auto* loop = Make<TForStmtNode>(init, step, condition);
        loop->Body = Statement();
        return loop;
    }

    TParseTreeNode* TryStatement() {
        Next();
        TParseTreeNode* body = Statement();
        TCatchNode* catch_clause = nullptr;
        if (Tok() == tkCatch) {
            Next();
            Expect('(');
            const TStrId name = ExpectIdent();
            Type();
            Expect(')');
            Expect('{');
            TParseTreeNode* catch_body = OptionalStatements();
            Expect('}');
            catch_clause = Make<TCatchNode>(name, catch_body, Scope());
        }
        TParseTreeNode* finally_part = nullptr;
        bool has_finally = false;
        if (Tok() == tkFinally) {
            Next();
            Expect('{');
            finally_part = OptionalStatements();
            Expect('}');
            has_finally = true;
        }
        if (catch_clause == nullptr && !has_finally) Fail();
        auto* node = Make<TTryStmtNode>(body, catch_clause, finally_part);
        node->HasFinally = has_finally;
        return node;
    }

    // Classes.
    TCompoundName* DottedName() {
        auto* name = Make<TCompoundName>(ExpectIdent());
        while (Tok() == '.') {
            Next();
            name->Add(ExpectIdent());
        }
        return name;
    }

    /// After "class" or "interface": the name and, after "extends", the name of what it extends.
    std::pair<TCompoundName*, TCompoundName*> DefinitionName() {
        Next();
        TCompoundName* name = DottedName();
        if (Tok() != tkExtends) return {name, nullptr};
        Next();
        return {name, DottedName()};
    }

    TParseTreeNode* ClassDefinition() {
        auto [name, super] = DefinitionName();
        TClassImplListNode* interfaces = nullptr;
        if (Tok() == tkImplements) {
            Next();
            interfaces = Make<TClassImplListNode>();
            for (;;) {
                interfaces->Names.push_back(InterfaceName(DottedName()));
                if (Tok() != ',') break;
                Next();
            }
        }
        TIdentTable* scope = RegisterClass(c_, name, super);
        Expect('{');
        auto* body = Make<TClassBodyNode>();
        MemberNames names;
        const int first_line = Line();
        body->AddMember(names.Check(c_, Member(), first_line));
        while (Tok() != '}') {
            if (Tok() == ';') Next();
            const int line = Line();
            body->AddMember(names.Check(c_, Member(), line));
        }
        Expect('}');
        auto* node = Make<TClassImplNode>(c_, name, super, scope, body, interfaces);
        c_.PopScope();
        return node;
    }

    TCompoundName* InterfaceName(TCompoundName* name) {
        const TStrId full = name->FullName(c_);
        TClassInfo* info = Scope()->FindClass(full);
        if (info == nullptr) throw EActionCompileError("Interface " + c_.Text(full) + " not found.");
        info->ClassFlags |= cfReferenced;
        if (info->Name != full) return TCompoundName::CreateFromText(c_, info->Name);
        return name;
    }

    TParseTreeNode* Member() {
        const TSourcePos at = ahead_.front().Start;
        return Placed(UnplacedMember(), at);
    }

    TParseTreeNode* UnplacedMember() {
        uint8_t modifiers = 0;
        for (;;) {
            if (Tok() == tkStatic)
                modifiers |= ifStatic;
            else if (Tok() == tkPublic)
                modifiers |= ifPublic;
            else if (Tok() == tkPrivate)
                modifiers |= ifPrivate;
            else
                break;
            Next();
        }
        if (Tok() == tkVar) {
            auto* list = static_cast<TVarDeclListNode*>(VarStatement());
            list->ApplyModifiers(modifiers);
            return list;
        }
        if (Tok() == tkFunction || Tok() == tkFunctionGet || Tok() == tkFunctionSet) {
            TFuncDefNode* function = FunctionDeclaration();
            function->ApplyModifiers(modifiers);
            return function;
        }
        Fail();
    }

    TParseTreeNode* InterfaceDefinition() {
        auto [name, super] = DefinitionName();
        TIdentTable* scope = RegisterClass(c_, name, super);
        Expect('{');
        MemberNames names;
        while (Tok() == tkFunction) {
            Next();
            const int line = Line();
            names.CheckSignature(c_, ExpectIdent(), line);
            Expect('(');
            ParameterList();
            Expect(')');
            Type();
            Expect(';');
        }
        Expect('}');
        auto* node = Make<TClassIntfNode>(name, super, scope);
        c_.PopScope();
        return node;
    }

    // Expressions.
    /// A single expression stands for itself, and in parentheses for a list of one, which no assignment takes.
    TParseTreeNode* Expression(bool parenthesized = false) {
        if (Tok() == tkFunction) {
            TFuncDefNode* function = FunctionExpression();
            // A list needs a list on its left; a function is none.
            if (Tok() == ',') throw EActionCompileError("Invalid class typecast");
            return function;
        }
        TParseTreeNode* first = Assignment(false);
        if (Tok() != ',' && !(parenthesized && dynamic_cast<TLvalueNode*>(first) != nullptr)) return first;
        auto* list = Make<TExprListNode>();
        list->SetFlag(nfCommaList);
        list->Add(first);
        ExpressionRest(list);
        return list;
    }

    void ExpressionRest(TExprListNode* list) {
        while (Tok() == ',') {
            Next();
            list->Add(Tok() == tkFunction ? FunctionExpression() : Assignment(false));
        }
    }

    /// With `statement`, "lvalue = function" is taken and comes back flagged as a member, which the caller clears.
    TParseTreeNode* Assignment(bool statement) {
        Nest nest(*this);
        TParseTreeNode* left = Conditional();
        auto* target = dynamic_cast<TLvalueNode*>(left);
        if (target == nullptr) return left;
        if (Tok() == '=') {
            Next();
            if (statement && Tok() == tkFunction) {
                auto* assign = Make<TAssignNode>(target, opAssign, FunctionExpression(), Scope());
                assign->SetFlag(nfMember);
                return assign;
            }
            return Make<TAssignNode>(target, opAssign, Assignment(false), Scope());
        }
        if (Tok() == tkCompound) {
            const int code = Val().Code;
            Next();
            return Make<TAssignNode>(target, code, Assignment(false), Scope());
        }
        return left;
    }

    TParseTreeNode* Conditional() {
        TParseTreeNode* condition = BinaryExpression(kLowestLevel);
        if (Tok() != '?') return condition;
        Next();
        TParseTreeNode* then_value = Assignment(false);
        Expect(':');
        TParseTreeNode* else_value = Assignment(false);
        return Make<TIfStmtNode>(condition, then_value, else_value);
    }

    TParseTreeNode* BinaryExpression(int level) {
        if (level == 0) return Unary();
        TParseTreeNode* left = BinaryExpression(level - 1);
        for (int chain = 0;; ++chain) {
            const Binary* binary = FindBinary(Tok());
            if (binary == nullptr || binary->Level != level) return left;
            if (chain + c_.Depth > kChainLimit)
                throw EActionCompileError("Nesting too deep in line " + std::to_string(Line()));
            Next();
            TParseTreeNode* right = BinaryExpression(level - 1);
            left = binary->Swap ? Make<TBinOpNode>(binary->Code, right, left)
                                : Make<TBinOpNode>(binary->Code, left, right);
        }
    }

    TParseTreeNode* Unary() {
        Nest nest(*this);
        switch (Tok()) {
            case tkIncrement:
            case tkDecrement: {
                const int op = Tok();
                Next();
                return Make<TAssignNode>(Lvalue(), op, nullptr, Scope());
            }
            case '-': Next(); return Make<TUnOpNode>(opMinus, Unary());
            case tkNot: Next(); return Make<TUnOpNode>(tkNot, Unary());
            case '~': Next(); return Make<TUnOpNode>(opBitNot, Unary());
            case tkDelete: Next(); return Make<TUnOpNode>(tkDelete, Unary());
            case tkTypeof: Next(); return Make<TUnOpNode>(tkTypeof, Unary());
            case tkVoid: Next(); return Make<TUnOpNode>(tkVoid, Unary());
            default: return Primary();
        }
    }

    TLvalueNode* Lvalue() {
        auto* target = dynamic_cast<TLvalueNode*>(Operand());
        if (target == nullptr) Fail();
        return target;
    }

    TParseTreeNode* Primary() {
        switch (Tok()) {
            case tkNumber: {
                auto* node = Make<TNumberNode>(Val().Number);
                Next();
                return node;
            }
            case tkString: {
                auto* node = Make<TStrNode>(Val().Id);
                Next();
                return node;
            }
            case tkNull: Next(); return Make<TStrNode>(TStrNode::kNull);
            case tkUndefined: Next(); return Make<TStrNode>(TStrNode::kUndefined);
            case tkTrue: Next(); return Make<TStrNode>(TStrNode::kTrue);
            case tkFalse: Next(); return Make<TStrNode>(TStrNode::kFalse);
            case tkNew: return NewExpression();
            default: break;
        }
        TParseTreeNode* operand = Operand();
        if (auto* target = dynamic_cast<TLvalueNode*>(operand);
            target && (Tok() == tkIncrement || Tok() == tkDecrement)) {
            auto* node = Make<TAssignNode>(target, Tok(), nullptr, Scope());
            node->SetFlag(nfPostfix);
            Next();
            return node;
        }
        return operand;
    }

    TParseTreeNode* NewExpression() {
        Next();
        if (Tok() == tkIdent && Peek() != '(' && Peek() != '.' && Peek() != '[') {
            const TStrId name = Val().Id;
            Next();
            auto* call = Make<TFuncCallNode>(nullptr, name, Make<TExprListNode>(), Scope(), SourcePosition());
            call->SetFlag(nfNew);
            return call;
        }
        auto* call = dynamic_cast<TFuncCallNode*>(Operand(true));
        if (call == nullptr) Fail();
        call->SetFlag(nfNew);
        return call;
    }

    TExprListNode* ArgumentList() {
        auto* list = Make<TExprListNode>();
        if (Tok() == ')' || Tok() == ']') return list;
        if (Tok() != ',') list->Add(Assignment(false));
        while (Tok() == ',') {
            Next();
            list->Add(Assignment(false));
        }
        return list;
    }

    TFuncCallNode* Call(TParseTreeNode* object, TStrId name, const TSourcePosNode* pos) {
        Expect('(');
        TExprListNode* args = ArgumentList();
        Expect(')');
        return Make<TFuncCallNode>(object, name, args, Scope(), pos);
    }

    /// With `for_new`, ends at the first call, which the "new" then constructs.
    TParseTreeNode* Operand(bool for_new = false) {
        Nest nest(*this);
        TParseTreeNode* node = nullptr;
        switch (Tok()) {
            case tkIdent: {
                const TStrId name = Val().Id;
                Next();
                // A call's position is where the "(" after its name ends.
                if (Tok() == '(') {
                    node = Call(nullptr, name, SourcePosition());
                    if (for_new) return node;
                } else {
                    node = Make<TLvalueNode>(nullptr, Make<TStrNode>(name), Scope());
                }
                break;
            }
            case tkPath: {
                auto* lvalue = Make<TLvalueNode>(nullptr, nullptr, Scope());
                lvalue->Path = c_.Unit().MakeValue<TFl4VarPath>();
                lvalue->Path->Whole = Val().Id;
                node = lvalue;
                Next();
                break;
            }
            case tkEval: {
                Next();
                Expect('(');
                TParseTreeNode* name = Expression();
                Expect(')');
                auto* lvalue = Make<TLvalueNode>(nullptr, name, Scope());
                lvalue->Computed = true;
                node = lvalue;
                break;
            }
            case '[': {
                Next();
                TExprListNode* list = ArgumentList();
                Expect(']');
                list->SetFlag(nfArrayLiteral);
                node = list;
                break;
            }
            case '{': node = ObjectLiteral(); break;
            case '(': {
                Next();
                node = Expression(true);
                Expect(')');
                break;
            }
            default: Fail();
        }
        for (int chain = 0;; ++chain) {
            if (chain > kMemberChainLimit)
                throw EActionCompileError("Nesting too deep in line " + std::to_string(Line()));
            if (Tok() == '.') {
                Next();
                const TStrId name = ExpectIdent();
                if (Tok() == '(') {
                    node = Call(node, name, SourcePosition());
                    if (for_new) return node;
                } else {
                    node = Make<TLvalueNode>(node, Make<TStrNode>(name), Scope());
                }
            } else if (Tok() == '[') {
                Next();
                TParseTreeNode* index = Expression();
                Expect(']');
                auto* lvalue = Make<TLvalueNode>(node, index, Scope());
                lvalue->Computed = true;
                node = lvalue;
            } else {
                return node;
            }
        }
    }

    TParseTreeNode* ObjectLiteral() {
        Expect('{');
        auto* list = Make<TExprListNode>();
        list->SetFlag(nfObjectLiteral);
        if (Tok() == '}') {
            Next();
            return list;
        }
        for (;;) {
            const TStrId name = ExpectIdent();
            Expect(':');
            list->Add(Assignment(false));
            list->Add(Make<TStrNode>(name));
            if (Tok() != ',') break;
            Next();
        }
        Expect('}');
        return list;
    }

    TCompileContext& c_;
    TScanner& scanner_;
    std::deque<Lookahead> ahead_;
    TSourcePos taken_;
};

}  // namespace

void ParseProgram(TCompileContext& c, TScanner& scanner) {
    std::optional<Parser> parser;
    try {
        parser.emplace(c, scanner);
        parser->Program();
    } catch (EActionCompileError& error) {
        // Errors found on what was read, such as a class that is not found, lie where the parser stands.
        if (error.Place.Line == 0) error.Place = parser ? parser->Place() : PlaceOf(scanner.Position());
        throw;
    }
}

}  // namespace reelpost::movie

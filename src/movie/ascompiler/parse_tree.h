#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "movie/ascompiler/compile_error.h"
#include "movie/ascompiler/ident_table.h"
#include "movie/ascompiler/scanner.h"
#include "swf/actions/action_list.h"

namespace reelpost::movie {

class TCompileContext;

/// The node flags.
enum TNodeFlag : uint8_t {
    nfDiscarded,  ///< an expression used as a statement: its value is popped
    nfTarget,     ///< an lvalue that pushes only its object and name
    nfNew,        ///< a call that constructs
    nfObjectLiteral,
    nfArrayLiteral,
    nfDoWhile,
    nfPostfix,
    nfCommaList,
    nfMember,  ///< a class's method, member variable or member initial value
    nfGetter,
    nfSetter
};

/// Operator codes of operator nodes that are not tokens.
enum TOperatorCode : int {
    opAssign = 1,
    opMinus = '-',
    opBitNot = '~',
    opLess = '<',
    opMultiply = '*',
    opDivide = '/',
    opModulo = '%',
    opPlus = '+'
};

/// A node of the tree. Nodes live in their unit's blocks, which destroy only those that own something, by their
/// own type: a node is never destroyed through this base.
class TParseTreeNode {
public:
    /// Whether the unit binds and resolves nodes of a class once the source is parsed.
    static constexpr bool kBinds = false;

    virtual void Generate(TCompileContext&) {}
    /// Finds the identifiers that the node names, once the whole source is parsed.
    virtual void Bind(TCompileContext&) {}
    /// Turns a bare name of a class member into a member access, once the class's superclass is known.
    virtual void ResolveMember(TCompileContext&) {}

    /// The place of a statement or a declaration among those its unit keeps; 0 for any other node.
    uint32_t PlaceIndex() const { return place_; }
    void SetPlaceIndex(uint32_t index) { place_ = index; }

    bool Has(TNodeFlag flag) const { return (flags_ & (1u << flag)) != 0; }
    void SetFlag(TNodeFlag flag) { flags_ |= uint16_t(1u << flag); }
    void ClearFlag(TNodeFlag flag) { flags_ &= uint16_t(~(1u << flag)); }
    void EmitDiscard(TCompileContext& c);

protected:
    ~TParseTreeNode() = default;

private:
    uint16_t flags_ = 0;
    uint32_t place_ = 0;
};

/// Where the scanner stood at a point of the grammar, for the messages of calls and event lists: the file as its
/// directive named it (the empty name in the main source), the line and the characters read on it.
class TSourcePosNode : public TParseTreeNode {
public:
    TSourcePosNode(TStrId file, int line, int column) : File(file), Line(line), Column(column) {}
    /// Where an error found here lies.
    TCompilePlace Place(const TStringTable& strings) const { return {strings.Text(File), Line}; }
    TStrId File;
    int Line;
    int Column;
};

class TPairNode : public TParseTreeNode {
public:
    TPairNode(TParseTreeNode* first, TParseTreeNode* second) : First(first), Second(second) {}
    TParseTreeNode* First;
    TParseTreeNode* Second;
};

/// A dotted name.
class TCompoundName : public TParseTreeNode {
public:
    explicit TCompoundName(TStrId part) { Parts.push_back(part); }
    static TCompoundName* CreateFromText(TCompileContext& c, TStrId id);
    void Add(TStrId part) {
        Parts.push_back(part);
        full_ = -1;
    }
    TStrId FullName(TCompileContext& c);
    TStrId LastPart() const { return Parts.back(); }
    int Count() const { return int(Parts.size()); }
    TStrId Part(int i) const { return Parts.at(i); }

    TStrIdArray Parts;

private:
    TStrId full_ = -1;
};

class TNumberNode : public TParseTreeNode {
public:
    explicit TNumberNode(double value) : Value(value) {}
    void Generate(TCompileContext& c) override;
    double Value;
};

/// A string, or one of the special values.
class TStrNode : public TParseTreeNode {
public:
    static constexpr TStrId kUndefined = -1, kNull = -2, kFalse = -3, kTrue = -4;
    explicit TStrNode(TStrId id) : Id(id) {}
    void Generate(TCompileContext& c) override;
    TStrId Id;
};

class TClassInfo;

/// A path of the player's first scripting version: a variable or a property of a clip.
struct TFl4VarPath {
    TStrId Whole = -1;
    TStrId Target = 0;
    int Property = -1;
};

class TLvalueNode : public TParseTreeNode {
public:
    static constexpr bool kBinds = true;
    TLvalueNode(TParseTreeNode* object, TParseTreeNode* name, TIdentTable* scope)
        : Object(object), Name(name), Scope(scope) {}
    void Generate(TCompileContext& c) override;
    void Bind(TCompileContext& c) override;
    void EmitGet(TCompileContext& c);
    void EmitSet(TCompileContext& c);
    void ResolveMember(TCompileContext& c) override;
    /// The chain of plain names that it is, or null.
    TCompoundName* DottedName(TCompileContext& c);
    /// A plain name without object: its id, else -1.
    TStrId PlainName() const;
    bool IsPath() const { return Path != nullptr; }
    bool InRegister() const { return Ident != nullptr && Ident->Register > 0; }
    /// Whether generating its object and name twice could change anything.
    bool HasSideEffects() const;
    /// Rewritten, in the first version's mode, as a path.
    void MakeFlash4Path(TCompileContext& c);

    /// In the unit's blocks, like the node.
    TFl4VarPath* Path = nullptr;
    TParseTreeNode* Object;
    TParseTreeNode* Name;
    TIdentInfo* Ident = nullptr;
    TIdentTable* Scope;
    bool Resolved = false;
    bool Computed = false;  ///< a name in brackets, or "eval"
};

class TAssignNode : public TParseTreeNode {
public:
    static constexpr bool kBinds = true;
    TAssignNode(TLvalueNode* target, int op, TParseTreeNode* value, TIdentTable* scope)
        : Target(target), Value(value), Operator(op), Scope(scope) {}
    void Generate(TCompileContext& c) override;
    void Bind(TCompileContext& c) override;
    TLvalueNode* Target;
    TParseTreeNode* Value;
    int Operator;
    TIdentTable* Scope;

private:
    void GeneratePrefix(TCompileContext& c, int copies);
    void GenerateFlash4(TCompileContext& c);
    bool temps_ = false;
};

class TBinOpNode : public TParseTreeNode {
public:
    TBinOpNode(int op, TParseTreeNode* left, TParseTreeNode* right) : Operator(op), Left(left), Right(right) {}
    void Generate(TCompileContext& c) override;
    int Operator;
    TParseTreeNode* Left;
    TParseTreeNode* Right;
};

class TUnOpNode : public TParseTreeNode {
public:
    TUnOpNode(int op, TParseTreeNode* operand) : Operator(op), Operand(operand) {}
    void Generate(TCompileContext& c) override;
    int Operator;
    TParseTreeNode* Operand;
};

class TExprListNode : public TParseTreeNode {
public:
    void Generate(TCompileContext& c) override;
    void Add(TParseTreeNode* item) {
        if (item != nullptr) Items.push_back(item);
    }
    std::vector<TParseTreeNode*> Items;
};

class TFuncCallNode : public TParseTreeNode {
public:
    static constexpr bool kBinds = true;
    TFuncCallNode(TParseTreeNode* object, TStrId name, TExprListNode* args, TIdentTable* scope,
                  const TSourcePosNode* pos)
        : Object(object), Name(name), Args(args), Scope(scope), Pos(pos) {}
    void Generate(TCompileContext& c) override;
    void Bind(TCompileContext& c) override;
    void ResolveMember(TCompileContext& c) override;
    /// Whether a call of this name without object compiles to actions of its own.
    static bool IsBuiltin(const std::string& name);
    bool GenerateBuiltin(TCompileContext& c);
    bool GenerateCast(TCompileContext& c);

    TParseTreeNode* Object;
    TStrId Name;
    TExprListNode* Args;
    TClassInfo* Class = nullptr;
    TIdentInfo* Ident = nullptr;
    TIdentTable* Scope;
    bool Resolved = false;
    const TSourcePosNode* Pos;
};

class TVarDeclNode : public TParseTreeNode {
public:
    TVarDeclNode(TIdentInfo* ident, TParseTreeNode* value) : Value(value), Ident(ident) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Value;
    TIdentInfo* Ident;
};

class TVarDeclListNode : public TParseTreeNode {
public:
    void Generate(TCompileContext& c) override;
    void ApplyModifiers(uint8_t bits);
    std::vector<TVarDeclNode*> Items;
    bool Static = false;
};

/// A parameter, declared in the function's scope.
class TArgDeclNode : public TParseTreeNode {
public:
    explicit TArgDeclNode(TIdentInfo* ident) : Ident(ident) {}
    TIdentInfo* Ident;
};

class TArgDeclListNode : public TParseTreeNode {
public:
    int Count() const { return int(Params.size()); }
    TStrId NameId(int i) const { return Params[size_t(i)]->Ident->Name; }
    /// 0 when the parameter has no register.
    int Register(int i) const { return std::max(0, Params[size_t(i)]->Ident->Register); }
    std::vector<TArgDeclNode*> Params;
};

class TStmtListNode;

class TFuncDefNode : public TParseTreeNode {
public:
    TFuncDefNode(TStrId name, TStrId type, TArgDeclListNode* params, TStmtListNode* body, TIdentTable* scope)
        : Name(name), ReturnType(type), Params(params), Body(body), Scope(scope) {}
    void Generate(TCompileContext& c) override;
    void ApplyModifiers(uint8_t bits);
    TStrId MemberName(TCompileContext& c) const;
    void GenerateConstructor(TCompileContext& c, const std::vector<TVarDeclListNode*>& members, bool has_super);

    TStrId Name;
    TStrId ReturnType;
    TArgDeclListNode* Params;
    TStmtListNode* Body;
    TIdentTable* Scope;
    TIdentInfo* Ident = nullptr;

private:
    swf::BranchAction& EmitDefinition(TCompileContext& c, TStrId name);
};

class TEventListNode : public TParseTreeNode {
public:
    enum Kind { kButton, kClip, kKey };
    /// Sorts the events into their sets; fails on an unknown name.
    void Evaluate(TCompileContext& c);
    std::vector<TPairNode*> Events;
    Kind EventKind = kButton;
    uint16_t ButtonEvents = 0;
    uint32_t ClipEvents = 0;
    std::string KeyText;
    const TSourcePosNode* Pos = nullptr;
};

class TProgramNode : public TParseTreeNode {
public:
    explicit TProgramNode(TIdentTable* scope) : Scope(scope) {}
    void Generate(TCompileContext& c) override;
    void Add(TParseTreeNode* item) {
        if (item != nullptr) Items.push_back(item);
    }
    void AttachEvents(TCompileContext& c, TEventListNode* events);
    std::vector<TParseTreeNode*> Items;
    TIdentTable* Scope;
    TEventListNode* Events = nullptr;

private:
    /// The new list of actions that the handler fills.
    swf::TSWFActionList& AttachHandler(TCompileContext& c);
};

// Statements.

class TStmtListNode : public TParseTreeNode {
public:
    void Generate(TCompileContext& c) override;
    void Add(TParseTreeNode* item) {
        if (item != nullptr) Items.push_back(item);
    }
    std::vector<TParseTreeNode*> Items;
};

class TNullStmtNode : public TParseTreeNode {};

class TListingStmtNode : public TParseTreeNode {
public:
    TListingStmtNode(int line, std::string text) : Line(line), Text(std::move(text)) {}
    void Generate(TCompileContext& c) override;
    int Line;
    std::string Text;
};

/// Also the conditional expression.
class TIfStmtNode : public TParseTreeNode {
public:
    TIfStmtNode(TParseTreeNode* condition, TParseTreeNode* then_part, TParseTreeNode* else_part)
        : Condition(condition), Then(then_part), Else(else_part) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Condition;
    TParseTreeNode* Then;
    TParseTreeNode* Else;
};

/// What "break" and "continue" find on the break stack.
class TBreakable : public TParseTreeNode {
public:
    virtual bool IsLoop() const = 0;
    /// The blocks of "try" and "with" are on the same stack: a jump out of them has to leave them as the player
    /// expects.
    virtual bool IsBlock() const { return false; }
    std::vector<std::shared_ptr<swf::TSWFOffsetMarker>> BreakMarkers;
    std::shared_ptr<swf::TSWFOffsetMarker> Top;
};

class TSwitchCaseNode : public TParseTreeNode {
public:
    TSwitchCaseNode(TParseTreeNode* value, TParseTreeNode* statements) : Value(value), Statements(statements) {}
    TParseTreeNode* Value;
    TParseTreeNode* Statements;
    std::shared_ptr<swf::TSWFOffsetMarker> Marker;
};

class TSwitchCaseListNode : public TParseTreeNode {
public:
    std::vector<TSwitchCaseNode*> Cases;
};

class TSwitchStmtNode : public TBreakable {
public:
    /// The cases are none for a switch without any.
    TSwitchStmtNode(TParseTreeNode* value, TSwitchCaseListNode* cases) : Value(value), Cases(cases) {}
    void Generate(TCompileContext& c) override;
    bool IsLoop() const override { return false; }
    TParseTreeNode* Value;
    TSwitchCaseListNode* Cases;
};

class TWaitForFrameNode : public TParseTreeNode {
public:
    TWaitForFrameNode(TParseTreeNode* statement, int frame) : Statement(statement), Frame(frame) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Statement;
    int Frame;
};

class TLoopStmtNode : public TBreakable {
public:
    TLoopStmtNode(TParseTreeNode* condition, TParseTreeNode* body) : Condition(condition), Body(body) {}
    void Generate(TCompileContext& c) override;
    bool IsLoop() const override { return true; }
    TParseTreeNode* Condition;
    TParseTreeNode* Body;
};

class TForStmtNode : public TLoopStmtNode {
public:
    TForStmtNode(TParseTreeNode* init, TParseTreeNode* step, TParseTreeNode* condition)
        : TLoopStmtNode(condition, nullptr), Init(init), Step(step) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Init;
    TParseTreeNode* Step;
};

class TForInStmtNode : public TLoopStmtNode {
public:
    TForInStmtNode(TStrId name, TIdentInfo* ident, TParseTreeNode* object, TIdentTable* scope)
        : TLoopStmtNode(nullptr, nullptr), Name(name), Ident(ident), Object(object), Scope(scope) {}
    void Generate(TCompileContext& c) override;
    TStrId Name;
    TIdentInfo* Ident;
    TParseTreeNode* Object;
    TIdentTable* Scope;
};

class TBreakStmtNode : public TParseTreeNode {
public:
    void Generate(TCompileContext& c) override;
};

class TContinueStmtNode : public TParseTreeNode {
public:
    void Generate(TCompileContext& c) override;
};

class TReturnStmtNode : public TParseTreeNode {
public:
    explicit TReturnStmtNode(TParseTreeNode* value) : Value(value) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Value;
};

class TSetTargetNode : public TParseTreeNode {
public:
    TSetTargetNode(TParseTreeNode* target, TParseTreeNode* statement) : Target(target), Statement(statement) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Target;
    TParseTreeNode* Statement;
};

/// A statement whose blocks the player runs apart, ending a block at a jump out of it.
class TBlockStmtNode : public TBreakable {
public:
    bool IsLoop() const override { return false; }
    bool IsBlock() const override { return true; }
    /// Leaves the current block for a "break" or "continue" that goes on once the statement has ended.
    void Exit(TCompileContext& c, TParseTreeNode* statement);

protected:
    void BeginBlocks(TCompileContext& c);
    void EndBlock(TCompileContext& c);
    void FinishBlocks(TCompileContext& c);

private:
    std::vector<TParseTreeNode*> exits_;
    std::vector<std::shared_ptr<swf::TSWFOffsetMarker>> exit_jumps_, block_ends_;
};

class TWithStmtNode : public TBlockStmtNode {
public:
    TWithStmtNode(TParseTreeNode* object, TParseTreeNode* statement) : Object(object), Statement(statement) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Object;
    TParseTreeNode* Statement;
};

class TCatchNode : public TParseTreeNode {
public:
    static constexpr bool kBinds = true;
    TCatchNode(TStrId name, TParseTreeNode* body, TIdentTable* scope) : Name(name), Body(body), Scope(scope) {}
    void Bind(TCompileContext& c) override;
    TStrId Name;
    TParseTreeNode* Body;
    TIdentTable* Scope;
};

class TTryStmtNode : public TBlockStmtNode {
public:
    TTryStmtNode(TParseTreeNode* body, TCatchNode* catch_clause, TParseTreeNode* finally_part)
        : Body(body), Catch(catch_clause), Finally(finally_part) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Body;
    TCatchNode* Catch;
    TParseTreeNode* Finally;
    bool HasFinally = false;
};

class TThrowStmtNode : public TParseTreeNode {
public:
    explicit TThrowStmtNode(TParseTreeNode* value) : Value(value) {}
    void Generate(TCompileContext& c) override;
    TParseTreeNode* Value;
};

// Classes, interfaces and imports.

class TClassDefNode : public TParseTreeNode {
public:
    TClassDefNode(TCompoundName* name, TCompoundName* super, TIdentTable* scope)
        : Name(name), Super(super), Scope(scope) {}
    virtual TStrIdArray DependencyList(TCompileContext& c);
    void LinkSuperScope(TCompileContext& c);
    /// Refuses a class whose chain of superclasses, once linked, is longer than lookups along it may be.
    void CheckSuperclasses(TCompileContext& c) const;

    TCompoundName* Name;
    TCompoundName* Super;
    TIdentTable* Scope;

protected:
    void GeneratePackagePath(TCompileContext& c);
    /// The package walk and the test for an existing definition; leaves the package and the name pushed, and
    /// answers the label that skips the definition.
    std::shared_ptr<swf::TSWFOffsetMarker> GenerateDefinitionStart(TCompileContext& c);
    /// Pushes _global and walks down a dotted name.
    static void PushGlobalPath(TCompileContext& c, TCompoundName& name);
};

class TClassBodyNode : public TParseTreeNode {
public:
    void AddMember(TParseTreeNode* member);
    std::vector<TVarDeclListNode*> Variables;
    std::vector<TFuncDefNode*> Methods;
};

/// The interfaces that a class implements.
class TClassImplListNode : public TParseTreeNode {
public:
    std::vector<TCompoundName*> Names;
};

class TClassImplNode : public TClassDefNode {
public:
    /// The interfaces are none for a class that implements none.
    TClassImplNode(TCompileContext& c, TCompoundName* name, TCompoundName* super, TIdentTable* scope,
                   TClassBodyNode* body, TClassImplListNode* interfaces);
    void Generate(TCompileContext& c) override;
    TStrIdArray DependencyList(TCompileContext& c) override;

    TClassBodyNode* Body;
    TClassImplListNode* Interfaces;
    TFuncDefNode* Constructor = nullptr;
};

class TClassIntfNode : public TClassDefNode {
public:
    using TClassDefNode::TClassDefNode;
    void Generate(TCompileContext& c) override;
};

class TImportNode : public TParseTreeNode {
public:
    explicit TImportNode(TCompoundName* name) : Name(name) {}
    TCompoundName* Name;
};

}  // namespace reelpost::movie

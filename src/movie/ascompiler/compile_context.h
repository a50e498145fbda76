#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "movie/ascompiler/compile_error.h"
#include "movie/ascompiler/ident_table.h"
#include "movie/ascompiler/parse_tree.h"
#include "movie/ascompiler/scanner.h"
#include "movie/base_compile_context.h"
#include "swf/actions/push_action.h"

namespace reelpost::movie {

class TFlashObject;

/// The actions that take no argument.
// clang-format off
#define REELPOST_SIMPLE_ACTIONS(X)                                                                              \
    X(Add) X(Add2) X(And) X(AsciiToChar) X(BitAnd) X(BitLShift) X(BitOr) X(BitRShift) X(BitURShift) X(BitXor)   \
    X(Call) X(CallFunction) X(CallMethod) X(CastOp) X(CharToAscii) X(CloneSprite) X(Decrement) X(DefineLocal)   \
    X(DefineLocal2) X(Delete) X(Delete2) X(Divide) X(EndDrag) X(Enumerate2) X(Equals) X(Equals2) X(Extends)     \
    X(GetMember) X(GetProperty) X(GetTime) X(GetVariable) X(ImplementsOp) X(Increment) X(InitArray)             \
    X(InitObject) X(InstanceOf) X(Less) X(Less2) X(MBAsciiToChar) X(MBCharToAscii) X(MBStringLength) X(Modulo)  \
    X(Multiply) X(NextFrame) X(NewMethod) X(NewObject) X(Not) X(Or) X(Play) X(Pop) X(PreviousFrame)             \
    X(PushDuplicate) X(RandomNumber) X(RemoveSprite) X(Return) X(SetMember) X(SetProperty) X(SetTarget2)        \
    X(SetVariable) X(StackSwap) X(StartDrag) X(Stop) X(StopSounds) X(StrictEquals) X(StringAdd) X(StringEquals) \
    X(StringExtract) X(StringLength) X(StringLess) X(Subtract) X(Throw) X(ToInteger) X(ToNumber) X(ToString)    \
    X(TypeOf)
// clang-format on

/// What the compiler asks the current script for: an action, a push of one value, or nothing at all.
enum TActionKind : uint8_t {
#define REELPOST_ACTION_KIND(name) ak##name,
    REELPOST_SIMPLE_ACTIONS(REELPOST_ACTION_KIND)
#undef REELPOST_ACTION_KIND
        akFSCommand2,
    akTrace,
    // With an argument.
    akGotoFrame,
    akGotoFrame2,
    akGetURL2,
    akFSCommand,
    akIf,
    akJump,
    akWith,
    akTry,
    akPushBoolean,
    akPushString,
    akPushDouble,
    akPushInteger,
    akPushNull,
    akPushUndefined,
    akPushLiteral,
    akPushRegister,
    akStoreRegister,
    akDefineFunction,
    akDefineFunction2,
    akConstantPool,
    // Emit nothing: the end of a function definition, and a listing line.
    akFunctionEnd,
    akListing,
};

/// The argument of an action: a number (integer, string id, register, frame, label number, play flag or send
/// method), a double, the two flags of GetURL2, or the two texts of a literal push or an FSCommand.
struct TActionArgument {
    int64_t Number = 0;
    double Value = 0;
    bool LoadTarget = false;
    bool LoadVariables = false;
    std::string Text;
    std::string Target;
};

/// The strings that one compiled source pushes by number, in order of first use.
class TConstantPool {
public:
    /// The number of the string, which is added when new; none when the pool's action has no room left for a
    /// string of `length` bytes.
    std::optional<uint16_t> IndexOf(TStrId id, size_t length);
    const TStrIdArray& Ids() const { return ids_; }

private:
    TStrIdArray ids_;
    std::unordered_map<TStrId, uint16_t> index_;
    /// What the pool's action holds: the count, then each string with its terminating zero.
    int64_t bytes_ = 2;
};

/// One compiled source: the main script or a class file, with every node and scope made for it. Nodes live in
/// blocks of their own, freed together with the unit; only the nodes that own something are destroyed one by one.
class TCompileUnit {
public:
    explicit TCompileUnit(TFlashObject* owner) : Owner(owner) {}
    TCompileUnit(const TCompileUnit&) = delete;
    TCompileUnit& operator=(const TCompileUnit&) = delete;
    ~TCompileUnit();

    /// Room for a node or record, freed with the unit.
    void* Allocate(size_t size, size_t alignment);
    /// Keeps a node made in the unit's room: destroyed with the unit when it owns something, bound when it names
    /// identifiers.
    template <typename Node>
    Node* Register(Node* node) {
        if constexpr (!std::is_trivially_destructible_v<Node>)
            // The node is of exactly this type.
            owners_.push_back({node, [](TParseTreeNode* made) { static_cast<Node*>(made)->Node::~Node(); }});
        if constexpr (Node::kBinds) binding_.push_back(node);
        return node;
    }
    TIdentTable* Register(std::unique_ptr<TIdentTable> scope) { return scopes_.emplace_back(std::move(scope)).get(); }
    /// A record that lives in the unit's room, as nodes do, and needs no destruction.
    template <typename Value>
    Value* MakeValue() {
        static_assert(std::is_trivially_destructible_v<Value>);
        return new (Allocate(sizeof(Value), alignof(Value))) Value();
    }
    /// The nodes that name identifiers, in the order made: the parser makes inner nodes before outer ones.
    const std::deque<TParseTreeNode*>& BindingNodes() const { return binding_; }

    TProgramNode* Root = nullptr;
    TFlashObject* Owner;
    TConstantPool Pool;
    /// The types that declarations give, each a class that must be known.
    struct TypeUse {
        TStrId Type;
        TIdentTable* Scope;
        TSourcePos At;
    };
    std::vector<TypeUse> Types;
    /// The classes that the source defines itself, which no class path holds.
    std::vector<TStrId> Defined;

    /// Keeps where a statement or a declaration begins, for the errors that its code finds.
    void Place(TParseTreeNode& node, const TSourcePos& at) {
        if (node.PlaceIndex() != 0) return;
        // Statements come file by file, so the file is most often the one before.
        if (files_.empty() || files_.back() != at.File) files_.push_back(at.File);
        places_.push_back({uint32_t(files_.size() - 1), at.Line});
        node.SetPlaceIndex(uint32_t(places_.size()));
    }
    /// Where the node begins, when it is a statement or a declaration; else no line.
    TSourcePos PlaceOf(const TParseTreeNode& node) const {
        if (node.PlaceIndex() == 0) return {nullptr, 0};
        const StatementPlace& place = places_[node.PlaceIndex() - 1];
        return {files_[place.File], place.Line};
    }

private:
    struct Owning {
        TParseTreeNode* Node;
        void (*Destroy)(TParseTreeNode*);
    };

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    size_t used_ = 0, capacity_ = 0;
    // In chunks, which grow without copying or spare room.
    std::deque<Owning> owners_;
    std::deque<TParseTreeNode*> binding_;
    std::vector<std::unique_ptr<TIdentTable>> scopes_;
    struct StatementPlace {
        uint32_t File;
        int Line;
    };
    std::vector<StatementPlace> places_;
    std::vector<std::shared_ptr<const std::string>> files_;
};

/// Where a source stands for its reader: the file, and the line and the column (both from 1) of its first character
/// there.
struct TSourceOrigin {
    std::filesystem::path File;
    int Line = 1;
    int Column = 1;
    /// Where a source put together from pieces of the file goes on elsewhere in it.
    std::vector<TSourceBreak> Breaks;
};

/// The text of a source file as UTF-8: a byte order mark tells UTF-16 and UTF-32 apart from UTF-8, and is dropped.
std::string DecodeSource(std::string text);

/// Runs a compile call of a builder object: any error becomes text in the movie's error stream and the answer
/// false.
bool ReportCompileErrors(TFlashMovie* movie, const std::function<void()>& compile);

/// Compiles ActionScript 1 and 2 into the actions of a movie's scripts, buttons and placements.
class TCompileContext : public TBaseCompileContext {
public:
    struct Options {
        bool RegisterLocals = true;
        bool DefineFunction2 = true;
        bool Flash4 = false;
    };

    explicit TCompileContext(TFlashMovie& owner);
    ~TCompileContext() override;

    void AddClassPath(const std::filesystem::path& folder) override;
    void AddIncludePath(const std::filesystem::path& folder) override;
    void CompileFrameActions(TStream& source, TFlashActionScript& script) override;
    void CompileButtonActions(TStream& source, TFlashButton& button) override;
    void CompileClipActions(TStream& source, TFlashPlaceObject& placement) override;

    /// Where the source of the next compilation lies: its errors name that file and count lines from there. The
    /// compilation takes it, and the one after has none unless it is given again.
    void SetNextOrigin(TSourceOrigin origin) { origin_ = std::move(origin); }
    /// While a movie's description is read, each of its scripts knows the classes that the others define, also
    /// those of later frames: a type that no class path holds is looked for among them once all are compiled.
    void KnowClassesOfLaterScripts() { later_classes_ = true; }
    /// Ends what KnowClassesOfLaterScripts began: of each script, the first type that is still unknown is reported
    /// in the movie's error stream, as the script would have reported it, unless the scripts are given up.
    void CheckTypesOfMovieScripts(bool report = true);
    Options& GetOptions() { return options_; }
    bool Flash4() const { return options_.Flash4; }
    TStringTable& Strings() { return strings_; }
    const std::string& Text(TStrId id) const { return strings_.Text(id); }
    TStrId Intern(const std::string& text) { return strings_.Intern(text); }
    TClassTable& Classes() { return *classes_; }
    TCompileUnit& Unit() { return *unit_; }
    /// Makes the root of the current unit's tree.
    void SetTree(TProgramNode* root) { unit_->Root = root; }
    /// A node of the current unit, freed with it.
    template <typename Node, typename... Args>
    Node* MakeNode(Args&&... args) {
        return RegisterNode(new (unit_->Allocate(sizeof(Node), alignof(Node))) Node(std::forward<Args>(args)...));
    }
    template <typename Node>
    Node* RegisterNode(Node* node) {
        return unit_->Register(node);
    }
    TIdentTable* RegisterNode(std::unique_ptr<TIdentTable> scope) { return unit_->Register(std::move(scope)); }
    /// The next number for a branch label.
    int NewLabel() { return label_counter_++; }
    int SwfVersion() const;

    // Scopes and the break stack.
    TIdentTable* PushScope(TScopeKind kind);
    void PopScope();
    TIdentTable* CurrentScope() const { return scopes_.empty() ? nullptr : scopes_.back(); }
    // The break stack: the loops, switches and blocks around the statement being generated, innermost last.
    void PushLoop(TLoopStmtNode* node) { breakables_.push_back(node); }
    void PopLoop() { breakables_.pop_back(); }
    void PushSwitch(TSwitchStmtNode* node) { breakables_.push_back(node); }
    void PopSwitch() { breakables_.pop_back(); }
    void PushBlock(TBlockStmtNode* node) { breakables_.push_back(node); }
    void PopBlock() { breakables_.pop_back(); }
    /// The innermost entry when it is a loop, else none.
    TLoopStmtNode* CurrentLoop() const;
    /// The innermost entry when it is a switch, else none.
    TSwitchStmtNode* CurrentSwitch() const;
    /// Gives a function body a break stack of its own.
    std::vector<TBreakable*> SwapBreakables(std::vector<TBreakable*> next) {
        std::swap(next, breakables_);
        return next;
    }
    const std::vector<TBreakable*>& Breakables() const { return breakables_; }
    TFlashButton* OwnerButton() const;
    TFlashPlaceObject* OwnerPlaceObject() const;

    // Emitting into the current script.
    /// Generates a node, which gives its place, when it has one, to the code it emits: a branch found too long is
    /// reported there, as is an error found without a place.
    void GenerateStatement(TParseTreeNode& node) {
        GenerateAt(node, [&] { node.Generate(*this); });
    }
    template <typename Emit>
    void GenerateAt(const TParseTreeNode& node, const Emit& emit) {
        if (node.PlaceIndex() == 0) return emit();
        TSourcePos saved = std::exchange(at_, unit_->PlaceOf(node));
        try {
            emit();
        } catch (EActionCompileError& error) {
            PlaceAtStatement(error);
            at_ = std::move(saved);
            throw;
        }
        at_ = std::move(saved);
    }
    TFlashActionScript& Script();
    /// Makes a script current; its new actions are generated behind those it has, and their constant pool goes
    /// in front of them.
    void BeginScript(TFlashActionScript& script);
    void EndScript() { script_ = nullptr; }
    /// Appends an action of the kind. Answers the action for the kinds that branch, whose label gets the number
    /// of the argument when it has one, and for the function definitions; else none.
    swf::TSWFAction* EmitAction(TActionKind kind, const TActionArgument& argument = {});
    /// Appends one of the actions that take no argument.
    void EmitSimpleAction(TActionKind kind);
    /// Pushes a register or stores into it; the comment tells what the register holds.
    void EmitRegisterAction(TActionKind kind, int number, std::string_view comment);
    /// A function's definition, with its parameters and, for DefineFunction2, the registers it needs.
    swf::BranchAction& EmitFunctionDefinition(TActionKind kind, TStrId name, const TArgDeclListNode* params,
                                              int register_count);
    void PushStr(TStrId id) { EmitAction(akPushString, {.Number = id}); }
    void PushLiteral(std::string text) { EmitAction(akPushLiteral, {.Text = std::move(text)}); }
    void PushInt(int64_t value) { EmitAction(akPushInteger, {.Number = value}); }
    void PushNumber(double value) { EmitAction(akPushDouble, {.Value = value}); }
    void PushBool(bool value) { EmitAction(akPushBoolean, {.Number = value}); }
    void PushNull() { EmitAction(akPushNull); }
    void PushUndefined() { EmitAction(akPushUndefined); }
    void PushRegister(int number) { EmitAction(akPushRegister, {.Number = number}); }
    void StoreRegister(int number) { EmitAction(akStoreRegister, {.Number = number}); }
    /// A branch of the kind with a new label, and that label.
    std::shared_ptr<swf::TSWFOffsetMarker> Branch(TActionKind kind);
    void Place(const std::shared_ptr<swf::TSWFOffsetMarker>& label);
    /// A label placed here, for branches that come later.
    std::shared_ptr<swf::TSWFOffsetMarker> PlaceNew();
    void JumpTo(const std::shared_ptr<swf::TSWFOffsetMarker>& label);
    void IfTo(const std::shared_ptr<swf::TSWFOffsetMarker>& label);
    void EmitConstantPool(TConstantPool& pool);
    /// Moves declared functions behind the constant pool and drops a lone value pushed only to be popped.
    /// Works on the actions from `from` on: those of one compilation.
    static void OptimizeActions(swf::TSWFActionList& list, size_t from);

    /// Recursion depth of the parser and the generator, bounded so that deep nesting is an error.
    int Depth = 0;

    /// The first version's mode generates some operands twice; nested, the copies multiply, so their nesting
    /// is bounded.
    class Repeating {
    public:
        explicit Repeating(TCompileContext& c);
        ~Repeating() { --c_.repeating_; }

    private:
        TCompileContext& c_;
    };

private:
    struct SavedState;
    using Generator = std::function<void()>;
    void Compile(TStream& source, TFlashObject& owner, const Generator& generate, const Generator& tidy);
    void ParseSource(std::string source, const std::filesystem::path& file = {}, TSourcePos start = {},
                     std::vector<TSourceBreak> breaks = {});
    void BindUnit(TCompileUnit& unit);
    void CheckTypes(const TCompileUnit& unit, const std::filesystem::path& file);
    void ResolveUnit(TCompileUnit& unit);
    void LoadReferencedClasses();
    void ForgetFailedClass(TClassInfo& info, TCompileUnit* main);
    void GenerateClasses();
    void GenerateClass(TClassInfo& first);
    TIncludedFile OpenIncludeFile(const std::string& name, const std::filesystem::path& from);
    TIncludedFile FindIncludeFile(const std::string& name, const std::filesystem::path& from);
    /// Adds the size of an included file to what the compilation has included, and refuses too much.
    void CountBroughtSource(size_t bytes);
    void PushOne(TFlashActionScript& script, swf::PushType type, swf::PushValue value);
    /// Gives an error found without a place the place of the statement being generated.
    void PlaceAtStatement(EActionCompileError& error) const;
    /// Keeps the place of a branch emitted now, for the error that finds it too long.
    void PlaceBranch(const swf::TSWFAction* branch);
    /// Writes the list as a trial, and refuses a branch, a function body or a block too long for its field, at the
    /// place of the statement that emitted it.
    void CheckDistances(swf::TSWFActionList& list) const;

    Options options_;
    TSourceOrigin origin_;
    TStringTable strings_;
    std::unique_ptr<TClassTable> classes_;
    TCompileUnit* unit_ = nullptr;
    int label_counter_ = 1;
    std::vector<TBreakable*> breakables_;
    std::vector<TIdentTable*> scopes_;
    TFlashActionScript* script_ = nullptr;
    /// Where the current script's constant pool goes: in front of what this compilation added. Its place is held
    /// by an empty pool from the start, so that nothing moves at the end.
    size_t pool_at_ = 0;
    bool pool_placed_ = false;
    int repeating_ = 0;
    size_t brought_source_ = 0;
    /// The include files read by this compilation, by the folder of the file that includes and the name given.
    std::unordered_map<std::string, TIncludedFile> included_;
    /// The classes that the movie's scripts have defined, by their names in upper case: later scripts know them.
    std::unordered_set<std::string> script_classes_;
    /// A type that was not known when its script was compiled, by its name in upper case, and the error that
    /// reports it.
    struct UnknownType {
        std::string Name;
        std::string Message;
    };
    bool later_classes_ = false;
    /// Those of the compilation under way, and those of each script compiled, in order.
    std::vector<UnknownType> unknown_types_;
    std::vector<std::vector<UnknownType>> scripts_unknown_types_;
    /// The Push that ends the script as last measured, so that its length is not measured again for every value.
    struct MeasuredPush {
        const swf::TSWFAction* Push = nullptr;
        int Values = 0;
        int64_t Bytes = 0;
    };
    MeasuredPush last_push_;
    std::unordered_set<TClassInfo*> generating_;
    /// The place of the statement being generated, and of each branch that this compilation emitted.
    TSourcePos at_{nullptr, 0};
    std::unordered_map<const swf::TSWFAction*, TSourcePos> branch_places_;
    std::vector<std::filesystem::path> include_paths_;
};

}  // namespace reelpost::movie

#include "movie/ascompiler/compile_context.h"

#include <algorithm>
#include <cmath>

#include "movie/action_script.h"
#include "movie/ascompiler/parser.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "movie/sprite.h"
#include "platform/base/file_stream.h"
#include "platform/base/number_text.h"
#include "platform/base/stream.h"
#include "platform/base/text.h"
#include "swf/io/bits_engine.h"

namespace reelpost::movie {

using namespace swf;

namespace {

// Counts and lengths that the action format stores in 16 bits.
constexpr int64_t kActionFieldLimit = 0xFFFF;
constexpr size_t kFirstNodeBlockSize = 1024, kNodeBlockSize = 64 * 1024;
// Each level may double the code.
constexpr int kRepeatingLimit = 8;
constexpr const char* kTooLong = "A branch, a function body or a block of code is too long for its 16-bit field.";
// An include file may be included again and again, and so may the files it includes, from the source and from each
// class: what includes bring into one compilation is bounded, far above what real scripts include. A class file is
// read once, and counts as its own source. The densest source (such as "x=[[a],[a],...]") becomes some 160 times its
// size in nodes, so the bound also holds the parse tree to tens of megabytes.
constexpr size_t kBroughtSourceLimit = 256 * 1024;

std::string ReadAll(TStream& stream) {
    stream.SetPosition(0);
    std::string text(size_t(stream.Size()), '\0');
    stream.ReadBuffer(text.data(), text.size());
    return text;
}

bool BeginsWith(const std::string& text, std::initializer_list<uint8_t> mark) {
    return text.size() >= mark.size() &&
           std::equal(mark.begin(), mark.end(), text.begin(), [](uint8_t a, char b) { return a == uint8_t(b); });
}

/// A file's name as messages give it.
std::string Shown(const std::filesystem::path& file) { return file.lexically_normal().string(); }

bool IsFunction(const TSWFAction& action) {
    return action.Code == TSWFActionDefineFunction::kCode || action.Code == TSWFActionDefineFunction2::kCode;
}

/// Counts what is written to it and keeps nothing: a trial writing needs only the positions.
class TDiscardingStream : public TStream {
public:
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t count) override {
        position_ += int64_t(count);
        size_ = std::max(size_, position_);
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        return position_ = SeekTarget(offset, origin, position_, size_);
    }
    int64_t Size() override { return size_; }

private:
    int64_t position_ = 0, size_ = 0;
};

}  // namespace

std::string DecodeSource(std::string text) {
    const bool utf32_le = BeginsWith(text, {0xFF, 0xFE, 0x00, 0x00}), utf32_be = BeginsWith(text, {0, 0, 0xFE, 0xFF});
    if (utf32_le || utf32_be) {
        if (text.size() % 4 != 0) throw EActionCompileError("The source ends inside a character of its UTF-32.");
        std::string decoded;
        for (size_t i = 4; i < text.size(); i += 4) {
            uint32_t code = 0;
            for (size_t k = 0; k < 4; ++k) code |= uint32_t(uint8_t(text[i + k])) << (utf32_le ? 8 * k : 24 - 8 * k);
            // What no character is becomes the replacement character, as for UTF-16.
            AppendUtf8(decoded, code > 0x10FFFF || (code >= 0xD800 && code < 0xE000) ? char32_t(0xFFFD) : code);
        }
        return decoded;
    }
    const bool utf16_le = BeginsWith(text, {0xFF, 0xFE}), utf16_be = BeginsWith(text, {0xFE, 0xFF});
    if (utf16_le || utf16_be) {
        if (text.size() % 2 != 0) throw EActionCompileError("The source ends inside a character of its UTF-16.");
        std::u16string units;
        units.reserve(text.size() / 2 - 1);
        for (size_t i = 2; i < text.size(); i += 2) {
            const auto first = uint8_t(text[i]), second = uint8_t(text[i + 1]);
            units += char16_t(utf16_le ? first | second << 8 : first << 8 | second);
        }
        return ToUtf8(units);
    }
    if (BeginsWith(text, {0xEF, 0xBB, 0xBF})) text.erase(0, 3);
    return text;
}

namespace {

/// The places where a source goes on elsewhere, at the offsets of its decoded text. A source that is UTF-8 already
/// loses at most the byte order mark before it; one that decoding changed otherwise keeps none.
std::vector<TSourceBreak> BreaksInDecoded(std::vector<TSourceBreak> breaks, std::string_view raw,
                                          std::string_view decoded) {
    if (breaks.empty() || decoded.size() > raw.size()) return {};
    const size_t dropped = raw.size() - decoded.size();
    if (raw.substr(dropped) != decoded) return {};
    for (TSourceBreak& at : breaks) at.Offset = at.Offset > dropped ? at.Offset - dropped : 0;
    return breaks;
}

}  // namespace

TCompileContext::Repeating::Repeating(TCompileContext& c) : c_(c) {
    if (++c_.repeating_ > kRepeatingLimit)
        throw EActionCompileError("An expression nests too many operators that the first version's mode repeats.");
}

TCompileUnit::~TCompileUnit() {
    for (auto it = owners_.rbegin(); it != owners_.rend(); ++it) it->Destroy(it->Node);
}

void* TCompileUnit::Allocate(size_t size, size_t alignment) {
    used_ = (used_ + alignment - 1) / alignment * alignment;
    if (blocks_.empty() || used_ + size > capacity_) {
        // Blocks grow from a small first one: a class file of a few lines makes a unit of a few nodes.
        capacity_ = std::max(blocks_.empty() ? kFirstNodeBlockSize : std::min(2 * capacity_, kNodeBlockSize), size);
        blocks_.push_back(std::make_unique<std::byte[]>(capacity_));
        used_ = 0;
    }
    void* at = blocks_.back().get() + used_;
    used_ += size;
    return at;
}

std::optional<uint16_t> TConstantPool::IndexOf(TStrId id, size_t length) {
    if (const auto found = index_.find(id); found != index_.end()) return found->second;
    const int64_t bytes = bytes_ + int64_t(length) + 1;
    if (bytes > kActionFieldLimit) return std::nullopt;
    bytes_ = bytes;
    index_.emplace(id, uint16_t(ids_.size()));
    ids_.push_back(id);
    return uint16_t(ids_.size() - 1);
}

TCompileContext::TCompileContext(TFlashMovie& owner)
    : TBaseCompileContext(owner), classes_(std::make_unique<TClassTable>(strings_)) {}

TCompileContext::~TCompileContext() = default;

int TCompileContext::SwfVersion() const { return Owner().Version(); }

void TCompileContext::AddClassPath(const std::filesystem::path& folder) {
    // Includes are found in its folders that hold classes too, after the include paths.
    classes_->AddFolder(folder, SwfVersion());
}

void TCompileContext::AddIncludePath(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw EActionCompileError("Include path \"" + folder.string() + "\" not found.");
    if (std::find(include_paths_.begin(), include_paths_.end(), folder) == include_paths_.end())
        include_paths_.push_back(folder);
}

TIncludedFile TCompileContext::OpenIncludeFile(const std::string& name, const std::filesystem::path& from) {
    // A file included again is not looked for again: the folders stay the same for the whole compilation.
    const std::string key = from.parent_path().string() + '\0' + name;
    if (const auto known = included_.find(key); known != included_.end()) {
        CountBroughtSource(known->second.Text.size());
        return known->second;
    }
    TIncludedFile found = FindIncludeFile(name, from);
    CountBroughtSource(found.Text.size());
    return included_.emplace(key, std::move(found)).first->second;
}

TIncludedFile TCompileContext::FindIncludeFile(const std::string& name, const std::filesystem::path& from) {
    std::string normal = name;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    const std::filesystem::path relative(normal);
    std::error_code error;
    std::vector<std::filesystem::path> candidates;
    if (relative.is_absolute()) {
        candidates.push_back(relative);
    } else {
        // The folder of the file that includes comes first, as it does for compilers.
        if (!from.empty()) candidates.push_back(from.parent_path() / relative);
        for (const auto& folder : include_paths_) candidates.push_back(folder / relative);
    }
    // Then the folders of the class path that hold classes, walked only as far as the file is found.
    for (size_t i = 0, folder = 0;; ++i) {
        if (i == candidates.size()) {
            const std::filesystem::path* next = relative.is_absolute() ? nullptr : classes_->ClassFolder(folder++);
            if (next == nullptr) break;
            candidates.push_back(*next / relative);
        }
        const std::filesystem::path& candidate = candidates[i];
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        const Bytes bytes = ReadFileBytes(candidate);
        try {
            return {DecodeSource(std::string(bytes.begin(), bytes.end())), candidate,
                    std::filesystem::weakly_canonical(candidate, error)};
        } catch (EActionCompileError& failed) {
            failed.Place.File = Shown(candidate);
            throw;
        }
    }
    throw EActionCompileError("Include file \"" + normal + "\" not found.");
}

void TCompileContext::CountBroughtSource(size_t bytes) {
    brought_source_ += bytes;
    if (brought_source_ > kBroughtSourceLimit)
        throw EActionCompileError("Include files bring more than " + std::to_string(kBroughtSourceLimit / 1024) +
                                  " kB of source into one compilation.");
}

// Scopes and owners.

TLoopStmtNode* TCompileContext::CurrentLoop() const {
    if (breakables_.empty() || !breakables_.back()->IsLoop()) return nullptr;
    return static_cast<TLoopStmtNode*>(breakables_.back());
}

TSwitchStmtNode* TCompileContext::CurrentSwitch() const {
    if (breakables_.empty() || breakables_.back()->IsLoop() || breakables_.back()->IsBlock()) return nullptr;
    return static_cast<TSwitchStmtNode*>(breakables_.back());
}

TIdentTable* TCompileContext::PushScope(TScopeKind kind) {
    TBaseIdentTable* parent = scopes_.empty() ? static_cast<TBaseIdentTable*>(classes_.get()) : scopes_.back();
    TIdentTable* scope = RegisterNode(std::make_unique<TIdentTable>(kind, parent));
    scopes_.push_back(scope);
    return scope;
}

void TCompileContext::PopScope() { scopes_.pop_back(); }

TFlashButton* TCompileContext::OwnerButton() const { return dynamic_cast<TFlashButton*>(unit_->Owner); }

// A branch, a function body or a block of more bytes than its 16-bit field holds would wrap around: the writer
// refuses it, and a trial writing finds that out now rather than when the movie is saved. It writes as the list
// does, but reads each action once and then only the branches and labels, which are few.
void TCompileContext::CheckDistances(TSWFActionList& list) const {
    TDiscardingStream scratch;
    TBitsEngine engine(scratch);
    std::vector<BranchAction*> branches;
    std::vector<TSWFOffsetMarker*> labels;
    const BranchAction* writing = nullptr;
    try {
        for (const auto& action : list) {
            action->WriteToStream(engine);
            if (BranchAction* branch = action->AsBranch())
                branches.push_back(branch);
            else if (action->Code == TSWFOffsetMarker::kCode)
                labels.push_back(static_cast<TSWFOffsetMarker*>(action.get()));
        }
        for (BranchAction* branch : branches) {
            writing = branch;
            branch->WriteOffsetFields(engine);
        }
    } catch (const ESWFError&) {
        for (TSWFOffsetMarker* label : labels) label->RecordedPosition.reset();
        TCompilePlace place;
        if (const auto found = branch_places_.find(writing); found != branch_places_.end())
            place = {found->second.File ? *found->second.File : std::string(), found->second.Line};
        throw EActionCompileError(kTooLong, place);
    }
    // A label must not be found at this place by a later writing of another list.
    for (TSWFOffsetMarker* label : labels) label->RecordedPosition.reset();
}

void TCompileContext::PlaceAtStatement(EActionCompileError& error) const {
    if (error.Place.Line != 0 || at_.Line == 0) return;
    error.Place.File = at_.File ? *at_.File : std::string();
    error.Place.Line = at_.Line;
}

void TCompileContext::PlaceBranch(const TSWFAction* branch) {
    if (branch != nullptr && at_.Line != 0) branch_places_[branch] = at_;
}

TFlashPlaceObject* TCompileContext::OwnerPlaceObject() const { return dynamic_cast<TFlashPlaceObject*>(unit_->Owner); }

// Emitting.

TFlashActionScript& TCompileContext::Script() {
    if (script_ == nullptr) throw EActionCompileError("Statements outside an event handler have no script to go to.");
    return *script_;
}

namespace {

/// The bytes of a Push action's body, as the writer gives them.
int64_t PushBodySize(TSWFActionPush& push) {
    TDiscardingStream scratch;
    TBitsEngine engine(scratch);
    push.WriteActionBody(engine);
    return engine.Position();
}

}  // namespace

// A value goes into the Push that ends the list while that Push's length still fits its 16-bit field.
void TCompileContext::PushOne(TFlashActionScript& script, PushType type, swf::PushValue value) {
    // A string takes its type, its bytes and a terminating zero; no other value takes more than a double with
    // its type. A Push counted as longer than it is only starts the next one a little early.
    const auto* text = std::get_if<std::string>(&value);
    const int64_t size = text != nullptr ? int64_t(text->size()) + 2 : 9;
    if (size > kActionFieldLimit) throw EActionCompileError("A string is too long for its 16-bit field.");
    TSWFActionList& list = script.Actions();
    if (!list.empty() && list.back()->Code == TSWFActionPush::kCode) {
        auto& last = static_cast<TSWFActionPush&>(*list.back());
        if (last_push_.Push != &last || last_push_.Values != last.ValueCount())
            last_push_ = {&last, last.ValueCount(), PushBodySize(last)};
        if (last_push_.Bytes + size > kActionFieldLimit) list.Add<TSWFActionPush>();
    }
    const PushValue pushed[] = {std::move(value)};
    TSWFActionPush& push = script.Push(pushed, {&type, 1});
    // The value either started a Push or went into the one measured above.
    last_push_ = {&push, push.ValueCount(), push.ValueCount() == 1 ? size : last_push_.Bytes + size};
}

TSWFAction* TCompileContext::EmitAction(TActionKind kind, const TActionArgument& argument) {
    if (kind == akFunctionEnd || kind == akListing) return nullptr;
    TFlashActionScript& script = Script();
    const auto labelled = [&](BranchAction& branch) -> TSWFAction* {
        if (argument.Number > 0) branch.GetLabel()->LabelText = std::to_string(argument.Number);
        PlaceBranch(&branch);
        return &branch;
    };
    switch (kind) {
        case akGotoFrame: script.GotoFrame(uint16_t(argument.Number)); return nullptr;
        case akGotoFrame2: script.GotoFrame2(argument.Number != 0, 0); return nullptr;
        case akGetURL2:
            script.GetUrl2(argument.LoadTarget, argument.LoadVariables, uint8_t(argument.Number));
            return nullptr;
        case akFSCommand: script.FSCommand(argument.Text, argument.Target); return nullptr;
        case akIf: return labelled(script.If());
        case akJump: return labelled(script.Jump());
        case akWith: return labelled(script.With());
        case akTry: {
            TSWFActionTry& action = script.Try();
            PlaceBranch(&action);
            return &action;
        }
        case akPushBoolean:
            if (Flash4())
                return PushOne(script, PushType::kString, std::string(argument.Number != 0 ? "1" : "0")), nullptr;
            return PushOne(script, PushType::kBoolean, argument.Number != 0), nullptr;
        case akPushString: {
            const TStrId id = TStrId(argument.Number);
            if (Flash4()) return PushOne(script, PushType::kString, Text(id)), nullptr;
            // A string that the pool has no room for is pushed as it is.
            const std::string& text = Text(id);
            const std::optional<uint16_t> index = unit_->Pool.IndexOf(id, text.size());
            if (!index) return PushOne(script, PushType::kString, text), nullptr;
            return PushOne(script, *index < 256 ? PushType::kConstant8 : PushType::kConstant16, int64_t{*index}),
                   nullptr;
        }
        case akPushDouble: {
            // Whole numbers go as integers when they fit the integer's 32 bits, else as doubles.
            const double value = argument.Value;
            if (value == std::trunc(value) && value >= INT32_MIN && value <= INT32_MAX &&
                !(value == 0 && std::signbit(value)))
                return EmitAction(akPushInteger, {.Number = int64_t(value)});
            if (Flash4()) return PushOne(script, PushType::kString, FloatToStr(value)), nullptr;
            return PushOne(script, PushType::kDouble, value), nullptr;
        }
        case akPushInteger:
            if (Flash4()) return PushOne(script, PushType::kString, std::to_string(argument.Number)), nullptr;
            return PushOne(script, PushType::kInteger, argument.Number), nullptr;
        case akPushNull: return PushOne(script, PushType::kNull, nullptr), nullptr;
        case akPushUndefined: return PushOne(script, PushType::kUndefined, std::monostate{}), nullptr;
        case akPushLiteral: return PushOne(script, PushType::kString, argument.Text), nullptr;
        case akPushRegister: return PushOne(script, PushType::kRegister, argument.Number), nullptr;
        case akStoreRegister: script.StoreRegister(uint8_t(argument.Number)); return nullptr;
        case akDefineFunction:
        case akDefineFunction2: return &EmitFunctionDefinition(kind, TStrId(argument.Number), nullptr, 0);
        case akConstantPool: throw EActionCompileError("Unknown action command.");
        default: EmitSimpleAction(kind); return nullptr;
    }
}

void TCompileContext::EmitSimpleAction(TActionKind kind) {
    TFlashActionScript& script = Script();
    switch (kind) {
#define REELPOST_EMIT_ACTION(name) \
    case ak##name: return script.name();
        REELPOST_SIMPLE_ACTIONS(REELPOST_EMIT_ACTION)
#undef REELPOST_EMIT_ACTION
        case akFSCommand2: script.Actions().Add<TSWFActionFSCommand2>(); return;
        case akTrace: script.Actions().Add<TSWFActionTrace>(); return;
        default: throw EActionCompileError("Unknown action command.");
    }
}

void TCompileContext::EmitRegisterAction(TActionKind kind, int number, std::string_view) {
    if (kind != akPushRegister && kind != akStoreRegister) throw EActionCompileError("Unknown action command.");
    EmitAction(kind, {.Number = number});
}

BranchAction& TCompileContext::EmitFunctionDefinition(TActionKind kind, TStrId name, const TArgDeclListNode* params,
                                                      int register_count) {
    const int count = params != nullptr ? params->Count() : 0;
    if (kind == akDefineFunction) {
        std::vector<std::string> names;
        names.reserve(size_t(count));
        for (int i = 0; i < count; ++i) names.push_back(Text(params->NameId(i)));
        BranchAction& function = Script().DefineFunction(Text(name), names);
        PlaceBranch(&function);
        return function;
    }
    if (kind != akDefineFunction2) throw EActionCompileError("Unknown action command.");
    TSWFActionDefineFunction2& function = Script().DefineFunction2(Text(name), {}, uint8_t(register_count));
    for (int i = 0; i < count; ++i) function.AddParam(Text(params->NameId(i)), uint8_t(params->Register(i)));
    PlaceBranch(&function);
    return function;
}

std::shared_ptr<TSWFOffsetMarker> TCompileContext::Branch(TActionKind kind) {
    return static_cast<BranchAction&>(*EmitAction(kind, {.Number = NewLabel()})).GetLabel();
}

void TCompileContext::Place(const std::shared_ptr<TSWFOffsetMarker>& label) { Script().SetMarker(label); }

std::shared_ptr<TSWFOffsetMarker> TCompileContext::PlaceNew() {
    auto label = Script().SetMarker();
    label->LabelText = std::to_string(NewLabel());
    return label;
}

void TCompileContext::JumpTo(const std::shared_ptr<TSWFOffsetMarker>& label) {
    static_cast<BranchAction&>(*EmitAction(akJump)).Targets()[0]->Label = label;
}

void TCompileContext::IfTo(const std::shared_ptr<TSWFOffsetMarker>& label) {
    static_cast<BranchAction&>(*EmitAction(akIf)).Targets()[0]->Label = label;
}

void TCompileContext::BeginScript(TFlashActionScript& script) {
    script_ = &script;
    pool_at_ = script.Actions().size();
    pool_placed_ = !Flash4();
    if (pool_placed_) script.ConstantPool({});
}

void TCompileContext::EmitConstantPool(TConstantPool& pool) {
    // The first version's mode pushes its strings as they are, and has no pool.
    if (!std::exchange(pool_placed_, false)) return;
    TSWFActionList& list = Script().Actions();
    if (pool.Ids().empty()) {
        list.erase(list.begin() + pool_at_);
        return;
    }
    std::vector<std::string> texts;
    texts.reserve(pool.Ids().size());
    for (const TStrId id : pool.Ids()) texts.push_back(Text(id));
    static_cast<TSWFActionConstantPool&>(*list[pool_at_]).Constants = std::move(texts);
}

namespace {

// Named functions push nothing, so they can go first; any other definition leaves a value that its neighbours use.
bool IsDeclaredFunction(const TSWFAction& action) {
    if (action.Code == TSWFActionDefineFunction::kCode)
        return !static_cast<const TSWFActionDefineFunction&>(action).FunctionName.empty();
    if (action.Code == TSWFActionDefineFunction2::kCode)
        return !static_cast<const TSWFActionDefineFunction2&>(action).FunctionName.empty();
    return false;
}

/// Receives the tidied actions of one stretch of the list in order, and drops a lone value pushed only to be popped
/// together with its Pop; the neighbours then meet in turn. The actions that a WaitForFrame skips are counted, so
/// they stay as they are. Writes into `out` from `start` on, which may be the list being read, behind the reading.
class PopDropper {
public:
    PopDropper(TSWFActionList& out, size_t start) : out_(out), start_(start), kept_(start) {}

    void Put(std::shared_ptr<TSWFAction>&& action) {
        const uint16_t code = action->Code;
        const bool in_skip = skipped_ > 0 && code != TSWFOffsetMarker::kCode;
        if (in_skip) --skipped_;
        if (code == TSWFActionPop::kCode && !in_skip && kept_ > start_ && !fixed_[kept_ - 1 - start_] &&
            out_[kept_ - 1]->Code == TSWFActionPush::kCode &&
            static_cast<const TSWFActionPush&>(*out_[kept_ - 1]).Values.size() == 1) {
            --kept_;
            return;
        }
        if (code == TSWFActionWaitForFrame::kCode)
            skipped_ = static_cast<const TSWFActionWaitForFrame&>(*action).SkipCount;
        if (kept_ - start_ < fixed_.size())
            fixed_[kept_ - start_] = in_skip;
        else
            fixed_.push_back(in_skip);
        if (kept_ < out_.size())
            out_[kept_] = std::move(action);
        else
            out_.push_back(std::move(action));
        ++kept_;
    }
    void Finish() { out_.resize(kept_); }

private:
    TSWFActionList& out_;
    size_t start_, kept_;
    int skipped_ = 0;
    std::vector<bool> fixed_;
};

// One walk over the list does both tidyings, as the list of a large script is far larger than any cache. Declared
// functions move behind the constant pool in the order met, and the pairs are dropped from the order that results:
// a function's body and the rest meet only at its end label, which no pair spans.
void Tidy(TSWFActionList& list, size_t from) {
    size_t i = from;
    while (i < list.size() && list[i]->Code == TSWFActionConstantPool::kCode) ++i;
    const size_t insert = i;
    TSWFActionList hoisted;
    PopDropper front(hoisted, 0), rest(list, insert);
    while (i < list.size()) {
        if (!IsFunction(*list[i])) {
            rest.Put(std::move(list[i++]));
            continue;
        }
        // A body is searched for its end label once, as the walk then takes it whole.
        const TSWFAction* label = list[i]->AsBranch()->GetLabel().get();
        size_t e = i + 1;
        while (e < list.size() && list[e].get() != label) ++e;
        if (e == list.size()) {
            rest.Put(std::move(list[i++]));
            continue;
        }
        const bool consumed = e + 1 < list.size() && (list[e + 1]->Code == TSWFActionDefineLocal::kCode ||
                                                      list[e + 1]->Code == TSWFActionSetMember::kCode);
        PopDropper& to = IsDeclaredFunction(*list[i]) && !consumed ? front : rest;
        for (; i <= e; ++i) to.Put(std::move(list[i]));
    }
    rest.Finish();
    front.Finish();
    list.insert(list.begin() + insert, std::make_move_iterator(hoisted.begin()),
                std::make_move_iterator(hoisted.end()));
}

}  // namespace

void TCompileContext::OptimizeActions(TSWFActionList& list, size_t from) {
    if (list.size() > from + 1) Tidy(list, from);
}

namespace {

// An error in a class file names that file, unless it lies in a file that the class includes.
void PlaceIn(EActionCompileError& error, const std::filesystem::path& file) {
    if (error.Place.File.empty()) error.Place.File = Shown(file);
}

}  // namespace

// Compiling.

void TCompileContext::ParseSource(std::string source, const std::filesystem::path& file, TSourcePos start,
                                  std::vector<TSourceBreak> breaks) {
    std::string echo;
    TScanner scanner(
        strings_, std::move(source), Flash4(), &echo,
        [this](const std::string& name, const std::filesystem::path& from) { return OpenIncludeFile(name, from); },
        file, start, std::move(breaks));
    auto write_echo = [&] {
        if (!echo.empty()) (void)Owner().GetErrorStream().Write(echo.data(), echo.size());
    };
    try {
        ParseProgram(*this, scanner);
    } catch (...) {
        write_echo();
        throw;
    }
    write_echo();
    BindUnit(*unit_);
    CheckTypes(*unit_, file);
}

void TCompileContext::CheckTypes(const TCompileUnit& unit, const std::filesystem::path& file) {
    for (const TCompileUnit::TypeUse& use : unit.Types) {
        const std::string& name = Text(use.Type);
        // "Void" is the type of what returns nothing, and no class.
        if (SameText(name, "Void") || IsStandardClass(name) || use.Scope->FindClass(use.Type) != nullptr ||
            script_classes_.count(UpperCase(name)) != 0)
            continue;
        EActionCompileError error("Class " + name + " not found.", {use.At.File ? *use.At.File : "", use.At.Line});
        if (!later_classes_) throw error;
        if (!file.empty()) PlaceIn(error, file);
        unknown_types_.push_back({UpperCase(name), LocatedMessage(error)});
    }
}

void TCompileContext::CheckTypesOfMovieScripts(bool report) {
    later_classes_ = false;
    const std::vector<std::vector<UnknownType>> scripts = std::exchange(scripts_unknown_types_, {});
    if (!report) return;
    for (const std::vector<UnknownType>& script : scripts) {
        const auto unknown = std::ranges::find_if(
            script, [&](const UnknownType& type) { return script_classes_.count(type.Name) == 0; });
        if (unknown == script.end()) continue;
        const std::string message = unknown->Message + "\n";
        (void)Owner().GetErrorStream().Write(message.data(), message.size());
    }
}

void TCompileContext::BindUnit(TCompileUnit& unit) {
    // Nodes made while binding are bound as they are made.
    for (size_t i = 0; i < unit.BindingNodes().size(); ++i) unit.BindingNodes()[i]->Bind(*this);
}

void TCompileContext::ResolveUnit(TCompileUnit& unit) {
    for (size_t i = 0; i < unit.BindingNodes().size(); ++i) unit.BindingNodes()[i]->ResolveMember(*this);
}

void TCompileContext::ForgetFailedClass(TClassInfo& info, TCompileUnit* main) {
    // A class that did not parse is read again by the next compilation, not generated half-made.
    unit_ = main;
    info.Unit.reset();
    info.Scope = nullptr;
    info.Definition = nullptr;
    info.ClassFlags &= uint8_t(~cfReferenced);
}

void TCompileContext::LoadReferencedClasses() {
    TCompileUnit* main = unit_;
    const auto unread = [](const TClassInfo& info) {
        return (info.ClassFlags & (cfReferenced | cfStandard)) == cfReferenced && !info.Unit && !info.File.empty();
    };
    // Each pass reads the classes in the class path's order, also those that the classes read before name.
    for (bool loaded = true; loaded;) {
        loaded = false;
        for (TClassInfo* info = classes_->NextInFolderOrder(nullptr, unread); info != nullptr;
             info = classes_->NextInFolderOrder(info, unread)) {
            const Bytes bytes = ReadFileBytes(info->File);
            info->Unit = std::make_unique<TCompileUnit>(nullptr);
            unit_ = info->Unit.get();
            scopes_.clear();
            try {
                ParseSource(DecodeSource(std::string(bytes.begin(), bytes.end())), info->File);
            } catch (EActionCompileError& error) {
                PlaceIn(error, info->File);
                ForgetFailedClass(*info, main);
                throw;
            } catch (...) {
                ForgetFailedClass(*info, main);
                throw;
            }
            // The class path holds each class in the file its name gives, and in no other.
            std::string wrong;
            const TClassDefNode* wrong_one = nullptr;
            for (TParseTreeNode* item : info->Unit->Root->Items)
                if (auto* definition = dynamic_cast<TClassDefNode*>(item)) {
                    const TStrId defined = definition->Name->FullName(*this);
                    wrong_one = definition;
                    if (info->Definition != nullptr) {
                        wrong = " defines " + Text(defined) + " as well.";
                        break;
                    }
                    info->Definition = definition;
                    if (!classes_->SameName(defined, info->Name)) {
                        wrong = " defines " + Text(defined) + ".";
                        break;
                    }
                }
            if (!wrong.empty()) {
                // At the definition that does not belong.
                const TSourcePos at = info->Unit->PlaceOf(*wrong_one);
                EActionCompileError error("The file of class " + Text(info->Name) + wrong,
                                          {at.File ? *at.File : std::string(), at.Line});
                PlaceIn(error, info->File);
                ForgetFailedClass(*info, main);
                throw error;
            }
            loaded = true;
        }
    }
    unit_ = main;
}

void TCompileContext::GenerateClass(TClassInfo& first) {
    if (first.Definition == nullptr) {
        first.ClassFlags |= cfGenerated;
        return;
    }
    TCompileUnit* saved_unit = unit_;
    TFlashActionScript* saved_script = script_;
    // Each class comes after those it depends on. The walk keeps its own stack, so that a long chain of superclasses
    // is no deeper for the program than a short one.
    struct Pending {
        TClassInfo* Info;
        TStrIdArray Needs;
        size_t Next = 0;
    };
    std::vector<Pending> walk;
    TClassInfo* at = &first;
    const auto enter = [&](TClassInfo& info) {
        at = &info;
        if (generating_.count(&info) != 0)
            throw EActionCompileError("Class " + Text(info.Name) + " inherits from itself.");
        generating_.insert(&info);
        unit_ = info.Unit.get();
        info.Definition->LinkSuperScope(*this);
        walk.push_back({&info, info.Definition->DependencyList(*this)});
    };
    try {
        enter(first);
        while (!walk.empty()) {
            Pending& top = walk.back();
            if (top.Next < top.Needs.size()) {
                TClassInfo* needed = classes_->FindClass(top.Needs[top.Next++]);
                if (needed == nullptr || (needed->ClassFlags & (cfGenerated | cfStandard)) != 0 || !needed->Unit)
                    continue;
                if (needed->Definition == nullptr)
                    needed->ClassFlags |= cfGenerated;
                else
                    enter(*needed);
                continue;
            }
            TClassInfo& info = *top.Info;
            walk.pop_back();
            at = &info;
            unit_ = info.Unit.get();
            info.Definition->CheckSuperclasses(*this);
            ResolveUnit(*unit_);
            TFlashActionScript& init = Owner().AddSprite().GetInitActions();
            BeginScript(init);
            unit_->Root->Generate(*this);
            EmitConstantPool(unit_->Pool);
            CheckDistances(init.Actions());
            info.ClassFlags |= cfGenerated;
            generating_.erase(&info);
        }
    } catch (EActionCompileError& error) {
        // What the class as a whole is refused for lies where it is defined.
        if (at->Unit) {
            at_ = at->Unit->PlaceOf(*at->Definition);
            PlaceAtStatement(error);
        }
        PlaceIn(error, at->File);
        throw;
    }
    unit_ = saved_unit;
    script_ = saved_script;
}

void TCompileContext::GenerateClasses() {
    const auto ungenerated = [](const TClassInfo& info) { return info.ClassFlags == cfReferenced && info.Unit; };
    for (bool generated = true; generated;) {
        generated = false;
        for (TClassInfo* info = classes_->NextInFolderOrder(nullptr, ungenerated); info != nullptr;
             info = classes_->NextInFolderOrder(info, ungenerated)) {
            GenerateClass(*info);
            generated = true;
        }
    }
}

void TCompileContext::Compile(TStream& source, TFlashObject& owner, const Generator& generate, const Generator& tidy) {
    auto unit = std::make_unique<TCompileUnit>(&owner);
    unit_ = unit.get();
    scopes_.clear();
    breakables_.clear();
    generating_.clear();
    at_ = {nullptr, 0};
    branch_places_.clear();
    unknown_types_.clear();
    Depth = 0;
    repeating_ = 0;
    brought_source_ = 0;
    included_.clear();
    struct Finish {
        ~Finish() {
            c.unit_ = nullptr;
            c.script_ = nullptr;
            c.pool_placed_ = false;
            c.last_push_ = {};
            c.scopes_.clear();
            c.breakables_.clear();
            c.at_ = {nullptr, 0};
            c.branch_places_.clear();
        }
        TCompileContext& c;
    } finish{*this};
    TSourceOrigin origin = std::exchange(origin_, {});
    // The classes that the source defines count for later scripts once it has compiled.
    std::vector<std::string> defined;
    try {
        const std::string raw = ReadAll(source);
        std::string text = DecodeSource(raw);
        std::vector<TSourceBreak> breaks = BreaksInDecoded(std::move(origin.Breaks), raw, text);
        ParseSource(std::move(text), origin.File, {nullptr, origin.Line, origin.Column - 1}, std::move(breaks));
        LoadReferencedClasses();
        GenerateClasses();
        ResolveUnit(*unit_);
        generate();
        for (const TStrId name : unit_->Defined) defined.push_back(UpperCase(Text(name)));
    } catch (EActionCompileError& error) {
        if (!origin.File.empty()) PlaceIn(error, origin.File);
        throw;
    }
    // The tree has done its work: the tidying runs without it.
    unit_ = nullptr;
    unit.reset();
    try {
        tidy();
    } catch (EActionCompileError& error) {
        if (!origin.File.empty()) PlaceIn(error, origin.File);
        throw;
    }
    script_classes_.insert(defined.begin(), defined.end());
    if (!unknown_types_.empty()) scripts_unknown_types_.push_back(std::exchange(unknown_types_, {}));
}

void TCompileContext::CompileFrameActions(TStream& source, TFlashActionScript& script) {
    TSWFActionList& list = script.Actions();
    const size_t start = list.size();
    try {
        Compile(
            source, script,
            [&] {
                BeginScript(script);
                unit_->Root->Generate(*this);
                EmitConstantPool(unit_->Pool);
            },
            [&] {
                OptimizeActions(list, start);
                CheckDistances(list);
            });
    } catch (...) {
        list.erase(list.begin() + std::min(start, list.size()), list.end());
        throw;
    }
}

void TCompileContext::CompileButtonActions(TStream& source, TFlashButton& button) {
    auto* tag = dynamic_cast<TSWFDefineButton2*>(&button.GetButton());
    const std::vector<TSWFButtonCondAction> saved = tag ? tag->CondActions : std::vector<TSWFButtonCondAction>{};
    try {
        Compile(
            source, button, [&] { unit_->Root->Generate(*this); },
            [&] {
                for (int event = bcIdleToOverUp; event <= bcOverDownToIdle; ++event)
                    if (TSWFButtonCondAction* action = button.FindCondAction(TButtonCondition(event), false))
                        OptimizeActions(*action, 0);
            });
    } catch (...) {
        if (auto* now = dynamic_cast<TSWFDefineButton2*>(&button.GetButton())) now->CondActions = saved;
        throw;
    }
}

void TCompileContext::CompileClipActions(TStream& source, TFlashPlaceObject& placement) {
    const std::optional<TSWFClipActions> saved = placement.Tag().ClipActions;
    try {
        Compile(
            source, placement, [&] { unit_->Root->Generate(*this); },
            [&] {
                for (int event = ceKeyUp; event <= ceDragOut; ++event)
                    if (TSWFClipActionRecord* record = placement.FindClipEvent(TClipEvent(event), false))
                        OptimizeActions(*record, 0);
            });
    } catch (...) {
        placement.Tag().ClipActions = saved;
        throw;
    }
}

std::string LocatedMessage(const EActionCompileError& error) {
    const TCompilePlace& place = error.Place;
    if (place.File.empty()) return error.what();
    std::string text = place.File;
    if (place.Line > 0) text += ":" + std::to_string(place.Line);
    text += std::string(": ") + error.what();
    if (!place.Found.empty()) text += " (found " + place.Found + ")";
    return text;
}

bool ReportCompileErrors(TFlashMovie* movie, const std::function<void()>& compile) {
    if (movie == nullptr) return false;
    try {
        compile();
        return true;
    } catch (const EActionCompileError& error) {
        const std::string message = LocatedMessage(error) + "\n";
        (void)movie->GetErrorStream().Write(message.data(), message.size());
        return false;
    } catch (const std::exception& error) {
        const std::string message = std::string(error.what()) + "\n";
        (void)movie->GetErrorStream().Write(message.data(), message.size());
        return false;
    }
}

}  // namespace reelpost::movie

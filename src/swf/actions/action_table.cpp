#include "swf/actions/action_table.h"

#include "platform/base/text.h"
#include "swf/actions/branch_actions.h"
#include "swf/actions/data_actions.h"
#include "swf/actions/plain_actions.h"
#include "swf/actions/push_action.h"

namespace reelpost::swf {

namespace {

/// Takes memory from an arena. Giving it back only tells the arena that one holder less remains.
template <typename T>
struct ArenaAllocator {
    using value_type = T;

    explicit ArenaAllocator(ActionArena& arena) : arena(&arena) {}
    template <typename U>
    ArenaAllocator(const ArenaAllocator<U>& other) : arena(other.arena) {}

    T* allocate(size_t count) { return static_cast<T*>(arena->Allocate(count * sizeof(T), alignof(T))); }
    void deallocate(T*, size_t) noexcept { arena->Release(); }
    template <typename U>
    bool operator==(const ArenaAllocator<U>& other) const {
        return arena == other.arena;
    }

    ActionArena* arena;
};

struct ActionKind {
    uint8_t code = 0;
    std::string_view name;
    std::shared_ptr<TSWFAction> (*create)() = nullptr;
    std::shared_ptr<TSWFAction> (*create_in)(ActionArena&) = nullptr;
};

template <typename Action>
constexpr ActionKind Row(std::string_view name) {
    return {Action::kCode, name, []() -> std::shared_ptr<TSWFAction> { return std::make_shared<Action>(); },
            [](ActionArena& arena) -> std::shared_ptr<TSWFAction> {
                return std::allocate_shared<Action>(ArenaAllocator<Action>(arena));
            }};
}

constexpr ActionKind kActions[] = {
    Row<TSWFActionNextFrame>("NextFrame"),
    Row<TSWFActionPreviousFrame>("PreviousFrame"),
    Row<TSWFActionPlay>("Play"),
    Row<TSWFActionStop>("Stop"),
    Row<TSWFActionToggleQuality>("ToggleQuality"),
    Row<TSWFActionStopSounds>("StopSounds"),
    Row<TSWFActionAdd>("Add"),
    Row<TSWFActionSubtract>("Subtract"),
    Row<TSWFActionMultiply>("Multiply"),
    Row<TSWFActionDivide>("Divide"),
    Row<TSWFActionEquals>("Equals"),
    Row<TSWFActionLess>("Less"),
    Row<TSWFActionAnd>("And"),
    Row<TSWFActionOr>("Or"),
    Row<TSWFActionNot>("Not"),
    Row<TSWFActionStringEquals>("StringEquals"),
    Row<TSWFActionStringLength>("StringLength"),
    Row<TSWFActionStringExtract>("StringExtract"),
    Row<TSWFActionPop>("Pop"),
    Row<TSWFActionToInteger>("ToInteger"),
    Row<TSWFActionGetVariable>("GetVariable"),
    Row<TSWFActionSetVariable>("SetVariable"),
    Row<TSWFActionSetTarget2>("SetTarget2"),
    Row<TSWFActionStringAdd>("StringAdd"),
    Row<TSWFActionGetProperty>("GetProperty"),
    Row<TSWFActionSetProperty>("SetProperty"),
    Row<TSWFActionCloneSprite>("CloneSprite"),
    Row<TSWFActionRemoveSprite>("RemoveSprite"),
    Row<TSWFActionTrace>("Trace"),
    Row<TSWFActionStartDrag>("StartDrag"),
    Row<TSWFActionEndDrag>("EndDrag"),
    Row<TSWFActionStringLess>("StringLess"),
    Row<TSWFActionThrow>("Throw"),
    Row<TSWFActionCastOp>("CastOp"),
    Row<TSWFActionImplementsOp>("ImplementsOp"),
    Row<TSWFActionFSCommand2>("FSCommand2"),
    Row<TSWFActionRandomNumber>("RandomNumber"),
    Row<TSWFActionMBStringLength>("MBStringLength"),
    Row<TSWFActionCharToAscii>("CharToAscii"),
    Row<TSWFActionAsciiToChar>("AsciiToChar"),
    Row<TSWFActionGetTime>("GetTime"),
    Row<TSWFActionMBStringExtract>("MBStringExtract"),
    Row<TSWFActionMBCharToAscii>("MBCharToAscii"),
    Row<TSWFActionMBAsciiToChar>("MBAsciiToChar"),
    Row<TSWFActionDelete>("Delete"),
    Row<TSWFActionDelete2>("Delete2"),
    Row<TSWFActionDefineLocal>("DefineLocal"),
    Row<TSWFActionCallFunction>("CallFunction"),
    Row<TSWFActionReturn>("Return"),
    Row<TSWFActionModulo>("Modulo"),
    Row<TSWFActionNewObject>("NewObject"),
    Row<TSWFActionDefineLocal2>("DefineLocal2"),
    Row<TSWFActionInitArray>("InitArray"),
    Row<TSWFActionInitObject>("InitObject"),
    Row<TSWFActionTypeOf>("TypeOf"),
    Row<TSWFActionTargetPath>("TargetPath"),
    Row<TSWFActionEnumerate>("Enumerate"),
    Row<TSWFActionAdd2>("Add2"),
    Row<TSWFActionLess2>("Less2"),
    Row<TSWFActionEquals2>("Equals2"),
    Row<TSWFActionToNumber>("ToNumber"),
    Row<TSWFActionToString>("ToString"),
    Row<TSWFActionPushDuplicate>("PushDuplicate"),
    Row<TSWFActionStackSwap>("StackSwap"),
    Row<TSWFActionGetMember>("GetMember"),
    Row<TSWFActionSetMember>("SetMember"),
    Row<TSWFActionIncrement>("Increment"),
    Row<TSWFActionDecrement>("Decrement"),
    Row<TSWFActionCallMethod>("CallMethod"),
    Row<TSWFActionNewMethod>("NewMethod"),
    Row<TSWFActionInstanceOf>("InstanceOf"),
    Row<TSWFActionEnumerate2>("Enumerate2"),
    Row<TSWFActionBitAnd>("BitAnd"),
    Row<TSWFActionBitOr>("BitOr"),
    Row<TSWFActionBitXor>("BitXor"),
    Row<TSWFActionBitLShift>("BitLShift"),
    Row<TSWFActionBitRShift>("BitRShift"),
    Row<TSWFActionBitURShift>("BitURShift"),
    Row<TSWFActionStrictEquals>("StrictEquals"),
    Row<TSWFActionGreater>("Greater"),
    Row<TSWFActionStringGreater>("StringGreater"),
    Row<TSWFActionExtends>("Extends"),
    Row<TSWFActionGotoFrame>("GotoFrame"),
    Row<TSWFActionGetUrl>("GetURL"),
    Row<TSWFActionStoreRegister>("StoreRegister"),
    Row<TSWFActionConstantPool>("ConstantPool"),
    Row<TSWFActionWaitForFrame>("WaitForFrame"),
    Row<TSWFActionSetTarget>("SetTarget"),
    Row<TSWFActionGoToLabel>("GoToLabel"),
    Row<TSWFActionWaitForFrame2>("WaitForFrame2"),
    Row<TSWFActionDefineFunction2>("DefineFunction2"),
    Row<TSWFActionTry>("Try"),
    Row<TSWFActionWith>("With"),
    Row<TSWFActionPush>("Push"),
    Row<TSWFActionJump>("Jump"),
    Row<TSWFActionGetURL2>("GetURL2"),
    Row<TSWFActionDefineFunction>("DefineFunction"),
    Row<TSWFActionIf>("If"),
    Row<TSWFActionCall>("Call"),
    Row<TSWFActionGotoFrame2>("GotoFrame2"),
    Row<TSWFActionByteCode>("ByteCode"),
    Row<TSWFOffsetMarker>("Offset marker (only for work)"),
};

constexpr auto kActionsByCode = [] {
    std::array<ActionKind, 256> table{};
    for (const ActionKind& kind : kActions) table[kind.code] = kind;
    return table;
}();

bool IsKnown(uint16_t code) { return code < kActionsByCode.size() && kActionsByCode[code].create != nullptr; }

}  // namespace

ActionArena::Handle ActionArena::Open(size_t expected_size) {
    constexpr size_t kSmallestBlock = 256;
    return Handle(new ActionArena(std::clamp(expected_size, kSmallestBlock, kLargestBlock)));
}

void ActionArena::Release() {
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void ActionArena::Close() {
    const size_t share = kOpenShare - allocated_;
    if (holders_.fetch_sub(share, std::memory_order_acq_rel) == share) delete this;
}

void* ActionArena::Allocate(size_t size, size_t alignment) {
    void* place = free_;
    if (std::align(alignment, size, place, room_) == nullptr) {
        // Blocks stay below the size whose freeing makes the allocator sort all its small free chunks.
        const size_t block = std::max(next_block_, size + alignment);
        next_block_ = std::min(2 * next_block_, kLargestBlock);
        free_ = blocks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(block)).get();
        room_ = block;
        place = free_;
        std::align(alignment, size, place, room_);
    }
    ++allocated_;
    free_ = static_cast<std::byte*>(place) + size;
    room_ -= size;
    return place;
}

std::shared_ptr<TSWFAction> CreateActionObject(uint16_t code) {
    return IsKnown(code) ? kActionsByCode[code].create() : nullptr;
}

std::shared_ptr<TSWFAction> CreateActionObject(uint16_t code, ActionArena& arena) {
    return IsKnown(code) ? kActionsByCode[code].create_in(arena) : nullptr;
}

std::string ActionName(uint16_t code, bool with_prefix) {
    if (!IsKnown(code)) return "Unknown " + std::to_string(code);
    return (with_prefix && code != TSWFOffsetMarker::kCode ? "Action" : "") + std::string(kActionsByCode[code].name);
}

int ActionCodeByName(std::string_view name) {
    if (SameText(name, kLabelElement)) return TSWFOffsetMarker::kCode;
    for (const ActionKind& kind : kActions) {
        if (SameText(kind.name, name)) return kind.code;
    }
    return -1;
}

}  // namespace reelpost::swf

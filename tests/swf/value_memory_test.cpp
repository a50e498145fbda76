#include "swf/actions/value_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "swf/actions/action_table.h"
#include "swf/actions/push_action.h"

namespace reelpost::swf {
namespace {

template <size_t Alignment>
struct alignas(Alignment) Item {
    char byte = 0;
};

/// Lists made while an arena is lent are aligned, outlive the arena's handle, grow onto the heap and are freed on
/// another thread.
template <size_t Alignment>
void CheckListsAligned() {
    using List = std::vector<Item<Alignment>, PushValueAllocator<Item<Alignment>>>;
    for (const bool lent : {false, true}) {
        SCOPED_TRACE(testing::Message() << "alignment " << Alignment << (lent ? " in an arena" : " on the heap"));
        std::vector<List> lists;
        {
            const ActionArena::Handle arena = ActionArena::Open(0);
            std::optional<PushValueMemory::ArenaScope> lending;
            if (lent) lending.emplace(*arena);
            for (size_t count : {1, 3, 17}) {
                List& list = lists.emplace_back(count);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(list.data()) % Alignment, 0u);
            }
        }
        lists[0].resize(100);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(lists[0].data()) % Alignment, 0u);
        std::thread([moved = std::move(lists)]() mutable { moved.clear(); }).join();
    }
}

TEST(PushValueMemory, ListsAreAlignedAndOutliveTheirArena) {
    CheckListsAligned<1>();
    CheckListsAligned<2>();
    CheckListsAligned<4>();
    CheckListsAligned<8>();
    CheckListsAligned<16>();
    CheckListsAligned<32>();
    CheckListsAligned<64>();
}

TEST(PushValueMemory, PushValuesMoveAndCopyAcrossTheArenaHandle) {
    std::optional<TSWFActionPush> read;
    {
        const ActionArena::Handle arena = ActionArena::Open(0);
        const PushValueMemory::ArenaScope lending(*arena);
        read.emplace();
        for (int64_t i = 0; i < 5; ++i) read->AddValue(i);
    }
    const TSWFActionPush copy = *read;
    auto values = std::move(read->Values);
    read.reset();
    values.emplace_back(TPushValueInfo{std::string(40, 'x')});
    std::thread([&values] { decltype(values)().swap(values); }).join();
    ASSERT_EQ(copy.ValueCount(), 5);
    EXPECT_EQ(copy.GetValue(4), PushValue(int64_t{4}));
}

TEST(PushValueMemory, RefusesSizesNoMemoryHolds) {
    using Allocator = PushValueAllocator<TPushValueInfo>;
    for (const bool lent : {false, true}) {
        SCOPED_TRACE(lent ? "in an arena" : "on the heap");
        const ActionArena::Handle arena = ActionArena::Open(0);
        std::optional<PushValueMemory::ArenaScope> lending;
        if (lent) lending.emplace(*arena);
        // A count whose bytes wrap past the largest size.
        EXPECT_THROW(Allocator().allocate(SIZE_MAX / sizeof(TPushValueInfo) + 2), std::bad_array_new_length);
        for (const size_t bytes : {SIZE_MAX - 8, SIZE_MAX / 2, size_t{PTRDIFF_MAX}})
            EXPECT_THROW(PushValueMemory::Allocate(bytes, alignof(TPushValueInfo)), std::bad_array_new_length) << bytes;
    }
}

}  // namespace
}  // namespace reelpost::swf

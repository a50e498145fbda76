#include "swf/actions/value_memory.h"

#include <algorithm>
#include <cstring>

#include "swf/actions/action_table.h"

namespace reelpost::swf {

namespace {

/// Each list's memory starts with a header that ends in the arena it came from, or null for the heap.
constexpr size_t kHeader = alignof(std::max_align_t);

thread_local ActionArena* lent_arena = nullptr;

}  // namespace

PushValueMemory& PushValueMemory::Instance() {
    // Never destroyed, so that a list that outlives the others at exit can still give its memory back.
    static auto* const memory = new PushValueMemory;
    return *memory;
}

PushValueMemory::ArenaScope::ArenaScope(ActionArena& arena) : previous_(std::exchange(lent_arena, &arena)) {}

PushValueMemory::ArenaScope::~ArenaScope() { lent_arena = previous_; }

void* PushValueMemory::do_allocate(size_t bytes, size_t alignment) {
    const size_t header = std::max(alignment, kHeader);
    ActionArena* arena = lent_arena;
    auto* start = static_cast<std::byte*>(arena != nullptr ? arena->Allocate(bytes + header, header)
                                                           : ::operator new (bytes + header, std::align_val_t{header}));
    std::memcpy(start + header - sizeof arena, &arena, sizeof arena);
    return start + header;
}

void PushValueMemory::do_deallocate(void* place, size_t, size_t alignment) {
    const size_t header = std::max(alignment, kHeader);
    auto* items = static_cast<std::byte*>(place);
    ActionArena* arena = nullptr;
    std::memcpy(&arena, items - sizeof arena, sizeof arena);
    if (arena != nullptr) return arena->Release();
    ::operator delete (items - header, std::align_val_t{header});
}

}  // namespace reelpost::swf

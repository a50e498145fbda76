#include "swf/actions/value_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "swf/actions/action_table.h"

namespace reelpost::swf {

namespace {

/// Each list's memory starts with a header that ends in the arena it came from, or null for the heap; it is as small
/// as the list's alignment allows.
size_t HeaderFor(size_t alignment) { return std::max(alignment, sizeof(ActionArena*)); }

void* HeapAllocate(size_t bytes, size_t alignment) {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(bytes);
    return ::operator new (bytes, std::align_val_t{alignment});
}

void HeapFree(void* start, size_t alignment) noexcept {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator delete(start);
    ::operator delete (start, std::align_val_t{alignment});
}

thread_local ActionArena* lent_arena = nullptr;

}  // namespace

PushValueMemory::ArenaScope::ArenaScope(ActionArena& arena) : previous_(std::exchange(lent_arena, &arena)) {}

PushValueMemory::ArenaScope::~ArenaScope() { lent_arena = previous_; }

void* PushValueMemory::Allocate(size_t bytes, size_t alignment) {
    const size_t header = HeaderFor(alignment);
    // No object is larger than the largest distance between pointers; the arena rounds a block up by the header.
    if (bytes > PTRDIFF_MAX - 2 * header) throw std::bad_array_new_length();
    ActionArena* arena = lent_arena;
    auto* start = static_cast<std::byte*>(arena != nullptr ? arena->Allocate(bytes + header, header)
                                                           : HeapAllocate(bytes + header, header));
    std::memcpy(start + header - sizeof arena, &arena, sizeof arena);
    return start + header;
}

void PushValueMemory::Deallocate(void* place, size_t alignment) noexcept {
    const size_t header = HeaderFor(alignment);
    auto* items = static_cast<std::byte*>(place);
    ActionArena* arena = nullptr;
    std::memcpy(&arena, items - sizeof arena, sizeof arena);
    if (arena != nullptr) return arena->Release();
    HeapFree(items - header, header);
}

}  // namespace reelpost::swf

#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace reelpost::swf {

class ActionArena;

/// Memory for the value lists of pushes. While a script is read on a thread, its lists go into the arena of its
/// actions, which each list keeps alive; every other list, and one that grows later, takes memory from the heap.
class PushValueMemory {
public:
    static void* Allocate(size_t bytes, size_t alignment);
    static void Deallocate(void* place, size_t alignment) noexcept;

    /// Lends `arena` to the lists made on this thread until the scope ends.
    class ArenaScope {
    public:
        explicit ArenaScope(ActionArena& arena);
        ~ArenaScope();
        ArenaScope(const ArenaScope&) = delete;
        ArenaScope& operator=(const ArenaScope&) = delete;

    private:
        ActionArena* previous_;
    };
};

/// The allocator of push value lists. It keeps no state, so that a list is no larger than a plain vector (a movie
/// built in code holds one for every push) and lists move between each other without copying their values.
template <typename T>
struct PushValueAllocator {
    using value_type = T;

    PushValueAllocator() = default;
    template <typename U>
    PushValueAllocator(const PushValueAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(PushValueMemory::Allocate(count * sizeof(T), alignof(T)));
    }
    void deallocate(T* items, size_t) noexcept { PushValueMemory::Deallocate(items, alignof(T)); }

    friend bool operator==(PushValueAllocator, PushValueAllocator) noexcept { return true; }
};

}  // namespace reelpost::swf

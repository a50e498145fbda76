#pragma once

#include <memory_resource>

namespace reelpost::swf {

class ActionArena;

/// Memory for the value lists of pushes. While a script is read on a thread, its lists go into the arena of its
/// actions, which each list keeps alive; every other list, and one that grows later, takes memory from the heap.
class PushValueMemory : public std::pmr::memory_resource {
public:
    static PushValueMemory& Instance();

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

private:
    void* do_allocate(size_t bytes, size_t alignment) override;
    void do_deallocate(void* place, size_t bytes, size_t alignment) override;
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace reelpost::swf

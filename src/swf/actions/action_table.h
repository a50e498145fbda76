#pragma once

#include <atomic>

#include "swf/actions/action.h"

namespace reelpost::swf {

constexpr std::string_view kLabelElement = "Offset";

/// Memory for the many small actions of a script as it is read. Its blocks are freed together when the last
/// action in them goes, which costs far less than an allocation for each.
class ActionArena {
    struct Closer {
        void operator()(ActionArena* arena) const { arena->Close(); }
    };

public:
    /// Each action holds the arena, and so does the handle that opened it.
    using Handle = std::unique_ptr<ActionArena, Closer>;

    /// The first block takes about `expected_size` bytes.
    static Handle Open(size_t expected_size);
    /// Only while the handle is open, and on its thread. Each piece holds the arena until it is released.
    void* Allocate(size_t size, size_t alignment);
    void Release();

private:
    static constexpr size_t kLargestBlock = 32 * 1024;

    /// While the handle is open, its share stands in for every piece, which are counted without atomic steps and
    /// handed over when it closes. Releases come off the share meanwhile, so none can free the arena.
    static constexpr size_t kOpenShare = size_t{1} << 62;

    explicit ActionArena(size_t first_block) : next_block_(first_block) {}
    void Close();

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* free_ = nullptr;
    size_t room_ = 0;
    size_t next_block_;
    size_t allocated_ = 0;
    std::atomic<size_t> holders_ = kOpenShare;
};

/// None for an unknown code.
std::shared_ptr<TSWFAction> CreateActionObject(uint16_t code);
std::shared_ptr<TSWFAction> CreateActionObject(uint16_t code, ActionArena& arena);
std::string ActionName(uint16_t code, bool with_prefix = false);
/// In any case; -1 for an unknown name.
int ActionCodeByName(std::string_view name);

}  // namespace reelpost::swf

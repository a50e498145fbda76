#include "tree/model/node_space.h"

#include <sys/mman.h>

#include <map>
#include <mutex>
#include <new>

namespace reelpost::tree {

namespace {

/// As far as a 32-bit handle reaches; where the process may not have as many addresses, less.
constexpr size_t kLargestRange = (size_t{1} << 32) * NodeSpace::kUnit;
constexpr size_t kSmallestRange = 64 << 20;
constexpr size_t kRangeAlignment = 2 << 20;

size_t RoundUp(size_t size, size_t multiple) { return (size + multiple - 1) / multiple * multiple; }

/// The free stretches of the range, by their offset. Blocks are few and large, so a first fit is quick enough.
class FreeStretches {
public:
    std::byte* Reserve() {
        for (size_t size = kLargestRange; size >= kSmallestRange; size /= 2) {
            // Addresses without memory behind them, which costs nothing until a block is handed out.
            void* range =
                mmap(nullptr, size + kRangeAlignment, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (range == MAP_FAILED) continue;
            auto* start = static_cast<std::byte*>(range);
            start += -reinterpret_cast<uintptr_t>(start) % kRangeAlignment;
            // The first page stays unused, so that no record has the handle 0.
            free_.emplace(NodeSpace::kPageSize, size - NodeSpace::kPageSize);
            return start;
        }
        throw std::bad_alloc();
    }

    size_t Take(size_t size, size_t alignment) {
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            const auto [offset, length] = *it;
            const size_t start = RoundUp(offset, alignment);
            if (start + size > offset + length) continue;
            free_.erase(it);
            if (start > offset) free_.emplace(offset, start - offset);
            if (start + size < offset + length) free_.emplace(start + size, offset + length - start - size);
            return start;
        }
        throw std::bad_alloc();
    }

    void Give(size_t offset, size_t size) {
        auto next = free_.lower_bound(offset);
        if (next != free_.end() && offset + size == next->first) {
            size += next->second;
            next = free_.erase(next);
        }
        if (next != free_.begin()) {
            auto previous = std::prev(next);
            if (previous->first + previous->second == offset) {
                previous->second += size;
                return;
            }
        }
        free_.emplace(offset, size);
    }

private:
    std::map<size_t, size_t> free_;
};

std::mutex space_lock;
FreeStretches& Stretches() {
    static FreeStretches stretches;
    return stretches;
}

}  // namespace

std::byte* NodeSpace::Allocate(size_t size, size_t alignment) {
    size = RoundUp(size, kPageSize);
    std::byte* block;
    {
        std::lock_guard lock(space_lock);
        if (Base() == nullptr) base_.store(Stretches().Reserve(), std::memory_order_relaxed);
        block = Base() + Stretches().Take(size, alignment);
    }
    if (mprotect(block, size, PROT_READ | PROT_WRITE) != 0) {
        std::lock_guard lock(space_lock);
        Stretches().Give(block - Base(), size);
        throw std::bad_alloc();
    }
    return block;
}

void NodeSpace::Free(std::byte* block, size_t size) {
    size = RoundUp(size, kPageSize);
    // Mapping the pages anew drops their memory, and hands them out zeroed next time.
    mmap(block, size, PROT_NONE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    std::lock_guard lock(space_lock);
    Stretches().Give(block - Base(), size);
}

}  // namespace reelpost::tree

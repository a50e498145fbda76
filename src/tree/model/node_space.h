#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace reelpost::tree {

/// The range of addresses that every node record of the process lives in. A node names another by its distance
/// from the range's start, counted in units of 4 bytes, so that a link takes 32 bits instead of a pointer's 64:
/// the five links of a row are most of its record. The range is only reserved; a block costs memory once it is
/// handed out and touched, and gives it back when it is freed.
class NodeSpace {
public:
    static constexpr size_t kUnit = 4;
    static constexpr size_t kPageSize = 4096;

    /// Zeroed pages, `alignment` a power of two that is a multiple of the page size. Throws when the range is full.
    static std::byte* Allocate(size_t size, size_t alignment = kPageSize);
    static void Free(std::byte* block, size_t size);

    /// 0 for null. `record` lies in a block of this space and on a multiple of `kUnit`.
    static uint32_t HandleOf(const void* record) {
        if (record == nullptr) return 0;
        return static_cast<uint32_t>((static_cast<const std::byte*>(record) - Base()) / kUnit);
    }
    static std::byte* At(uint32_t handle) { return handle != 0 ? Base() + size_t{handle} * kUnit : nullptr; }

private:
    static std::byte* Base() { return base_.load(std::memory_order_relaxed); }

    // Set once, before the first block is handed out; only a handle of such a block is ever turned into an address.
    static inline std::atomic<std::byte*> base_ = nullptr;
};

}  // namespace reelpost::tree

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reelpost::tree {

/// Memory for many records of one size, cut from large blocks of the node space: a million nodes cost neither a
/// million calls of the allocator nor its header on each. Freed records are used again, and the blocks go when the
/// last record does.
class RecordPool {
public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool() { Release(); }

    /// Zeroed, and aligned for any multiple of 8 bytes when `size` is one.
    void* Allocate(size_t size);
    /// As `Allocate`, but up to `count` records side by side, `size` apart: as many as are left in the block, and at
    /// least one. Answers their number in `count`. Filling a large tree thus costs no call for each record.
    std::byte* AllocateRun(size_t size, size_t& count);
    void Free(void* record);
    /// Tells of the records that the next calls of `Allocate` will ask for, so that only blocks they fill are laid on
    /// huge pages: a huge page that is touched at all takes all its memory.
    void ExpectRecords(size_t count) { expected_ = count; }

private:
    struct Block {
        std::byte* start;
        size_t size;
    };

    /// Rounds the size up to whole units, and forgets the freed records when the size changes.
    size_t Settle(size_t size);
    std::byte* CutRecord();
    void Release();

    std::vector<Block> blocks_;
    std::byte* uncut_ = nullptr;
    size_t uncut_records_ = 0;
    /// The handle of the last freed record, which holds the handle of the one freed before it.
    uint32_t free_ = 0;
    size_t record_size_ = 0;
    size_t live_records_ = 0;
    size_t expected_ = 0;
    /// Records of an earlier size are still about, and could not be told from the others when they are freed.
    bool mixed_sizes_ = false;
};

}  // namespace reelpost::tree

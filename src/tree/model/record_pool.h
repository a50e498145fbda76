#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace reelpost::tree {

/// Memory for many records of one size, cut from large blocks: a million nodes cost neither a million calls of the
/// allocator nor its header on each. Freed records are used again, and the blocks go when the last record does.
class RecordPool {
public:
    /// Zeroed, and aligned for pointers.
    void* Allocate(size_t size);
    void Free(void* record);

private:
    struct FreeRecord {
        FreeRecord* next;
    };

    std::byte* CutRecord();

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* uncut_ = nullptr;
    size_t uncut_records_ = 0;
    FreeRecord* free_ = nullptr;
    size_t record_size_ = 0;
    size_t live_records_ = 0;
    /// Records of an earlier size are still about, and could not be told from the others when they are freed.
    bool mixed_sizes_ = false;
};

}  // namespace reelpost::tree

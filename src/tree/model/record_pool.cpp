#include "tree/model/record_pool.h"

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace reelpost::tree {

namespace {

// AddressSanitizer notices the use of a freed node only when each is an allocation of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
constexpr bool kPooled = !__has_feature(address_sanitizer);
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kHugePage = 2 << 20;

/// Answers the huge page that lies within a block of twice its size. The rest is never touched, and takes no memory.
/// Filling a large tree would otherwise spend most of its time on faults for small pages.
std::byte* HugePageIn(std::byte* block) {
    std::byte* page = block + -reinterpret_cast<uintptr_t>(block) % kHugePage;
#ifdef MADV_HUGEPAGE
    madvise(page, kHugePage, MADV_HUGEPAGE);
#endif
    return page;
}

}  // namespace

void* RecordPool::Allocate(size_t size) {
    if (!kPooled) return new std::byte[size]();
    size = (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    if (std::exchange(record_size_, size) != size) {
        mixed_sizes_ = live_records_ > 0;
        free_ = nullptr;
        uncut_records_ = 0;
    }
    void* record = free_ != nullptr ? static_cast<void*>(std::exchange(free_, free_->next)) : CutRecord();
    ++live_records_;
    return std::memset(record, 0, size);
}

std::byte* RecordPool::CutRecord() {
    if (uncut_records_ == 0) {
        // Blocks grow with the tree, so that a small one stays small.
        const size_t page_records = kHugePage / record_size_;
        const size_t count = std::max<size_t>(1, std::min(live_records_, page_records));
        const bool huge = count == page_records;
        const size_t size = huge ? 2 * kHugePage : count * record_size_;
        uncut_ = blocks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(size)).get();
        if (huge) uncut_ = HugePageIn(uncut_);
        uncut_records_ = count;
    }
    --uncut_records_;
    return std::exchange(uncut_, uncut_ + record_size_);
}

void RecordPool::Free(void* record) {
    if (!kPooled) return delete[] static_cast<std::byte*>(record);
    if (--live_records_ == 0) {
        *this = {};
    } else if (!mixed_sizes_) {
        free_ = new (record) FreeRecord{free_};
    }
}

}  // namespace reelpost::tree

#include "tree/model/record_pool.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

constexpr size_t kLargestBlock = 1 << 20;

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
        const size_t count = std::max<size_t>(1, std::min(live_records_, kLargestBlock / record_size_));
        uncut_ = blocks_.emplace_back(std::make_unique_for_overwrite<std::byte[]>(count * record_size_)).get();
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

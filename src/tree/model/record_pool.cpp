#include "tree/model/record_pool.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "tree/model/node_space.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define REELPOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REELPOST_ASAN 1
#endif
#endif
#ifdef REELPOST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace reelpost::tree {

namespace {

// AddressSanitizer notices the use of a freed node only while its memory stays poisoned, so records are then never
// used again before their block goes.
#ifdef REELPOST_ASAN
constexpr bool kReuse = false;
void Poison(void* record, size_t size) { ASAN_POISON_MEMORY_REGION(record, size); }
void Unpoison(void* record, size_t size) { ASAN_UNPOISON_MEMORY_REGION(record, size); }
#else
constexpr bool kReuse = true;
void Poison(void*, size_t) {}
void Unpoison(void*, size_t) {}
#endif

constexpr size_t kHugePage = 2 << 20;

/// Has the memory of a block of huge pages handed over on a few threads at once. Where memory is first backed when it
/// is touched, as in a virtual machine, taking it costs a fill of a million rows more than the fill does, and the
/// faults of several threads are served side by side. More than four threads gained nothing more in trials. Where the
/// kernel does not know the call, the pages come at their first use as before.
void Populate(std::byte* block, size_t size) {
#ifdef MADV_POPULATE_WRITE
    constexpr size_t kMostThreads = 4;
    const size_t pages = size / kHugePage;
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::min(kMostThreads, pages));
    const size_t share = (pages + threads - 1) / threads * kHugePage;
    const auto populate = [block, size, share](size_t start) {
        madvise(block + start, std::min(share, size - start), MADV_POPULATE_WRITE);
    };
    // Kept without the allocator: a failure to grow a list of running threads would end the process.
    std::array<std::thread, kMostThreads - 1> helpers;
    for (size_t start = share, i = 0; start < size; start += share, ++i) {
        try {
            helpers[i] = std::thread(populate, start);
        } catch (const std::system_error&) {
            populate(start);
        }
    }
    populate(0);
    for (std::thread& helper : helpers) {
        if (helper.joinable()) helper.join();
    }
#else
    (void)block, (void)size;
#endif
}

}  // namespace

size_t RecordPool::Settle(size_t size) {
    size = (size + NodeSpace::kUnit - 1) / NodeSpace::kUnit * NodeSpace::kUnit;
    if (std::exchange(record_size_, size) != size) {
        mixed_sizes_ = live_records_ > 0;
        free_ = 0;
        uncut_records_ = 0;
    }
    return size;
}

std::byte* RecordPool::AllocateRun(size_t size, size_t& count) {
    size = Settle(size);
    if (free_ != 0 || uncut_records_ == 0 || count <= 1) {
        count = 1;
        return static_cast<std::byte*>(Allocate(size));
    }
    // The uncut rest of a block has never been handed out, so its pages are still as zeroed as they came.
    count = std::min(count, uncut_records_);
    uncut_records_ -= count;
    live_records_ += count;
    expected_ -= std::min(expected_, count);
    return std::exchange(uncut_, uncut_ + count * size);
}

void* RecordPool::Allocate(size_t size) {
    size = Settle(size);
    std::byte* record;
    if (free_ != 0) {
        record = NodeSpace::At(free_);
        std::memcpy(&free_, record, sizeof free_);
    } else {
        record = CutRecord();
    }
    ++live_records_;
    if (expected_ > 0) --expected_;
    return std::memset(record, 0, size);
}

std::byte* RecordPool::CutRecord() {
    if (uncut_records_ == 0) {
        // Blocks grow with the tree, so that a small one stays small.
        const size_t page_records = kHugePage / record_size_;
        size_t count = std::max<size_t>(1, std::min(live_records_, page_records));
        // A large fill takes the huge pages that it will use up in one block, and has their memory handed over ahead.
        const bool ahead = count == page_records && expected_ >= 2 * page_records;
        if (ahead) count = expected_ / page_records * page_records;
        const bool huge = count >= page_records;
        const size_t page = huge ? kHugePage : NodeSpace::kPageSize;
        const size_t size = (count * record_size_ + page - 1) / page * page;
        uncut_ = NodeSpace::Allocate(size, page);
        blocks_.push_back({uncut_, size});
#ifdef MADV_HUGEPAGE
        // Filling a large tree would otherwise spend most of its time on faults for small pages.
        if (huge && expected_ >= page_records) madvise(uncut_, size, MADV_HUGEPAGE);
#endif
        if (ahead) Populate(uncut_, size);
        uncut_records_ = size / record_size_;
    }
    --uncut_records_;
    return std::exchange(uncut_, uncut_ + record_size_);
}

void RecordPool::Free(void* record) {
    if (--live_records_ == 0) {
        Release();
    } else if (!kReuse) {
        Poison(record, record_size_);
    } else if (!mixed_sizes_) {
        std::memcpy(record, &free_, sizeof free_);
        free_ = NodeSpace::HandleOf(record);
    }
}

void RecordPool::Release() {
    for (const Block& block : blocks_) {
        Unpoison(block.start, block.size);
        NodeSpace::Free(block.start, block.size);
    }
    blocks_.clear();
    uncut_ = nullptr;
    uncut_records_ = 0;
    free_ = 0;
    record_size_ = 0;
    mixed_sizes_ = false;
}

}  // namespace reelpost::tree

#include "image/core/buffer/pixel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/exception.h"

namespace reelpost::image {

namespace {

constexpr size_t kAlignment = 32;
constexpr size_t kSmallestGlobalBlock = 1 << 20;
constexpr size_t kHugePage = 2 << 20;

[[noreturn]] void FailAllocation() { throw EOutOfResources("Not enough memory for the image"); }

}  // namespace

int64_t CheckedImageSize(int64_t row_length, int height) {
    if (row_length > kMaxImageBytes || row_length * height > kMaxImageBytes) FailAllocation();
    return row_length * height;
}

PixelMemory::PixelMemory(int64_t row_length, int height, TRasterAllocator allocator) {
    if (row_length <= 0 || height <= 0) return;
    const size_t size = CheckedImageSize(row_length, height);
    if (allocator == alcHeap || (allocator == alcHeapOrGlobal && size < kSmallestGlobalBlock)) {
        void* block;
        if (::posix_memalign(&block, kAlignment, size) != 0) FailAllocation();
        block_.reset(static_cast<uint8_t*>(std::memset(block, 0, size)));
    } else {
        void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) FailAllocation();
        // Faulting in small pages can cost more than decoding the pixels that fill them.
        if (size >= 4 * kHugePage) ::madvise(pages, size, MADV_HUGEPAGE);
        block_ = {static_cast<uint8_t*>(pages), Release{size}};
    }
}

void PixelMemory::DiscardFront(size_t bytes) {
    const size_t end = std::min(bytes, block_.get_deleter().mapped_size) / kHugePage * kHugePage;
    if (end <= discarded_) return;
    ::madvise(Data() + discarded_, end - discarded_, MADV_DONTNEED);
    discarded_ = end;
}

void PixelMemory::Release::operator()(uint8_t* block) const {
    if (mapped_size == 0) return std::free(block);
    ::munmap(block, mapped_size);
}

int64_t GetTotalPhysicalMemory() {
    const int64_t pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? pages * page_size : 0;
}

}  // namespace reelpost::image

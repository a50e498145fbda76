#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace reelpost::image {

/// No image, mask or work buffer is larger.
constexpr int64_t kMaxImageBytes = INT32_MAX;

enum TRasterAllocator : uint8_t {
    alcHeap,
    alcGlobal,        ///< Pages of its own, which go back to the system when the block is freed.
    alcHeapOrGlobal,  ///< The heap below 1 MiB.
};

/// A zero-filled block for the rows of an image, starting on a multiple of 32.
class PixelMemory {
public:
    PixelMemory() = default;
    /// Throws `EOutOfResources` above `kMaxImageBytes`, or when there is no memory.
    PixelMemory(int64_t row_length, int height, TRasterAllocator allocator = alcHeapOrGlobal);

    uint8_t* Data() const { return block_.get(); }
    /// Says that the first `bytes` are no longer needed, so that their pages can go back to the system early.
    void DiscardFront(size_t bytes);

private:
    struct Release {
        void operator()(uint8_t* block) const;
        /// 0 for a block from the heap.
        size_t mapped_size;
    };

    std::unique_ptr<uint8_t, Release> block_{nullptr, Release{0}};
    size_t discarded_ = 0;
};

/// The bytes in `height` rows. Throws `EOutOfResources` above `kMaxImageBytes`.
int64_t CheckedImageSize(int64_t row_length, int height);

/// In bytes; 0 when the system does not tell.
int64_t GetTotalPhysicalMemory();

}  // namespace reelpost::image

#pragma once

#include <list>
#include <unordered_map>

#include "image/core/buffer/raster_bitmap.h"
#include "image/core/image_list/area_allocator.h"
#include "image/core/image_list/stored_layout.h"
#include "image/core/streams/file_buffer.h"

namespace reelpost::image {

/// Names an image of a `TRasterVirtualImageList`. No value is given out twice.
enum class TImageHandle : uint64_t { kNone };

/// Keeps any number of images in one temporary file, and only those last used in memory.
///
/// A handle that names no image throws `EInvalidOperation`. Except where said, a failure of the file throws
/// `EStreamError`, and loses no image.
class TRasterVirtualImageList {
public:
    /// `prefix` starts the name of the file.
    explicit TRasterVirtualImageList(std::string prefix);

    /// Stores a copy. `TImageHandle::kNone` when there is no room for it.
    TImageHandle AddBitmap(const TRasterBaseBitmap& bitmap);
    /// Also frees the image's bitmap, if it is out.
    void Delete(TImageHandle handle);
    /// Deletes every image, and the file.
    void Clear();

    /// Lends the image as a bitmap; null when it cannot be loaded. Until each call is matched by a release, all get
    /// the same one, and the image's size, format and rows are that bitmap's.
    TRasterBitmap* GetBitmap(TImageHandle handle);
    /// Ignores a bitmap that is not out.
    void ReleaseBitmap(const TRasterBitmap* bitmap, bool save_changes);
    void ReleaseImageBitmap(TImageHandle handle, bool save_changes);

    int GetImageWidth(TImageHandle handle) const { return At(handle).PresentLayout().width; }
    int GetImageHeight(TImageHandle handle) const { return At(handle).PresentLayout().height; }
    TRasterPixelFormat GetImagePixelFormat(TImageHandle handle) const { return At(handle).PresentLayout().format; }

    /// The size of the picture that a thumbnail was made from. It starts as the image's own.
    int GetOriginalWidth(TImageHandle handle) const { return At(handle).original_size.Width; }
    int GetOriginalHeight(TImageHandle handle) const { return At(handle).original_size.Height; }
    void SetOriginalWidth(TImageHandle handle, int width) { At(handle).original_size.Width = width; }
    void SetOriginalHeight(TImageHandle handle, int height) { At(handle).original_size.Height = height; }

    // For painting without a bitmap. Rows come bottom row first, padded to 32 bits. They hold until the list is
    // changed or another image is asked for.

    const uint8_t* GetImageBits(TImageHandle handle);
    /// Null when the image is opaque.
    const uint8_t* GetAlphaBits(TImageHandle handle);
    /// Empty unless the image is `ra8p`.
    std::span<const TRGB> GetImagePalette(TImageHandle handle) const;

    int MappedCount() const { return mapped_.size(); }
    int64_t FileSize() const { return areas_.FileSize(); }

    /// How many images stay in memory beside the one last asked for.
    int MappedLimit = 10;

private:
    struct LentBitmap {
        TRasterBitmap bitmap;
        int uses = 0;
        Bytes row_scratch;
        Bytes alpha_scratch;
    };

    struct Image {
        StoredLayout PresentLayout() const { return lent ? StoredLayout::Of(lent->bitmap) : layout; }

        StoredLayout layout;
        std::vector<TRGB> palette;
        TSize original_size;
        AreaAllocator::Area area;
        /// Null unless the area is mapped.
        uint8_t* block = nullptr;
        std::unique_ptr<LentBitmap> lent;
    };

    const Image& At(TImageHandle handle) const;
    Image& At(TImageHandle handle) { return const_cast<Image&>(std::as_const(*this).At(handle)); }

    void StoreBitmap(Image& image, const TRasterBaseBitmap& bitmap);
    void MoveToNewArea(Image& image, const TRasterBaseBitmap& bitmap, const StoredLayout& layout);
    AreaAllocator::Area AllocateArea(int64_t size);
    uint8_t* MapImage(Image& image, TRasterAccess access);
    void UnmapImage(Image& image);
    void DiscardBlock(Image& image);

    std::string prefix_;
    TRasterFileBuffer file_;
    AreaAllocator areas_;
    std::unordered_map<TImageHandle, Image> images_;
    std::unordered_map<const TRasterBitmap*, TImageHandle> lent_;
    /// The least recently used comes first.
    std::list<Image*> mapped_;
    uint64_t last_handle_ = 0;
};

}  // namespace reelpost::image

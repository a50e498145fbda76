#include "image/core/image_list/virtual_image_list.h"

#include "platform/base/scope_exit.h"

namespace reelpost::image {

TRasterVirtualImageList::TRasterVirtualImageList(std::string prefix) : prefix_(std::move(prefix)) {
    // After a failure, each image that is added tries again.
    std::ignore = file_.AllocateFile(prefix_, areas_.FileSize());
}

TImageHandle TRasterVirtualImageList::AddBitmap(const TRasterBaseBitmap& bitmap) {
    const TImageHandle handle{++last_handle_};
    try {
        StoreBitmap(images_[handle], bitmap);
        return handle;
    } catch (const std::exception&) {
        Delete(handle);
        return TImageHandle::kNone;
    }
}

void TRasterVirtualImageList::Delete(TImageHandle handle) {
    Image& image = At(handle);
    DiscardBlock(image);
    if (image.lent) lent_.erase(&image.lent->bitmap);
    if (image.area.size > 0) areas_.Free(image.area);
    images_.erase(handle);

    if (!images_.empty()) return;
    areas_.Reset();
    std::ignore = file_.AllocateFile(prefix_, areas_.FileSize());
}

void TRasterVirtualImageList::Clear() {
    mapped_.clear();
    lent_.clear();
    images_.clear();
    areas_.Reset();
    file_.Close();
}

TRasterBitmap* TRasterVirtualImageList::GetBitmap(TImageHandle handle) {
    Image& image = At(handle);
    if (!image.lent) {
        try {
            image.lent = std::make_unique<LentBitmap>(LentBitmap{image.layout.Unpack(MapImage(image, kReadOnly))});
        } catch (const std::exception&) {
            return nullptr;
        }
        image.lent->bitmap.SetPalette(image.palette);
        lent_[&image.lent->bitmap] = handle;
    }
    ++image.lent->uses;
    return &image.lent->bitmap;
}

void TRasterVirtualImageList::ReleaseBitmap(const TRasterBitmap* bitmap, bool save_changes) {
    if (const auto found = lent_.find(bitmap); found != lent_.end()) ReleaseImageBitmap(found->second, save_changes);
}

void TRasterVirtualImageList::ReleaseImageBitmap(TImageHandle handle, bool save_changes) {
    Image& image = At(handle);
    if (!image.lent) return;
    if (save_changes) StoreBitmap(image, image.lent->bitmap);
    if (--image.lent->uses > 0) return;
    lent_.erase(&image.lent->bitmap);
    image.lent.reset();
}

const uint8_t* TRasterVirtualImageList::GetImageBits(TImageHandle handle) {
    Image& image = At(handle);
    return image.lent ? BottomUpRows(image.lent->bitmap, image.lent->row_scratch) : MapImage(image, kReadOnly);
}

const uint8_t* TRasterVirtualImageList::GetAlphaBits(TImageHandle handle) {
    Image& image = At(handle);
    if (!image.layout.has_alpha) return nullptr;
    if (!image.lent) return image.layout.AlphaRows(MapImage(image, kReadOnly));
    const TRasterBitmap* alpha = image.lent->bitmap.AlphaChannel();
    return alpha ? BottomUpRows(*alpha, image.lent->alpha_scratch) : nullptr;
}

std::span<const TRGB> TRasterVirtualImageList::GetImagePalette(TImageHandle handle) const {
    const Image& image = At(handle);
    return image.lent ? image.lent->bitmap.Palette() : image.palette;
}

const TRasterVirtualImageList::Image& TRasterVirtualImageList::At(TImageHandle handle) const {
    const auto found = images_.find(handle);
    if (found == images_.end()) throw EInvalidOperation("The image is not in the list");
    return found->second;
}

void TRasterVirtualImageList::StoreBitmap(Image& image, const TRasterBaseBitmap& bitmap) {
    const StoredLayout layout = StoredLayout::Of(bitmap);
    const bool is_new = image.area.size == 0;
    const bool same_shape = !is_new && layout.width == image.layout.width && layout.height == image.layout.height &&
                            BitCountOf(layout.format) == BitCountOf(image.layout.format) &&
                            layout.has_alpha == image.layout.has_alpha;
    if (same_shape) {
        layout.Pack(bitmap, MapImage(image, kWriteOnly));
    } else {
        MoveToNewArea(image, bitmap, layout);
    }
    image.layout = layout;
    image.palette.resize(bitmap.PaletteCount());
    for (size_t i = 0; i < image.palette.size(); ++i) image.palette[i] = bitmap.GetPaletteEntry(i);
}

// The old area is given up only when the new one is filled, so that a failure leaves the image as it was.
void TRasterVirtualImageList::MoveToNewArea(Image& image, const TRasterBaseBitmap& bitmap, const StoredLayout& layout) {
    Image fresh;
    // An empty image takes a byte too, so that every block has an address of its own.
    fresh.area = AllocateArea(std::max<int64_t>(layout.Size(), 1));
    const ScopeExit drop_unused([&] { DiscardBlock(fresh); });
    layout.Pack(bitmap, MapImage(fresh, kWriteOnly));

    DiscardBlock(image);
    image.area = fresh.area;
    image.block = std::exchange(fresh.block, nullptr);
    image.original_size = {layout.width, layout.height};
    mapped_.push_back(&image);
}

AreaAllocator::Area TRasterVirtualImageList::AllocateArea(int64_t size) {
    if (!file_.IsAllocated() && !file_.AllocateFile(prefix_, areas_.FileSize())) {
        throw EFCreateError("Cannot create a temporary file for images");
    }
    // The allocator only changes once the file has followed.
    AreaAllocator planned = areas_;
    const AreaAllocator::Area area = planned.Allocate(size);
    if (planned.FileSize() != areas_.FileSize()) file_.SetFileSize(planned.FileSize());
    areas_ = std::move(planned);
    return area;
}

uint8_t* TRasterVirtualImageList::MapImage(Image& image, TRasterAccess access) {
    if (image.block) {
        if (access.Has(acWrite)) file_.AllowWrite(image.block);
        mapped_.remove(&image);
    } else {
        while (MappedCount() > std::max(MappedLimit, 0)) UnmapImage(*mapped_.front());
        image.block = file_.Map(access, image.area.position, image.area.size);
    }
    mapped_.push_back(&image);
    return image.block;
}

void TRasterVirtualImageList::UnmapImage(Image& image) {
    file_.Unmap(image.block);
    image.block = nullptr;
    mapped_.remove(&image);
}

void TRasterVirtualImageList::DiscardBlock(Image& image) {
    if (image.block) file_.Discard(std::exchange(image.block, nullptr));
    mapped_.remove(&image);
}

}  // namespace reelpost::image

#pragma once

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// How an image lies in one block: its rows, bottom row first and padded to 32 bits; then, with alpha, a byte for
/// the channel's `Full` flag and the channel's rows likewise.
struct StoredLayout {
    static StoredLayout Of(const TRasterBaseBitmap& image);

    int64_t Size() const;

    /// Fills a block of `Size` bytes from an image of this layout.
    void Pack(const TRasterBaseBitmap& image, uint8_t* block) const;
    /// An alpha channel that is `Full` is left out.
    TRasterBitmap Unpack(const uint8_t* block) const;
    /// Null without alpha, or when it is `Full`.
    const uint8_t* AlphaRows(const uint8_t* block) const;

    bool operator==(const StoredLayout&) const = default;

    int width = 0;
    int height = 0;
    TRasterPixelFormat format = raNone;
    bool has_alpha = false;
};

/// An image's rows, bottom row first and padded to 32 bits. They are its own where it keeps them so, and otherwise
/// a copy in `scratch`.
const uint8_t* BottomUpRows(const TRasterBitmap& image, Bytes& scratch);

}  // namespace reelpost::image

#include "image/core/image_list/stored_layout.h"

#include <algorithm>

namespace reelpost::image {
namespace {

int64_t RowsSize(int width, int height, TRasterPixelFormat format) {
    return CalcRowLen(width, BitCountOf(format)) * height;
}

const TRasterBitmap* AlphaOf(const TRasterBaseBitmap& image) {
    const auto* bitmap = dynamic_cast<const TRasterBitmap*>(&image);
    return bitmap ? bitmap->AlphaChannel() : nullptr;
}

/// Answers the end of the rows.
uint8_t* PackRows(const TRasterBaseBitmap& image, uint8_t* rows) {
    const int64_t used = PixelBytes(image.Width(), image.BitCount());
    for (int y = image.Height() - 1; y >= 0 && used > 0; --y) {
        std::copy_n(image.RowPointer(y), used, rows);
        rows += CalcRowLen(image.Width(), image.BitCount());
    }
    return rows;
}

void UnpackRows(const uint8_t* rows, TRasterBitmap& image) {
    const int64_t used = PixelBytes(image.Width(), image.BitCount());
    for (int y = image.Height() - 1; y >= 0 && used > 0; --y) {
        std::copy_n(rows, used, image.RowToOverwrite(y));
        rows += CalcRowLen(image.Width(), image.BitCount());
    }
}

}  // namespace

StoredLayout StoredLayout::Of(const TRasterBaseBitmap& image) {
    return {image.Width(), image.Height(), image.PixelFormat(), AlphaOf(image) != nullptr};
}

int64_t StoredLayout::Size() const {
    return RowsSize(width, height, format) + (has_alpha ? 1 + RowsSize(width, height, ra8g) : 0);
}

void StoredLayout::Pack(const TRasterBaseBitmap& image, uint8_t* block) const {
    uint8_t* full_flag = PackRows(image, block);
    if (!has_alpha) return;
    const TRasterBitmap& alpha = *AlphaOf(image);
    if (alpha.Size() != TSize{width, height} || alpha.BitCount() != 8) {
        throw EInvalidOperation("The alpha channel does not fit its image");
    }
    *full_flag = alpha.Full;
    PackRows(alpha, full_flag + 1);
}

TRasterBitmap StoredLayout::Unpack(const uint8_t* block) const {
    TRasterBitmap image(width, height, format);
    UnpackRows(block, image);
    if (const uint8_t* rows = AlphaRows(block)) {
        TRasterBitmap& alpha = *image.GetAlphaChannel();
        UnpackRows(rows, alpha);
        alpha.Full = false;
    }
    return image;
}

const uint8_t* StoredLayout::AlphaRows(const uint8_t* block) const {
    const uint8_t* full_flag = block + RowsSize(width, height, format);
    return has_alpha && *full_flag == 0 ? full_flag + 1 : nullptr;
}

const uint8_t* BottomUpRows(const TRasterBitmap& image, Bytes& scratch) {
    if (image.HasNoImage()) return nullptr;
    if (image.Location() == raMemory && image.RowAlignment() == 32) return image.RowPointer(image.Height() - 1);
    scratch.resize(RowsSize(image.Width(), image.Height(), image.PixelFormat()));
    PackRows(image, scratch.data());
    return scratch.data();
}

}  // namespace reelpost::image

#pragma once

#include "image/core/buffer/raster_bitmap.h"

// The colour tables of platform bitmaps.

namespace reelpost::image {

/// Gives each entry the grey level of its index.
void SetGrayDIBColorTable(TBitmap& bitmap);
/// Also true for a bitmap without a table.
bool IsGrayDIBColorTable(const TBitmap& bitmap);

/// Only from an 8-bit bitmap to an `ra8p` image.
void CopyDIBColorTableToPalette(const TBitmap& bitmap, TRasterBitmap& image);

}  // namespace reelpost::image

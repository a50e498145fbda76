#pragma once

namespace reelpost::image {

class TRasterBitmap;

/// Whether size, format, palette, pixels and alpha channel are the same. Row padding does not count.
bool BitmapsEqual(const TRasterBitmap& a, const TRasterBitmap& b);

}  // namespace reelpost::image

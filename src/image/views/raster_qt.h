#pragma once

#include <QImage>

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

QImage RasterToQImage(const TRasterBitmap& bitmap, bool with_alpha);
/// 24-bit, with an alpha channel when the image has any.
TRasterBitmap QImageToRaster(const QImage& image);

/// The desktop's icon for the type of a file, 32 by 32. Only on the GUI thread.
void LoadShellIcon(std::u16string_view file_name, TRasterBitmap& bitmap);

}  // namespace reelpost::image

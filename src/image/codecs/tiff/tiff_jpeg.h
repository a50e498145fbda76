#pragma once

#include "image/codecs/tiff/tiff_page.h"
#include "image/core/progress.h"

namespace reelpost::image {

/// Decodes a JPEG strip or tile into `area` of the page's bitmap. A failure sets the abort flag or throws.
void ReadTIFFJpegBlock(const TTIFFVars& page, size_t block, const TRect& area, TRasterBitmap& bitmap,
                       TIOParamsVals& params, TProgressRecord progress);

/// Allocates and reads a page in the JPEG scheme of TIFF 6.0, which EXIF thumbnails still use.
void ReadTIFFOldJPEG(const TTIFFVars& page, TRasterBitmap& bitmap, TProgressRecord& progress);

}  // namespace reelpost::image

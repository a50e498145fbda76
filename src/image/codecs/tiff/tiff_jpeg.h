#pragma once

#include "image/codecs/tiff/tiff_page.h"
#include "image/core/progress.h"

namespace reelpost::image {

/// The bytes that the JPEGs of a page's strips or tiles may take in all. Each one's JPEG is read whole, so blocks that
/// share their bytes would have a small file read once for each of thousands of them: beyond the file's own bytes,
/// they take only as many as the page's pixels are worth.
class TIFFJpegBytes {
public:
    explicit TIFFJpegBytes(const TTIFFVars& page);
    /// False once the blocks have taken more than they may.
    bool Take(uint64_t bytes);

private:
    uint64_t left_;
};

/// Decodes a JPEG strip or tile into `area` of the page's bitmap. A failure sets the abort flag or throws.
void ReadTIFFJpegBlock(const TTIFFVars& page, size_t block, const TRect& area, TRasterBitmap& bitmap,
                       TIOParamsVals& params, TIFFJpegBytes& taken, TProgressRecord progress);

/// Allocates and reads a page in the JPEG scheme of TIFF 6.0, which EXIF thumbnails still use.
void ReadTIFFOldJPEG(const TTIFFVars& page, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);

}  // namespace reelpost::image

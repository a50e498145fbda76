#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/progress.h"

// Windows icons and cursors: a directory of images, each a bitmap without its file header followed by a mask of one
// bit a pixel, or a PNG file.

namespace reelpost::image {

/// The position is restored.
bool IsICOStream(TStream& stream);
bool IsCURStream(TStream& stream);

struct ICOReadOptions {
    bool ParamsOnly = false;
    /// Receives the transparency. Null discards it.
    std::optional<TRasterMask>* AlphaMask = nullptr;
};

/// Reads the image of `ICOImageIndex`; entries of 256 pixels, whose size bytes are 0, are numbered after the others.
/// An index beyond the directory leaves everything as it was. A stream that starts with "BM" is read as a bitmap.
/// A bad header, a depth that is not read or missing pixels set the abort flag, keeping the rows read.
void ReadICOStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const ICOReadOptions& options = {});

/// Reads the image of `CURImageIndex`. Unless discarded, a mask is always returned.
void ReadCURStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const ICOReadOptions& options = {});

/// One image for each size, resampled from `bitmap` and stored at the depth of the same place in `bit_counts`: 1, 4,
/// 8, 24 or 32 bits, 0 for the depth of `BitsPerSample` and `SamplesPerPixel`. The image is never changed. No sizes,
/// or a short write, set the abort flag.
void WriteICOStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    std::span<const TSize> sizes, std::span<const int> bit_counts);

}  // namespace reelpost::image

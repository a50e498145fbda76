#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/progress.h"

namespace reelpost::image {

struct BMPReadOptions {
    /// The bitmap's length from the stream's position; 0 when it is not known.
    int64_t DataLength = 0;
    /// Leaves the bitmap alone.
    bool ParamsOnly = false;
    /// The stream stands at the info header.
    bool NoFileHeader = false;
    /// Receives the alpha of a 16- or 32-bit image, or nothing when that is all 0 or all 255. Null discards the alpha.
    std::optional<TRasterMask>* AlphaMask = nullptr;
};

/// Leaves the stream after the pixels. Bad or missing data sets the abort flag and keeps the rows read.
void ReadBMPStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const BMPReadOptions& options = {});

/// The depth follows `BitsPerSample` and `SamplesPerPixel`; colour with an alpha channel takes 32 bits, which are
/// opaque without `write_alpha`. A palette that is written is left in `ColorMap`. A short write sets the abort flag.
void WriteBMPStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    bool write_alpha = false);

}  // namespace reelpost::image

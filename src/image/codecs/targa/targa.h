#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/progress.h"

// Truevision Targa images, raw and run-length coded, with the extension area and footer of version 2.

namespace reelpost::image {

/// The position is restored.
bool IsTGAStream(TStream& stream);

struct TGAReadOptions {
    bool ParamsOnly = false;
    /// Receives the alpha of a 32-bit image or colour map, or nothing when no pixel is above 0. Null discards it.
    std::optional<TRasterMask>* AlphaMask = nullptr;
};

/// Leaves the stream after the pixels. A bad header, a layout that is not read or missing pixels set the abort flag,
/// keeping the rows read.
void ReadTGAStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const TGAReadOptions& options = {});

/// The depth follows `SamplesPerPixel` and `BitsPerSample`: 1, 4 or 8 bits for one sample, else 24 bits, or 32 when
/// the image's alpha channel is not opaque throughout. The image is never changed. A short write sets the abort flag.
void WriteTGAStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);

}  // namespace reelpost::image

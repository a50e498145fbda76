#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/progress.h"

namespace reelpost::image {

struct TIFFReadOptions {
    /// Leaves the bitmap and the mask alone.
    bool ParamsOnly = false;
    /// The file's offsets count from its header rather than from the stream's beginning.
    bool RelativeOffsets = true;
    bool IgnoreAlpha = false;
    /// The page is an EXIF thumbnail: it need not state its size, and is refused above 400 pixels.
    bool IsThumbnail = false;
};

/// Reads page `TIFFImageIndex`, or its sub-image `TIFFSubIndex`, and answers the number of pages. An index past the
/// last page changes nothing. `alpha_mask` is created for a page with alpha. Data that is bad, missing or in a layout
/// that the reader does not know sets the abort flag, and keeps the rows read.
int ReadTIFFStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   std::optional<TRasterMask>& alpha_mask, const TIFFReadOptions& options = {});

enum class TIFFWriteMode {
    NewFile,
    /// Into the little-endian file that starts at the stream's position, before page `TIFFImageIndex` or at the end.
    InsertPage,
    /// As `InsertPage`, for the thumbnail of an EXIF block, which is a whole JPEG in the old style. Any other page
    /// that asks for old-style JPEG is written in the new.
    InsertExifThumbnail,
};

/// Writes one little-endian page, whose offsets are stream positions; without a bitmap, only its tags. Settings that
/// do not fit the image are corrected in `params`. Answers the number of pages, or 0 for a refused insertion. That,
/// an empty bitmap and a short write set the abort flag.
int WriteTIFFStream(TStream& stream, const TRasterBitmap* bitmap, TIOParamsVals& params, TProgressRecord& progress,
                    TIFFWriteMode mode = TIFFWriteMode::NewFile);

// These restore the stream's position.

/// Offsets count as `BufferedStreamRelative` says.
bool IsTIFFStream(TStream& stream);
/// Whether a file that is shaped like TIFF holds a camera's sensor data.
bool IsCameraRAWTIFF(TStream& stream);

}  // namespace reelpost::image

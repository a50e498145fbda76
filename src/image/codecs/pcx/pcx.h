#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// PaintBrush images, and the container of several that fax programs use.

namespace reelpost::image {

/// `length` is the image's length from the stream's position, the trailing palette included; 0 or more than the
/// stream holds means the rest of the stream. Leaves the stream after the image. A bad header, a layout that is not
/// read or missing pixels set the abort flag, keeping the rows read.
void ReadPCXStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, int64_t length,
                   TProgressRecord& progress, bool params_only = false);

/// The depth follows `BitsPerSample` and `SamplesPerPixel`: 1, 4, 8 or 24 bits, any other sets the abort flag. The
/// image is never changed. A short write sets the abort flag.
void WritePCXStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);

/// The position is restored.
bool IsDCXStream(TStream& stream);

/// Reads the page of `DCXImageIndex`, which is first kept to the pages there are.
void ReadDCXStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   bool params_only = false);

/// Rewrites the whole stream with the image as page `DCXImageIndex`, which is kept to 0 up to the page count. An
/// empty stream is a container without pages; a stream that is not a container sets the abort flag and stays as it
/// was.
void InsertDCXPage(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);

}  // namespace reelpost::image

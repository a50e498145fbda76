#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// JPEG 2000 files and bare code streams, through OpenJPEG.

namespace reelpost::image {

enum TJ2000Format : uint8_t { j2FileFormat, j2CodeStream };

/// Each restores the stream's position.
bool IsJP2Stream(TStream& stream);
bool IsJ2KStream(TStream& stream);

/// Reads the grey or colour components; a stream of neither form, a decoding failure or another colour space set
/// the abort flag. A read that succeeds, also of the parameters alone, leaves the stream at the image's end: that of
/// a file's code stream box, or a code stream's end marker.
void ReadJ2000Stream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                     bool params_only = false);

/// Writes grey or RGB after `J2000ColorSpace`, with the alpha channel when it is not opaque. `J2000Rate` is the
/// compressed size as a share of the plain one: 1 is lossless. The image is never changed; a failure of the encoder
/// or of the stream sets the abort flag.
void WriteJ2000Stream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                      TJ2000Format format);

}  // namespace reelpost::image

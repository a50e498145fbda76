#pragma once

#include "image/codecs/params/io_params.h"

// EXIF data outside TIFF files. Damage is not reported: what cannot be read stays empty.

namespace reelpost::image {

/// The body of a JPEG APP1 segment, with the thumbnail if there is one and the segment has room for it.
Bytes BuildExifBlock(TIOParamsVals& params);

/// Fills the EXIF fields, the resolution and the thumbnail, which it turns upright. False for another kind of body.
bool ParseExifBlock(ByteSpan body, TIOParamsVals& params);

/// The same from the TIFF structure of a camera's raw file, at the stream's position, which is restored. The thumbnail
/// is the first of its first two images that is small and not all black.
void ReadExifFromTiffStream(TStream& stream, TIOParamsVals& params);

/// From a record that the TIFF reader filled. Leaves `EXIFHasEXIFData` and the thumbnail alone.
void CopyExifFields(const TIOParamsVals& source, TIOParamsVals& target);

}  // namespace reelpost::image

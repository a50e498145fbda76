#pragma once

#include "image/codecs/params/io_params.h"

namespace reelpost::image {

/// Fills the EXIF fields from a CIFF file at the stream's position 0: description, maker, model, software, size, the
/// maker's value blocks as a maker note, and the smallest embedded JPEG as the thumbnail. Another kind of file
/// changes nothing.
void ReadCIFFMetadata(TStream& stream, TIOParamsVals& params);

}  // namespace reelpost::image

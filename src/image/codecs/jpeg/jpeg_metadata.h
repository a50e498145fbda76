#pragma once

#include "image/codecs/params/io_params.h"

namespace reelpost::image {

/// Fills the record's metadata from its `JPEGMarkers`.
void ReadJpegMetadata(TIOParamsVals& params);

}  // namespace reelpost::image

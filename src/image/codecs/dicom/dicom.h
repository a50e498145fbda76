#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// Medical images in the file format of DICOM part 10, or bare data sets: uncompressed in either byte order and
// either kind of value representation, JPEG baseline, lossless JPEG and RLE.

namespace reelpost::image {

/// Whether "DICM" follows a preamble of 128 bytes. The position is restored.
bool IsDICOMStream(TStream& stream);

/// Records every data element in `DICOMTags`, then decodes the frame that `ImageIndex` names. Grey images are
/// rescaled, windowed and stretched to their full range. A transfer syntax, sample layout or frame that is not
/// read, and damaged data, set the abort flag.
void ReadDICOMStream(TStream& stream, TIOParamsVals& params, TRasterBitmap& bitmap, TProgressRecord& progress,
                     bool params_only = false);

}  // namespace reelpost::image

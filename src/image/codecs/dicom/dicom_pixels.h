#pragma once

#include "image/codecs/dicom/grey_levels.h"
#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

namespace reelpost::image::dicom {

constexpr std::string_view kImplicitLittleEndian = "1.2.840.10008.1.2";
constexpr std::string_view kExplicitLittleEndian = "1.2.840.10008.1.2.1";
constexpr std::string_view kExplicitBigEndian = "1.2.840.10008.1.2.2";
constexpr std::string_view kJpegBaseline = "1.2.840.10008.1.2.4.50";
constexpr std::string_view kJpegLossless = "1.2.840.10008.1.2.4.57";
constexpr std::string_view kJpegLosslessFirstOrder = "1.2.840.10008.1.2.4.70";
constexpr std::string_view kRunLength = "1.2.840.10008.1.2.5";

/// What the data elements before the pixel data say of the image.
struct ImageAttributes {
    bool little_endian = true;
    std::string transfer_syntax, photometric;
    int samples = 1, planar = 0, frames = 1;
    int rows = 0, columns = 0, bits_allocated = 0, bits_stored = 0;
    GreyMapping mapping;
};

/// Decodes the frame that `ImageIndex` names from the pixel data element's value, which starts at the stream's
/// position. Sets the abort flag for what it cannot decode.
void DecodePixelData(TStream& in, uint32_t length, const ImageAttributes& image, TIOParamsVals& params,
                     TRasterBitmap& target, TProgressRecord& progress);

}  // namespace reelpost::image::dicom

#include "image/codecs/dicom/dicom.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadImage(ImageJob& job) { ReadDICOMStream(job.stream, job.params, job.bitmap, job.progress); }

void ReadParams(ImageJob& job) { ReadDICOMStream(job.stream, job.params, job.bitmap, job.progress, true); }

}  // namespace

constexpr FormatDriver kDICOMDriver{ioDICOM,
                                    "",
                                    LoadImage,
                                    ReadParams,
                                    nullptr,
                                    /*saves_any_pixel_format=*/false,
                                    /*sets_view_dpi=*/false};

}  // namespace reelpost::image

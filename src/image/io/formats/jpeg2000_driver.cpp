#include "image/codecs/jpeg2000/jpeg2000.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadImage(ImageJob& job) { ReadJ2000Stream(job.stream, job.bitmap, job.params, job.progress); }

void ReadParams(ImageJob& job) { ReadJ2000Stream(job.stream, job.bitmap, job.params, job.progress, true); }

void SaveFile(ImageJob& job) { WriteJ2000Stream(job.stream, job.bitmap, job.params, job.progress, j2FileFormat); }

void SaveCodeStream(ImageJob& job) { WriteJ2000Stream(job.stream, job.bitmap, job.params, job.progress, j2CodeStream); }

}  // namespace

constexpr FormatDriver kJP2Driver{ioJP2, "JP2", LoadImage, ReadParams, SaveFile, /*saves_any_pixel_format=*/true};

constexpr FormatDriver kJ2KDriver{ioJ2K,      "J2K;JPC;J2C",  LoadImage,
                                  ReadParams, SaveCodeStream, /*saves_any_pixel_format=*/true};

}  // namespace reelpost::image

#include "image/codecs/pdf/pdf.h"
#include "image/codecs/postscript/postscript.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void SavePS(ImageJob& job) { WritePSStream(job.stream, job.bitmap, job.params, job.progress); }

void SavePDF(ImageJob& job) { WritePDFStream(job.stream, job.bitmap, job.params, job.progress); }

}  // namespace

// Both writers take any pixel format, converting a copy.
constexpr FormatDriver kPSDriver{ioPS, "PS;EPS", nullptr, nullptr, SavePS, /*saves_any_pixel_format=*/true};

constexpr FormatDriver kPDFDriver{ioPDF, "PDF", nullptr, nullptr, SavePDF, /*saves_any_pixel_format=*/true};

}  // namespace reelpost::image

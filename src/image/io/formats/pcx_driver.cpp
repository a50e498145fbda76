#include "image/codecs/pcx/pcx.h"
#include "image/io/formats/stream_header.h"

namespace reelpost::image {
namespace {

constexpr std::string_view kHeaderTag = "PCX2";

void ReadImage(ImageJob& job) { ReadPCXStream(job.stream, job.bitmap, job.params, job.data_length, job.progress); }

void LoadImage(ImageJob& job) {
    if (job.is_file || !ReadBehindHeader(job, kHeaderTag, ReadImage)) ReadImage(job);
}

void ReadParams(ImageJob& job) {
    ReadPCXStream(job.stream, job.bitmap, job.params, job.stream.Remaining(), job.progress, true);
}

void WriteImage(ImageJob& job) { WritePCXStream(job.stream, job.bitmap, job.params, job.progress); }

void SaveImage(ImageJob& job) { WriteBehindHeader(job, kHeaderTag, WriteImage); }

void LoadPage(ImageJob& job) { ReadDCXStream(job.stream, job.bitmap, job.params, job.progress); }

void ReadPageParams(ImageJob& job) { ReadDCXStream(job.stream, job.bitmap, job.params, job.progress, true); }

/// The container holds the image alone.
void SavePage(ImageJob& job) {
    job.stream.SetPosition(0);
    job.stream.SetSize(0);
    InsertDCXPage(job.stream, job.bitmap, job.params, job.progress);
}

}  // namespace

constexpr FormatDriver kPCXDriver{ioPCX, "PCX", LoadImage, ReadParams, SaveImage, /*saves_any_pixel_format=*/true};

constexpr FormatDriver kDCXDriver{ioDCX, "DCX", LoadPage, ReadPageParams, SavePage, /*saves_any_pixel_format=*/true};

}  // namespace reelpost::image

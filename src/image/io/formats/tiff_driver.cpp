#include "image/codecs/tiff/tiff.h"
#include "image/core/streams/buffered_read_stream.h"
#include "image/io/formats/stream_header.h"

namespace reelpost::image {
namespace {

constexpr std::string_view kHeaderTag = "TIFF";

/// The reader leaves everything alone when the file has no such page, which is no success.
void RequirePage(ImageJob& job, int page_count) {
    const int page = job.params.TIFFImageIndex;
    if (page < 0 || page >= page_count) job.progress.Abort();
}

void ReadImage(ImageJob& job) {
    // Offsets are positions in the stream, as the writer and detection have them, unless the setting makes them count
    // from where the image starts. Behind a stream header they are always positions in the whole stream.
    TRasterBufferedReadStream buffered(job.stream, BufferedStreamRelative && !job.stream_headers);
    std::optional<TRasterMask> mask;
    job.image_count = ReadTIFFStream(buffered, job.bitmap, job.params, job.progress, mask, {.RelativeOffsets = false});
    RequirePage(job, job.image_count);
    if (mask && job.bitmap.Size() == TSize{mask->Width(), mask->Height()}) ApplyMask(job.bitmap, mask);
}

void LoadImage(ImageJob& job) {
    if (!job.stream_headers) return ReadImage(job);
    if (!ReadBehindHeader(job, kHeaderTag, ReadImage)) job.progress.Abort();
}

void ReadParams(ImageJob& job) {
    std::optional<TRasterMask> no_mask;
    const int page_count =
        ReadTIFFStream(job.stream, job.bitmap, job.params, job.progress, no_mask,
                       {.ParamsOnly = true, .RelativeOffsets = BufferedStreamRelative, .IgnoreAlpha = true});
    RequirePage(job, page_count);
}

void WriteImage(ImageJob& job) { WriteTIFFStream(job.stream, &job.bitmap, job.params, job.progress); }

void SaveImage(ImageJob& job) { WriteBehindHeader(job, kHeaderTag, WriteImage); }

}  // namespace

constexpr FormatDriver kTIFFDriver{ioTIFF,    "TIF;TIFF;FAX;G3F;G3N",         LoadImage, ReadParams,
                                   SaveImage, /*saves_any_pixel_format=*/true};

}  // namespace reelpost::image

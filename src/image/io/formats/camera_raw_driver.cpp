#include "image/codecs/camera_raw/camera_raw.h"
#include "image/io/detection.h"
#include "image/io/file_formats.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

void LoadImage(ImageJob& job) {
    // A format added at run time may claim the extension; then its reader, or detection, takes the stream.
    TIOFileType id = FormatIdByExtension(u"RAW");
    if (id != ioCameraRAW) {
        if (id == ioUnknown) id = DetectStreamFormat(job.stream);
        const FormatDriver* driver = FindDriver(id);
        if (id == ioCameraRAW || !driver || !driver->load) return job.progress.Abort();
        job.params.FileType = id;
        return driver->load(job);
    }
    ReadCameraRAWStream(job.stream, job.bitmap, job.params, job.progress, /*params_only=*/false);
}

void ReadParams(ImageJob& job) {
    ReadCameraRAWStream(job.stream, job.bitmap, job.params, job.progress, /*params_only=*/true);
}

}  // namespace

constexpr FormatDriver kCameraRAWDriver{ioCameraRAW, "", LoadImage, ReadParams};

}  // namespace reelpost::image

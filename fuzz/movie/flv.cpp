#include "movie/flash_movie.h"
#include "movie/flash_video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    try {
        movie::TFLVData flv(std::make_unique<ViewStream>(ByteSpan(data, size)));
        for (int i = 0; i < flv.VideoFrameCount(); ++i)
            flv.ReadData(flv.VideoFrame(i).DataOffset, flv.VideoFrame(i).Size);
        for (int i = 0; i < flv.AudioFrameCount() + 1 && flv.AudioFrameCount() > 0; ++i) flv.AudioFrame(i);
        if (flv.MetaData() != nullptr)
            for (int i = 0; i < int(movie::FLVMetaNames.size()); ++i) flv.MetaData()->GetProperty(i);
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}

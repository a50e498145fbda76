#include "movie/media/wave_reader.h"
#include "swf/io/bits_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    try {
        movie::TWaveReader reader(std::make_unique<ViewStream>(ByteSpan(data, size)), ".mp3");
        TMemoryStream out;
        swf::TBitsEngine engine(out);
        int next = 0;
        for (int block = 0; block < 4; ++block) next = reader.WriteMP3Frames(engine, next, size % 2 == 0, 3);
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}

#include "movie/media/wave_reader.h"
#include "swf/io/bits_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    try {
        movie::TWaveReader reader(std::make_unique<ViewStream>(ByteSpan(data, size)), ".wav");
        TMemoryStream out;
        swf::TBitsEngine engine(out);
        const int bits = 2 + size % 4;
        if (reader.FormatTag() == movie::wfMSADPCM) {
            reader.WriteAllADPCM(engine, bits);
            for (int block = 0; block < 4; ++block) reader.WriteADPCMBlock(engine, 1000, true, bits);
        } else if (reader.FormatTag() == movie::wfPCM) {
            for (int block = 0; block < 4; ++block) reader.WritePCMBlock(engine, 4000, true, block % 2 ? bits : 0);
        } else {
            reader.WriteMP3Frames(engine, 0, true, 8);
        }
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}

#include "movie/flash_image.h"
#include "swf/io/bits_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    try {
        ViewStream file(ByteSpan(data, size));
        movie::TFlashImage image(nullptr);
        image.LoadFromStream(file);
        image.SetAlphaIndex(0, 0);
        TMemoryStream out;
        swf::TBitsEngine engine(out);
        image.WriteToStream(engine);
        TMemoryStream saved;
        image.GetBitmap().SaveToStream(saved);
    } catch (const Exception&) {
        // Refusing is fine; only crashes, hangs and huge allocations are faults.
    }
    return 0;
}

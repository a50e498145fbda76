// Loads, composes, optimizes and saves any bytes as a GIF picture.

#include "picture/gif_picture.h"
#include "picture/gif_painter.h"
#include "platform/base/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    using namespace reelpost::picture;
    try {
        TGIFPicture image;
        ViewStream in({data, size});
        image.LoadFromStream(in);
        // Compose only what stays small, so that the fuzzer explores the format rather than memory.
        if (int64_t{image.Width()} * image.Height() <= 1 << 16) {
            for (int i = 0; i < image.Images().Count() && i < 8; ++i) ComposeFrame(image, i, clBlack);
            image.Optimize({gofCrop, gofMerge, gofCleanup, gofSortColorMaps}, grmNone, 8, gdkNearest);
        }
        if (!image.Empty()) {
            TMemoryStream out;
            image.SaveToStream(out);
        }
    } catch (const Exception&) {
    }
    return 0;
}

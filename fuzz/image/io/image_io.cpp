// Content detection, stream headers and the composition of GIF frames.

#include "image/io/image_io.h"

using namespace reelpost;
using namespace reelpost::image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TImageIO io;
    io.FormatParams().SetImageIndex(size % 4);
    io.SetNativePixelFormat(size & 4);
    int finishes = 0;
    io.OnFinishWork = [&](TComponent*) { ++finishes; };
    try {
        io.LoadFromBuffer({data, size});
    } catch (const Exception&) {
        if (!io.AbortFlag()) __builtin_trap();
    }
    // A picture that declares a side of 0 loads as its parameters alone.
    const bool declared_empty = io.FormatParams().Width == 0 || io.FormatParams().Height == 0;
    // A layers file goes to a view that holds layers, without a finish report.
    const int reports = io.FormatParams().FileType == ioLayers ? 0 : 1;
    if (finishes != reports || (!io.AbortFlag() && io.TargetBitmap()->HasNoImage() && !declared_empty))
        __builtin_trap();
    return 0;
}

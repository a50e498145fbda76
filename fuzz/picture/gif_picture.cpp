// Loads, composes, optimizes and saves any bytes as a GIF picture, and stops where loading and composing cost more
// than the picture's screen allows.

#include <chrono>

#include "../image/codecs/read_params_and_pixels.h"
#include "picture/gif_painter.h"
#include "picture/gif_picture.h"
#include "platform/base/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    using namespace reelpost::picture;
    using image::ReadAllowance;
    TGIFPicture image;
    // Compose only what stays small, so that the fuzzer explores the format rather than memory.
    const auto small = [&] { return int64_t{image.Width()} * image.Height() <= 1 << 16; };
#ifdef REELPOST_FUZZ_COUNTS_HEAP
    image::heap_count::Start(ReadAllowance::Bytes(ReadAllowance::MostPixels(size)));
#endif
    const auto start = std::chrono::steady_clock::now();
    bool composed = false;
    try {
        ViewStream in({data, size});
        image.LoadFromStream(in);
        for (int i = 0; small() && i < image.Images().Count() && i < 8; ++i) ComposeFrame(image, i, clBlack);
        // The last frame, from all the frames before it, at any size: what showing one frame of the file costs.
        if (!image.Empty()) ComposeFrame(image, image.Images().Count() - 1, clBlack);
        composed = true;
    } catch (const Exception&) {
    }
    // A GIF's screen is its picture, whatever its frames hold.
    const int64_t pixels = composed && !image.Empty() ? int64_t{image.Width()} * image.Height() : 0;
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    int64_t peak = 0;
#ifdef REELPOST_FUZZ_COUNTS_HEAP
    peak = image::heap_count::Peak();
#endif
    if (peak > ReadAllowance::Bytes(pixels) || seconds.count() > ReadAllowance::Seconds(pixels, size)) {
        std::fprintf(stderr, "A load of %lld pixels took %lld MB of heap and %.2f s\n", static_cast<long long>(pixels),
                     static_cast<long long>(peak >> 20), seconds.count());
        std::abort();
    }
    try {
        if (composed && small())
            image.Optimize({gofCrop, gofMerge, gofCleanup, gofSortColorMaps}, grmNone, 8, gdkNearest);
        if (!image.Empty()) {
            TMemoryStream out;
            image.SaveToStream(out);
        }
    } catch (const Exception&) {
    }
    return 0;
}

// Converts a metafile, enhanced or old-style, into a movie through the drawing canvas, and writes the movie. The
// stage has the metafile's own size, as a user's conversion gives it, made smaller where it holds more than a
// megapixel. A metafile's movie takes at most 64 MB + 20 bytes and 1 s + 150 ns per stage pixel: 84 MB and 1.2 s
// here. The sanitizers take some three times the memory and ten times the time, and AddressSanitizer holds back
// 256 MB of freed memory unless told to hold less, so the fuzzer runs with
//
//   ASAN_OPTIONS=quarantine_size_mb=32 fuzz/run.sh movie_canvas MIN -rss_limit_mb=384 -malloc_limit_mb=96 -timeout=15
//
// and an input past one of these limits is a fault of the conversion.

#include <cmath>

#include "../../platform/graphics/load_metafile.h"
#include "movie/canvas/flash_canvas.h"
#include "movie/flash_movie.h"

namespace {

constexpr int64_t kMostPixels = 1'000'000;
constexpr int kMostSide = 16000;

reelpost::TSize StageOf(const reelpost::TMetafile& metafile) {
    int64_t width = metafile.Width(), height = metafile.Height();
    if (width <= 0 || height <= 0 || width > kMostSide || height > kMostSide) return {64, 48};
    if (width * height > kMostPixels) {
        const double shrink = std::sqrt(double(kMostPixels) / double(width * height));
        width = std::max<int64_t>(1, int64_t(width * shrink));
        height = std::max<int64_t>(1, int64_t(height * shrink));
    }
    return {int(width), int(height)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    TMetafile metafile;
    if (!LoadMetafile({data, size}, metafile)) return 0;
    const TSize stage = StageOf(metafile);
    movie::TFlashMovie movie(0, 0, stage.Width, stage.Height, 12, swf::scPix);
    movie.SetVersion(8);
    movie.GetBackgroundColor().SetRGB(swf::MakeSWFRGB(255, 255, 255));
    movie::TFlashCanvas& canvas = movie.GetCanvas();
    try {
        canvas.DrawMetafile({0, 0, stage.Width, stage.Height}, metafile, true);
    } catch (const movie::EMovieFull&) {
        // A drawing larger than a movie holds is refused, and said so.
        return 0;
    }
    canvas.PlaceCanvas(1, true, nullptr);
    movie.ShowFrame();
    movie.MakeStream();
    return 0;
}

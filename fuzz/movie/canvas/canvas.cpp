// Converts a metafile, enhanced or old-style, into a small movie through the drawing canvas, and writes the movie.

#include "../../platform/graphics/load_metafile.h"
#include "movie/canvas/flash_canvas.h"
#include "movie/flash_movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    TMetafile metafile;
    if (!LoadMetafile({data, size}, metafile)) return 0;
    movie::TFlashMovie movie(0, 0, 64, 48, 12, swf::scPix);
    movie::TFlashCanvas& canvas = movie.GetCanvas();
    canvas.DrawMetafile({0, 0, 64, 48}, metafile, true);
    canvas.PlaceCanvas(1, true, nullptr);
    movie.ShowFrame();
    movie.MakeStream();
    return 0;
}

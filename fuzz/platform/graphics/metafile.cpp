// Loads a metafile, enhanced or old-style, and plays it into a small bitmap, following its state.

#include "load_metafile.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace reelpost;
    TMetafile metafile;
    if (!LoadMetafile({data, size}, metafile)) return 0;
    TBitmap bitmap(48, 32, pf24bit);
    TMetafilePlayer player(metafile, bitmap.Canvas(), {-8, -8, 56, 40});
    while (player.PlayNext()) {
        (void)player.State();
        (void)player.ToDevicePixel(player.State().CurrentPosition);
    }
    return 0;
}

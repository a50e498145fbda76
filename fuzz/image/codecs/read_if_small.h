#pragma once

#include "image/codecs/common/read_target.h"
#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

/// Calls `read(stream, bitmap, params, progress, params_only)` for the parameters, and then for the pixels unless
/// there are so many that they would only slow the search. With `beyond_ordinary`, sizes beyond the ordinary go on to
/// the pixels too: no small input can plausibly hold them, so the reader must refuse them before it allocates.
template <typename Read>
int ReadIfSmall(ByteSpan file, Read read, bool beyond_ordinary = false) {
    TIOParamsVals params;
    params.NativePixelFormat = file.size() % 2 != 0;
    params.EnableAdjustOrientation = true;
    for (bool params_only : {true, false}) {
        const bool ordinary = IsPlausibleSize(params.Width, params.Height, 0);
        if (int64_t{params.Width} * params.Height > 1 << 20 && (ordinary || !beyond_ordinary)) break;
        ViewStream stream(file);
        TRasterBitmap bitmap;
        TProgressRecord progress;
        read(stream, bitmap, params, progress, params_only);
    }
    return 0;
}

}  // namespace reelpost::image

#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"
#include "platform/base/memory_stream.h"

namespace reelpost::image {

/// Calls `read(stream, bitmap, params, progress, params_only)` for the parameters, and then for the pixels unless
/// there are so many that they would only slow the search.
template <typename Read>
int ReadIfSmall(ByteSpan file, Read read) {
    TIOParamsVals params;
    params.NativePixelFormat = file.size() % 2 != 0;
    params.EnableAdjustOrientation = true;
    for (bool params_only : {true, false}) {
        if (int64_t{params.Width} * params.Height > 1 << 20) break;
        ViewStream stream(file);
        TRasterBitmap bitmap;
        TProgressRecord progress;
        read(stream, bitmap, params, progress, params_only);
    }
    return 0;
}

}  // namespace reelpost::image

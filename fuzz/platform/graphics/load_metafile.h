#pragma once

#include "platform/base/memory_stream.h"
#include "platform/graphics/metafile.h"

namespace reelpost {

/// Loads the bytes into `metafile`, enhanced or old-style; answers false when they hold no metafile.
inline bool LoadMetafile(ByteSpan bytes, TMetafile& metafile) {
    ViewStream stream(bytes);
    try {
        metafile.LoadFromStream(stream);
    } catch (const EInvalidGraphic&) {
        return false;
    }
    return true;
}

}  // namespace reelpost

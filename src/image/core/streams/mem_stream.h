#pragma once

#include "platform/base/memory_stream.h"

namespace reelpost::image {

/// Reads a block that the caller owns. Writing and resizing change nothing.
class TRasterMemStream : public ViewStream {
public:
    using ViewStream::ViewStream;

    void SetSize(int64_t) override {}
};

}  // namespace reelpost::image

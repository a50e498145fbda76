#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

/// A view that holds a stack of layers, which the I/O component hands layers files to.
class LayersHost {
public:
    virtual ~LayersHost() = default;

    /// False when the stream holds no layers; a damaged one throws.
    virtual bool LoadLayersFromStream(TStream& stream) = 0;
};

/// Whether a layers file with a version above 0 starts at the stream's position, which stays where it was.
bool IsLayersStream(TStream& stream);

}  // namespace reelpost::image

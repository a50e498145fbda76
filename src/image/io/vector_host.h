#pragma once

#include "platform/base/geometry.h"
#include "platform/base/stream.h"

namespace reelpost::image {

/// A view that holds vector objects, which the I/O component hands vector-object and layers-and-objects files to.
class VectorHost {
public:
    virtual ~VectorHost() = default;

    /// False for another header; damaged data throws.
    virtual bool LoadFromStreamIEV(TStream& stream) = 0;
    virtual bool LoadFromStreamAll(TStream& stream) = 0;
    /// From (0, 0) to one past the objects' largest right and bottom.
    virtual TRect GetObjectsExtent() const = 0;
};

}  // namespace reelpost::image

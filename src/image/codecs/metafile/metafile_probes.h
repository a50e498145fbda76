#pragma once

#include "platform/base/stream.h"

namespace reelpost::image {

/// An old-style metafile's standard header, alone or after a placeable one. Leaves the stream where it was.
bool IsWMFStream(TStream& stream);
/// An enhanced metafile's header record. Leaves the stream where it was.
bool IsEMFStream(TStream& stream);

}  // namespace reelpost::image

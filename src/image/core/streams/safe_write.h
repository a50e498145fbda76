#pragma once

#include <atomic>

#include "platform/base/stream.h"

namespace reelpost::image {

/// Sets `aborting` when the write is short, as on a full disk. Never clears it.
inline void SafeStreamWrite(TStream& stream, std::atomic<bool>& aborting, ByteSpan bytes) {
    if (!bytes.empty() && stream.Write(bytes.data(), bytes.size()) < bytes.size()) aborting = true;
}

}  // namespace reelpost::image

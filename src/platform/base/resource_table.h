#pragma once

#include "platform/base/bytes.h"

namespace reelpost::inline platform {

struct Resource {
    std::string_view name;
    ByteSpan bytes;
};

/// Files built into the program by `reelpost_resources`. Names are compared without regard to case.
struct ResourceTable {
    std::span<const Resource> entries;

    const Resource* Find(std::string_view name) const;
    /// Throws `EResNotFound`.
    ByteSpan Get(std::string_view name) const;
};

}  // namespace reelpost::inline platform

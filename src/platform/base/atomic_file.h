#pragma once

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

enum class Durability {
    kFlushToDisk,  ///< The new content survives a power cut. For what cannot be made again.
    kCached,       ///< Safe against failures of this program only. For large copies and previews.
};

/// A file written under a temporary name beside its target, which it replaces only at `Commit`.
/// Destroyed without a commit, it leaves the target as it was.
class AtomicFile : public TFileStream {
public:
    /// Throws `EFCreateError`. A link is followed, and an existing file keeps its permissions.
    explicit AtomicFile(const Path& target);
    ~AtomicFile() override;

    /// Throws `EWriteError` when this, or any earlier write, failed.
    void Commit(Durability durability = Durability::kFlushToDisk);

private:
    struct Opened {
        int handle;
        Path target;
        Path temporary;
    };
    static Opened Open(const Path& target);
    explicit AtomicFile(Opened opened);

    Path target_;
    Path temporary_;  ///< Empty once there is nothing to rename or remove.
};

void WriteFileAtomically(const Path& path, ByteSpan bytes, Durability durability = Durability::kFlushToDisk);

}  // namespace reelpost::inline platform

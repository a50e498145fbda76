#pragma once

#include <functional>

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

/// Throws to refuse a source, which it sees from its start. It need not rewind.
using SourceCheck = std::function<void(TFileStream& source)>;

/// Copies a regular file with its modification time, replacing `target` only when the copy is complete. The copy
/// takes a link's place rather than writing through it, and is readable by no one who cannot read the source; a
/// read-only copy, as a read-only source gives, is replaced as any other.
/// `on_progress` hears of every few megabytes copied. Failures throw with the file's name and the reason.
void CopyFileAtomically(const Path& source, const Path& target, const std::function<void(int64_t bytes)>& on_progress,
                        const SourceCheck& check = {});

}  // namespace reelpost::inline platform

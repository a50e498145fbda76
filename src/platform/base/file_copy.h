#pragma once

#include <functional>

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

/// Copies a regular file with its modification time, replacing `target` only when the copy is complete.
/// `on_progress` hears of every few megabytes copied. Failures throw with the file's name and the reason.
void CopyFileAtomically(const Path& source, const Path& target, const std::function<void(int64_t bytes)>& on_progress);

}  // namespace reelpost::inline platform

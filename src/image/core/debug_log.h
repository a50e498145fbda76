#pragma once

#include <filesystem>
#include <string_view>

namespace reelpost::image {

/// An existing file for `WriteDebugLog` to append to; empty for no log.
inline std::filesystem::path DebugLogFileName;

/// Appends the date, the time and `message` as one line. Throws `EInOutError` when the log cannot be written.
void WriteDebugLog(std::string_view message);

}  // namespace reelpost::image

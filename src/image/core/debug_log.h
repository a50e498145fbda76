#pragma once

#include <filesystem>
#include <string_view>

namespace reelpost::image {

/// An existing file for `WriteDebugLog` to append to; empty for no log.
inline std::filesystem::path DebugLogFileName;

/// Appends the date, the time and `message` to an existing file as one line; an empty name does nothing.
/// Throws `EInOutError` when the log cannot be written.
void AppendToLog(const std::filesystem::path& file_name, std::string_view message);

inline void WriteDebugLog(std::string_view message) { AppendToLog(DebugLogFileName, message); }

}  // namespace reelpost::image

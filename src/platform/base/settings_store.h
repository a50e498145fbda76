#pragma once

#include <optional>
#include <variant>

#include "platform/base/file_stream.h"

namespace reelpost::inline platform {

using SettingValue = std::variant<std::u16string, int32_t, Bytes>;

/// The user's settings: typed values under keys such as `\Software\Tessavine\Reelpost`, kept in one file.
///
/// Keys and names ignore case. Every call sees the file as it is now, and every change replaces it atomically
/// (throwing when it cannot). A missing, unreadable or damaged file reads as empty; a pipe or device in its place is
/// never waited for. A file that is there but cannot be read is never changed. The first change after damage keeps
/// the damaged file beside it under another name, and warns.
class SettingsStore {
public:
    /// The current user's store.
    SettingsStore();
    explicit SettingsStore(Path file) : file_(std::move(file)) {}

    bool KeyExists(std::u16string_view key) const;
    void CreateKey(std::u16string_view key);

    std::optional<SettingValue> Read(std::u16string_view key, std::u16string_view name) const;
    /// Creates the key when it is missing.
    void Write(std::u16string_view key, std::u16string_view name, const SettingValue& value);

private:
    Path file_;
};

}  // namespace reelpost::inline platform

#pragma once

#include "platform/base/settings_store.h"

namespace reelpost::unicode {

struct ERegistryException : Exception {
    using Exception::Exception;
};

/// Reads and writes the values of one open key of the user's settings. Keys are separated by "\", and one that does
/// not start with it lies below the open key.
///
/// A value of the wrong type, and a write that fails or has no open key, throw `ERegistryException`.
class TUniRegistry {
public:
    explicit TUniRegistry(SettingsStore store = {}) : store_(std::move(store)) {}

    /// When this fails, the key that was open stays open.
    bool OpenKey(std::u16string_view key, bool can_create);
    void CloseKey() { current_key_.reset(); }
    bool KeyExists(std::u16string_view key) const { return store_.KeyExists(FullKey(key)); }
    bool ValueExists(std::u16string_view name) const { return Find(name).has_value(); }

    /// Ends at the first zero unit. A missing string is empty; a missing value of any other type throws.
    std::u16string ReadString(std::u16string_view name) const;
    int32_t ReadInteger(std::u16string_view name) const;
    bool ReadBool(std::u16string_view name) const { return ReadInteger(name) != 0; }
    Bytes ReadBinaryData(std::u16string_view name) const;

    void WriteString(std::u16string_view name, std::u16string_view value) { Write(name, std::u16string(value)); }
    void WriteInteger(std::u16string_view name, int32_t value) { Write(name, value); }
    void WriteBool(std::u16string_view name, bool value) { WriteInteger(name, value); }
    void WriteBinaryData(std::u16string_view name, Bytes value) { Write(name, std::move(value)); }

private:
    std::u16string FullKey(std::u16string_view key) const;
    std::optional<SettingValue> Find(std::u16string_view name) const;
    void Write(std::u16string_view name, const SettingValue& value);

    SettingsStore store_;
    std::optional<std::u16string> current_key_;
};

}  // namespace reelpost::unicode

#include "unicode/text/uni_registry.h"

#include "platform/base/text.h"

namespace reelpost::unicode {

namespace {

[[noreturn]] void Fail(const std::string& problem, std::u16string_view name) {
    throw ERegistryException(problem + " for '" + ToUtf8(name) + "'");
}

template <typename T>
T As(const std::optional<SettingValue>& value, std::u16string_view name) {
    if (!value) Fail("Failed to get data", name);
    if (!std::holds_alternative<T>(*value)) Fail("Invalid data type", name);
    return std::get<T>(*value);
}

}  // namespace

bool TUniRegistry::OpenKey(std::u16string_view key, bool can_create) {
    const std::u16string full = FullKey(key);
    try {
        if (can_create) store_.CreateKey(full);
    } catch (const Exception&) {
        return false;
    }
    if (!store_.KeyExists(full)) return false;
    current_key_ = full;
    return true;
}

std::u16string TUniRegistry::ReadString(std::u16string_view name) const {
    const std::optional<SettingValue> value = Find(name);
    if (!value) return {};
    const auto text = As<std::u16string>(value, name);
    return text.substr(0, text.find(u'\0'));
}

int32_t TUniRegistry::ReadInteger(std::u16string_view name) const { return As<int32_t>(Find(name), name); }

Bytes TUniRegistry::ReadBinaryData(std::u16string_view name) const { return As<Bytes>(Find(name), name); }

std::u16string TUniRegistry::FullKey(std::u16string_view key) const {
    return (key.starts_with(u'\\') ? u"" : current_key_.value_or(u"") + u'\\').append(key);
}

std::optional<SettingValue> TUniRegistry::Find(std::u16string_view name) const {
    return current_key_ ? store_.Read(*current_key_, name) : std::nullopt;
}

void TUniRegistry::Write(std::u16string_view name, const SettingValue& value) {
    if (!current_key_) Fail("Failed to set data", name);
    try {
        store_.Write(*current_key_, name, value);
    } catch (const Exception&) {
        Fail("Failed to set data", name);
    }
}

}  // namespace reelpost::unicode

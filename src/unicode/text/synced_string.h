#pragma once

#include <functional>
#include <string>

namespace reelpost::unicode {

// For a wide property that shadows an 8-bit one, which others may change without its knowledge.

/// The wide value, first replaced by the 8-bit one when the two no longer agree.
const std::u16string& SyncedWideString(std::u16string& wide, std::string_view ansi);

/// Sets both. When only the wide form shows the change, the 8-bit one is emptied first, so that it changes too.
void SetSyncedWideString(std::u16string value, std::u16string& wide, std::string_view ansi,
                         const std::function<void(const std::string&)>& set_ansi);

}  // namespace reelpost::unicode

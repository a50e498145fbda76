#pragma once

#include <functional>
#include <string_view>

namespace reelpost::inline platform {

/// Opens a web link in the user's browser. `on_failure` runs later, on this thread, when no browser took it.
void OpenLink(std::u16string_view url, std::function<void()> on_failure);

}  // namespace reelpost::inline platform

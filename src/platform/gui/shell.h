#pragma once

#include <string_view>

namespace reelpost::inline platform {

/// Opens a web link in the user's browser; false when nothing could be started.
bool OpenLink(std::u16string_view url);

}  // namespace reelpost::inline platform

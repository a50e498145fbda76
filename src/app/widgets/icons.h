#pragma once

#include <QIcon>
#include <string_view>

namespace reelpost::app {

/// One of resources/icons, without its extension. It is sharp at any size, and its "currentColor" follows the theme.
QIcon Icon(std::string_view name);

}  // namespace reelpost::app

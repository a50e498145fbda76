#pragma once

#include <QWidget>

#include "platform/base/component.h"

// What the views ask of the desktop.

namespace reelpost::image {

/// Whether the display is reached over a network, where animation is slow.
bool IsRemoteSession();

/// Follows the user's choice of the left or right button.
bool IsPrimaryMouseButtonDown();

/// The window that shows the component or its nearest owner that is a control. 0 when there is none, or the window
/// does not exist yet.
WId OwnerWindowHandle(const TComponent* component);

}  // namespace reelpost::image

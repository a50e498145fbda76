#pragma once

#include <QLineEdit>

namespace reelpost::app {

/// Gives an edit that only the program fills the window's background, as read-only fields have on the desktop,
/// also after the palette changes.
void ShowAsReadOnly(QLineEdit& edit);

}  // namespace reelpost::app

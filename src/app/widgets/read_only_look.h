#pragma once

#include <QLineEdit>
#include <functional>

namespace reelpost::app {

/// Gives an edit that only the program fills the window's background, as read-only fields have on the desktop,
/// also after the palette changes.
void ShowAsReadOnly(QLineEdit& edit);

/// Gives a read-only edit the clear button that Qt gives only to editable ones. It shows while the edit holds text;
/// a click empties the edit, then calls `on_clear`.
void AddClearButton(QLineEdit& edit, std::function<void()> on_clear);

}  // namespace reelpost::app

#pragma once

#include <QWidget>
#include <string>

namespace reelpost::app {

/// Asks for an existing picture file. Cancelling gives the empty text.
std::u16string ChooseImageFile(QWidget* owner);

}  // namespace reelpost::app

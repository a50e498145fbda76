#pragma once

#include <Qt>

#include "platform/base/flag_set.h"
#include "platform/base/geometry.h"

namespace reelpost::inline platform {

enum TShiftKey { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = FlagSet<TShiftKey, uint8_t>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

/// One notch of a mouse wheel.
constexpr int kWheelDelta = 120;

struct KeyStroke {
    /// Enter on the keypad arrives as `Qt::Key_Return`, and Shift+Tab as `Qt::Key_Tab`.
    Qt::Key Key = Qt::Key_unknown;
    TShiftState Shift;
    bool OnKeypad = false;
};

TShiftState ToShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

/// The keys and buttons that are down now.
TShiftState CurrentShiftState();
/// In screen coordinates.
TPoint CursorPosition();

}  // namespace reelpost::inline platform

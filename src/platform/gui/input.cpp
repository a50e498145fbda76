#include "platform/gui/input.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

TShiftState ToShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift;
    shift.Set(ssShift, modifiers.testFlag(Qt::ShiftModifier));
    shift.Set(ssAlt, modifiers.testFlag(Qt::AltModifier));
    shift.Set(ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    shift.Set(ssLeft, buttons.testFlag(Qt::LeftButton));
    shift.Set(ssRight, buttons.testFlag(Qt::RightButton));
    shift.Set(ssMiddle, buttons.testFlag(Qt::MiddleButton));
    return shift;
}

TShiftState CurrentShiftState() {
    return ToShiftState(QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons());
}

TPoint CursorPosition() { return ToPoint(QCursor::pos()); }

}  // namespace reelpost::inline platform

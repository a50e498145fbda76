#include "platform/gui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

std::u16string ClipboardText() { return ToWide(QGuiApplication::clipboard()->text()); }

void SetClipboardText(std::u16string_view text) { QGuiApplication::clipboard()->setText(ToQString(text)); }

}  // namespace reelpost::inline platform

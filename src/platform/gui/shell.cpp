#include "platform/gui/shell.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

bool OpenLink(std::u16string_view url) { return QDesktopServices::openUrl(QUrl(ToQString(url))); }

}  // namespace reelpost::inline platform

#include "platform/graphics/font.h"

#include <QFontInfo>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

int TFont::Size() const {
    const int characters = Height < 0 ? -Height : QFontInfo(ToQFont(*this)).pixelSize();
    return MulDiv(characters, 72, kPixelsPerInch);
}

}  // namespace reelpost::inline platform

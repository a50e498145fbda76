#include "platform/graphics/masked_blit.h"

#include <QPainter>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

void MaskedStretchBlit(TCanvas& canvas, const TRect& target, const TBitmap& source, const TBitmap& mask) {
    if (target.IsEmpty() || source.Empty()) return;
    if (mask.Width() != source.Width() || mask.Height() != source.Height() || mask.PixelFormat() != pf1bit)
        throw EInvalidOperation("The mask does not fit the bitmap");
    QImage image = ToQImage(source).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* bits = mask.ScanLine(y);
        auto* pixels = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < source.Width(); ++x) {
            if (bits[x >> 3] & (0x80 >> (x & 7))) pixels[x] = 0;
        }
    }
    canvas.Paint(target, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(ToQRect(target), image);
    });
}

}  // namespace reelpost::inline platform

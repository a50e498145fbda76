#include "image/views/raster_qt.h"

#include <QApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

QImage RasterToQImage(const TRasterBitmap& bitmap, bool with_alpha) {
    const TRasterBitmap* alpha = with_alpha ? bitmap.AlphaChannel() : nullptr;
    QImage image(bitmap.Width(), bitmap.Height(), alpha != nullptr ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    std::vector<TRGB> colors(image.width());
    for (int y = 0; y < image.height(); ++y) {
        bitmap.ReadRowAsRGB(0, y, colors);
        const uint8_t* alphas = alpha != nullptr ? alpha->RowPointer(y) : nullptr;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = PackRGB(colors[x]) | QRgb(alphas ? alphas[x] : 255) << 24;
    }
    return image;
}

TRasterBitmap QImageToRaster(const QImage& image) {
    TRasterBitmap bitmap(image.width(), image.height(), ra24RGB);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            bitmap.SetPixelRGB(x, y, MakeRGB(color.red(), color.green(), color.blue()));
            if (image.hasAlphaChannel()) bitmap.SetAlphaPixel(x, y, color.alpha());
        }
    }
    return bitmap;
}

void LoadShellIcon(std::u16string_view file_name, TRasterBitmap& bitmap) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(ToQString(file_name), QMimeDatabase::MatchExtension);
    const QIcon plain = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), plain))
            .paint(&painter, image.rect());
    }
    bitmap = QImageToRaster(image);
    // Where the icon leaves the picture clear it is white, as a picture shown without its alpha channel expects.
    const TRasterBitmap* alpha = bitmap.AlphaChannel();
    for (int y = 0; alpha != nullptr && y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if (alpha->RowPointer(y)[x] == 0) bitmap.SetPixelRGB(x, y, MakeRGB(255, 255, 255));
        }
    }
}

}  // namespace reelpost::image

#include "app/widgets/icons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <set>

namespace reelpost::app {
namespace {

/// The colours of the pixels that the icon covers whole.
std::set<QRgb> SolidColours(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y));
    return colours;
}

QImage Painted(const QIcon& icon, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

TEST(Icons, KeptPixmapsFollowThePaletteAndMatchAFreshDrawing) {
    const QPalette original = QApplication::palette();
    const QColor text = original.color(QPalette::Active, QPalette::ButtonText);
    const QIcon icon = Icon("DropDown");
    EXPECT_EQ(SolidColours(icon.pixmap(24, 24)), std::set<QRgb>{text.rgb()});
    // The kept pixmap is the one a fresh drawing gives, for this copy and for any other of the same icon.
    EXPECT_EQ(icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              Painted(icon, {24, 24}));
    EXPECT_EQ(Icon("DropDown").pixmap(24, 24).toImage(), icon.pixmap(24, 24).toImage());
    EXPECT_EQ(icon.pixmap(40, 40).size(), QSize(40, 40));

    QPalette red = original;
    red.setColor(QPalette::Active, QPalette::ButtonText, Qt::red);
    red.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::blue);
    QApplication::setPalette(red);
    EXPECT_EQ(SolidColours(icon.pixmap(24, 24)), std::set<QRgb>{QColor(Qt::red).rgb()});
    EXPECT_EQ(SolidColours(icon.pixmap(QSize(24, 24), QIcon::Disabled)), std::set<QRgb>{QColor(Qt::blue).rgb()});
    QApplication::setPalette(original);
    EXPECT_EQ(SolidColours(icon.pixmap(24, 24)), std::set<QRgb>{text.rgb()});
}

}  // namespace
}  // namespace reelpost::app

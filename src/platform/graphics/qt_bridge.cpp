#include "platform/graphics/qt_bridge.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <cstring>
#include <mutex>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/region.h"

namespace reelpost::inline platform {

namespace {

constexpr int kLargestFont = 8192;

void EnsureFontSystem() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance() != nullptr) return;
        static char program[] = "reelpost", option[] = "-platform", offscreen[] = "offscreen";
        static char* arguments[] = {program, option, offscreen, nullptr};
        static int count = 3;
        // Never destroyed: Qt does not survive being torn down among static destructors.
        [[maybe_unused]] static const auto* application = new QGuiApplication(count, arguments);
    });
}

}  // namespace

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QRegion ToQRegion(const TRegion& region) {
    std::vector<QRect> rects;
    for (const TRect& rect : region.rects_) rects.push_back(ToQRect(rect));
    QRegion result;
    result.setRects(rects.data(), rects.size());
    return result;
}

TRegion ToRegion(const QRegion& region) {
    TRegion result;
    for (const QRect& rect : region) result.rects_.push_back(ToRect(rect));
    return result;
}

QFont ToQFont(const TFont& font) {
    EnsureFontSystem();
    QFont result = QGuiApplication::font();
    if (!font.Name.empty()) result.setFamilies({ToQString(font.Name)});
    result.setBold(font.Style.Has(fsBold));
    result.setItalic(font.Style.Has(fsItalic));
    result.setUnderline(font.Style.Has(fsUnderline));
    result.setStrikeOut(font.Style.Has(fsStrikeOut));
    const int height = std::clamp(font.Height, -kLargestFont, kLargestFont);
    if (height != 0) result.setPixelSize(std::abs(height));
    if (height > 0) result.setPixelSize(std::max(1, MulDiv(height, height, QFontMetrics(result).height())));
    return result;
}

TFont ToFont(const QFont& font) {
    TFont result{.Name = ToWide(font.family()), .Height = -QFontInfo(font).pixelSize()};
    result.Style.Set(fsBold, font.bold());
    result.Style.Set(fsItalic, font.italic());
    result.Style.Set(fsUnderline, font.underline());
    result.Style.Set(fsStrikeOut, font.strikeOut());
    return result;
}

QImage ToQImage(const TBitmap& bitmap, const TRect& requested) {
    const TRect area = requested.Intersected(bitmap.Bounds());
    if (area.IsEmpty()) return {};
    QImage image(area.Width(), area.Height(), bitmap.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) throw EOutOfResources("Not enough memory for the bitmap");
    for (int y = 0; y < area.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        bitmap.ReadArgb(area.Left, area.Top + y, {row, static_cast<size_t>(area.Width())});
    }
    image.setDevicePixelRatio(bitmap.Scale());
    return image;
}

QImage ToQImage(const TBitmap& bitmap) { return ToQImage(bitmap, bitmap.Bounds()); }

void AssignQImage(TBitmap& bitmap, const QImage& image) {
    const bool has_alpha = image.hasAlphaChannel();
    const QImage rows = image.convertToFormat(has_alpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    TBitmap result(rows.width(), rows.height(), has_alpha ? pf32bit : pf24bit);
    for (int y = 0; y < rows.height(); ++y) {
        std::memcpy(result.ScanLine(y), rows.constScanLine(y), rows.width() * result.BitCount() / 8);
    }
    result.SetHasAlpha(has_alpha);
    result.SetScale(image.devicePixelRatio());
    bitmap = std::move(result);
}

}  // namespace reelpost::inline platform

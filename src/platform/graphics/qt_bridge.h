#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include "platform/base/geometry.h"
#include "platform/graphics/font.h"

namespace reelpost::inline platform {

class TBitmap;
class TRegion;

// Conversions at the edge between the program's own types and Qt's.

inline QString ToQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), text.size());
}
inline QString ToQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), utf8.size()); }
inline std::u16string ToWide(const QString& text) { return text.toStdU16String(); }

inline QPoint ToQPoint(TPoint point) { return {point.X, point.Y}; }
inline TPoint ToPoint(QPoint point) { return {point.x(), point.y()}; }
inline QRect ToQRect(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }
inline TRect ToRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

QColor ToQColor(TColor color);
inline TColor ToColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

QRegion ToQRegion(const TRegion& region);
TRegion ToRegion(const QRegion& region);

/// Starts Qt's font system, without a display, when the process has no application object yet.
QFont ToQFont(const TFont& font);
TFont ToFont(const QFont& font);

/// A copy of `area`, given in the bitmap's own pixels. It has alpha when the bitmap `HasAlpha`.
QImage ToQImage(const TBitmap& bitmap, const TRect& area);
QImage ToQImage(const TBitmap& bitmap);
/// Makes `bitmap` 32-bit with alpha when the image has any, else 24-bit.
void AssignQImage(TBitmap& bitmap, const QImage& image);

}  // namespace reelpost::inline platform

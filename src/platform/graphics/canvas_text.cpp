#include <QFontMetrics>
#include <QPainter>

#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

namespace {

constexpr int kUnbounded = 1 << 24;

int QtFlagsOf(TTextFlags flags) {
    constexpr std::pair<TTextFlag, int> kFlags[] = {
        {dtCenter, Qt::AlignHCenter},       {dtRight, Qt::AlignRight},          {dtWordBreak, Qt::TextWordWrap},
        {dtSingleLine, Qt::TextSingleLine}, {dtExpandTabs, Qt::TextExpandTabs}, {dtNoClip, Qt::TextDontClip},
    };
    int result = Qt::AlignAbsolute;
    for (const auto& [ours, qts] : kFlags) {
        if (flags.Has(ours)) result |= qts;
    }
    if (!flags.HasAny({dtCenter, dtRight})) result |= Qt::AlignLeft;
    if (!flags.Has(dtNoPrefix)) result |= Qt::TextShowMnemonic;
    if (flags.HasAll({dtSingleLine, dtVCenter})) result |= Qt::AlignVCenter;
    if (flags.HasAll({dtSingleLine, dtBottom})) result |= Qt::AlignBottom;
    return result | (flags.Has(dtRtlReading) ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

QString WithPlainLineEnds(std::u16string_view text) {
    return ToQString(text).replace("\r\n", "\n").replace('\r', '\n');
}

QString Elided(const QString& text, const QFontMetrics& metrics, int width, int qt_flags) {
    QStringList lines = text.split('\n');
    for (QString& line : lines) {
        if (metrics.size(qt_flags, line).width() > width)
            line = metrics.elidedText(line, Qt::ElideRight, width, qt_flags);
    }
    return lines.join('\n');
}

}  // namespace

void TCanvas::TextOut(int x, int y, std::u16string_view text) {
    const QFont font = ToQFont(Font);
    const QFontMetrics metrics(font);
    const QString line = ToQString(text);
    const TRect cell = TRect::At({x, y}, {metrics.horizontalAdvance(line), metrics.height()});
    PenPos = {cell.Right, y};
    // Italics and accents reach beyond their cell.
    Paint(cell.Inflated(cell.Height(), cell.Height()), [&](QPainter& painter) {
        if (Brush.Style == bsSolid) painter.fillRect(ToQRect(cell), ToQColor(Brush.Color));
        painter.setFont(font);
        painter.setPen(ToQColor(Font.Color));
        painter.drawText(x, y + metrics.ascent(), line);
    });
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::u16string_view text) {
    std::optional<TRegion> clip = ClipRegion;
    IntersectClipRect(rect);
    if (Brush.Style == bsSolid) FillRect(rect);
    TextOut(x, y, text);
    ClipRegion = std::move(clip);
}

void TCanvas::DrawText(std::u16string_view text, const TRect& rect, TTextFlags flags) {
    if (text.empty() || (rect.IsEmpty() && !flags.Has(dtNoClip))) return;
    const QFont font = ToQFont(Font);
    const int qt_flags = QtFlagsOf(flags);
    QString shown = WithPlainLineEnds(text);
    if (flags.Has(dtEndEllipsis) && (flags.Has(dtSingleLine) || !flags.Has(dtWordBreak))) {
        shown = Elided(shown, QFontMetrics(font), rect.Width(), qt_flags);
    }
    Paint(flags.Has(dtNoClip) ? ClipRect() : rect, [&](QPainter& painter) {
        if (Brush.Style == bsSolid) painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(ToQColor(Brush.Color));
        painter.setFont(font);
        painter.setPen(ToQColor(Font.Color));
        painter.drawText(ToQRect(rect), qt_flags, shown);
    });
}

TSize TCanvas::TextExtent(std::u16string_view text) const {
    if (text.empty()) return {};
    const QFontMetrics metrics(ToQFont(Font));
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

TSize TCanvas::MeasureText(std::u16string_view text, int width, TTextFlags flags) const {
    const QRect room(0, 0, flags.Has(dtWordBreak) ? width : kUnbounded, kUnbounded);
    const int qt_flags = QtFlagsOf(flags - TTextFlags{dtCenter, dtRight, dtVCenter, dtBottom});
    const QRect needed = QFontMetrics(ToQFont(Font)).boundingRect(room, qt_flags, WithPlainLineEnds(text));
    return {needed.width(), needed.height()};
}

TTextMetrics TCanvas::TextMetrics() const {
    const QFontMetrics metrics(ToQFont(Font));
    return {metrics.height(), metrics.ascent(), metrics.descent(), metrics.averageCharWidth()};
}

}  // namespace reelpost::inline platform

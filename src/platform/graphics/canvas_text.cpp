#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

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

/// The lines of wrapped text that fit into `room`, and at least one.
QString WholeLines(QString text, const QFont& font, TSize room, bool with_ellipsis) {
    const QFontMetrics metrics(font);
    const int count = std::max(1, (room.Height + metrics.leading()) / metrics.lineSpacing());
    QTextLayout layout(QString(text).replace('\n', QChar::LineSeparator), font);
    layout.beginLayout();
    QTextLine last;
    for (int i = 0; i < count; ++i) {
        last = layout.createLine();
        if (!last.isValid()) return text;
        last.setLineWidth(room.Width);
    }
    const int start = last.textStart(), end = start + last.textLength();
    if (end >= text.size()) return text;
    if (!with_ellipsis) return text.left(end);
    const QString last_line = text.mid(start, end - start).trimmed() + u'\u2026';
    const QString before = text.left(start);
    const bool at_line_start = before.isEmpty() || before.endsWith('\n');
    return before + (at_line_start ? "" : "\n") + metrics.elidedText(last_line, Qt::ElideRight, room.Width);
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
    } else if (flags.HasAll({dtEditControl, dtWordBreak})) {
        shown = WholeLines(shown, font, rect.Size(), flags.Has(dtEndEllipsis));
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

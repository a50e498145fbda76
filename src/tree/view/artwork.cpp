#include "tree/view/artwork.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_bridge.h"
#include "tree/view/back_buffer.h"

namespace reelpost::tree {

namespace {

constexpr int kImageSize = 16;
constexpr int kButtonSize = 9;
constexpr int kCursorSize = 32;

struct Inks {
    explicit Inks(bool system_colors)
        : paper(ToQColor(system_colors ? clWindow : clWhite)),
          face(ToQColor(system_colors ? clBtnFace : clSilver)),
          shadow(ToQColor(system_colors ? clBtnShadow : clGray)),
          text(ToQColor(system_colors ? clWindowText : clBlack)) {}

    QColor paper, face, shadow, text;
};

struct CheckStyle {
    std::string_view name;
    bool strong_frame;
    /// A checked box is crossed, not ticked.
    bool cross;
    double frame_width = 1;
    double corner_radius = 0;
    TColor frame_color = clNone;
    TColor mark_color = clNone;
};

constexpr CheckStyle kCheckStyles[] = {
    {.name = "TREE_CHECK_LIGHT", .strong_frame = false, .cross = false},
    {.name = "TREE_CHECK_DARK", .strong_frame = true, .cross = false},
    {.name = "TREE_TICK_LIGHT", .strong_frame = false, .cross = true},
    {.name = "TREE_TICK_DARK", .strong_frame = true, .cross = true},
    {.name = "TREE_FLAT", .strong_frame = true, .cross = false, .frame_width = 2},
    {.name = "TREE_XP",
     .strong_frame = true,
     .cross = false,
     .corner_radius = 2,
     .frame_color = RGB(44, 88, 140),
     .mark_color = RGB(40, 150, 60)},
};

const QColor kHotGlow(240, 170, 50);

TBitmap Drawn(TSize size, double scale, const std::function<void(QPainter&)>& draw) {
    TBitmap bitmap = MakeTransparentBitmap(size, scale);
    bitmap.Canvas().Paint(TRect::At({}, size), [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    });
    return bitmap;
}

TBitmap DrawnStrip(int count, double scale, const std::function<void(QPainter&, int index)>& draw) {
    return Drawn({count * kImageSize, kImageSize}, scale, [&](QPainter& painter) {
        for (int index = 0; index < count; ++index) {
            draw(painter, index);
            painter.translate(kImageSize, 0);
        }
    });
}

void FillPolygon(QPainter& painter, const QColor& color, std::initializer_list<QPointF> points) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(points.begin(), points.size());
}

void DrawCheckFrame(QPainter& painter, const CheckStyle& style, const Inks& inks, CheckImageMeaning image) {
    QColor frame = style.strong_frame ? inks.text : inks.shadow;
    if (style.frame_color != clNone) frame = ToQColor(style.frame_color);
    if (image.look == kLookHot) frame = style.frame_color != clNone ? kHotGlow : ToQColor(clHighlight);
    if (image.look == kLookDisabled) frame = inks.shadow;
    const bool shaded = image.group == kPushButton ? image.look != kLookPressed : image.look >= kLookPressed;

    painter.setPen(QPen(frame, style.frame_width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(shaded ? inks.face : inks.paper);
    const double inset = style.frame_width / 2;
    const QRectF outline = QRectF(1, 2, 13, 13).adjusted(inset, inset, -inset, -inset);
    if (image.IsRadio()) return painter.drawEllipse(outline);
    painter.drawRoundedRect(outline, style.corner_radius, style.corner_radius);
}

void DrawCheckMark(QPainter& painter, const CheckStyle& style, const Inks& inks, CheckImageMeaning image) {
    QColor ink = style.mark_color == clNone ? inks.text : ToQColor(style.mark_color);
    if (image.look == kLookDisabled) ink = inks.shadow;
    const QPen stroke(ink, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(image.group == kBoxChecked ? stroke : QPen(Qt::NoPen));
    painter.setBrush(ink);
    switch (image.group) {
        case kRadioChecked: return painter.drawEllipse(QPointF(7.5, 8.5), 2.75, 2.75);
        case kBoxMixed: return painter.drawRect(5, 6, 5, 5);
        case kPushButton: return FillPolygon(painter, ink, {{4, 7}, {11, 7}, {7.5, 11}});
        case kBoxChecked:
            if (style.cross) return painter.drawLines(QList<QLineF>{{5, 6, 10, 11}, {10, 6, 5, 11}});
            return painter.drawPolyline(QPolygonF({{4.5, 8.75}, {6.5, 11}, {10.5, 6}}));
        default: break;
    }
}

TBitmap DrawCheckStrip(const CheckStyle& style, const Inks& inks, double scale) {
    return DrawnStrip(kCheckImageCount, scale, [&](QPainter& painter, int index) {
        if (index == 0) return;
        DrawCheckFrame(painter, style, inks, CheckImageMeaning(index));
        DrawCheckMark(painter, style, inks, CheckImageMeaning(index));
    });
}

void DrawUtilityImage(QPainter& painter, const Inks& inks, int index) {
    const QColor mark = ToQColor(clHighlight);
    switch (index) {
        case kDropMarkLeft: return FillPolygon(painter, mark, {{7, 3}, {7, 13}, {0, 8}});
        case kDropMarkRight: return FillPolygon(painter, mark, {{9, 3}, {9, 13}, {16, 8}});
        case kSortDescending: return FillPolygon(painter, inks.shadow, {{3, 5}, {13, 5}, {8, 12}});
        case kSortAscending: return FillPolygon(painter, inks.shadow, {{3, 12}, {13, 12}, {8, 5}});
        case kThemedSortDescending: return FillPolygon(painter, inks.text, {{4, 6}, {12, 6}, {8, 10.5}});
        case kThemedSortAscending: return FillPolygon(painter, inks.text, {{4, 10}, {12, 10}, {8, 5.5}});
        case kHotStripLeft: return FillPolygon(painter, kHotGlow, {{0, 0}, {16, 0}, {16, 3}, {3, 3}});
        case kHotStripMiddle: return painter.fillRect(0, 0, 16, 3, kHotGlow);
        case kHotStripRight: return FillPolygon(painter, kHotGlow, {{0, 0}, {16, 0}, {13, 3}, {0, 3}});
    }
}

TBitmap DrawShadedButton(bool plus, double scale) {
    return Drawn({kButtonSize, kButtonSize}, scale, [&](QPainter& painter) {
        QLinearGradient shade(0, 2, 3, kButtonSize);
        shade.setColorAt(0, Qt::white);
        shade.setColorAt(1, QColor(196, 192, 180));
        painter.setPen(QColor(120, 145, 175));
        painter.setBrush(shade);
        painter.drawRoundedRect(QRectF(0.5, 0.5, kButtonSize - 1, kButtonSize - 1), 1.5, 1.5);
        painter.fillRect(2, 4, 5, 1, Qt::black);
        if (plus) painter.fillRect(4, 2, 1, 5, Qt::black);
    });
}

/// Arrows around a dot: bit N of `directions` stands for N eighths of a turn clockwise from north.
struct Compass {
    std::string_view name;
    uint8_t directions;
};

constexpr Compass kPanningMarks[] = {{"TREE_MOVEALL", 0x55}, {"TREE_MOVEEW", 0x44}, {"TREE_MOVENS", 0x11}};
constexpr Compass kPanningArrows[] = {{"TREE_MOVEN", 0x01},  {"TREE_MOVENE", 0x02}, {"TREE_MOVEE", 0x04},
                                      {"TREE_MOVESE", 0x08}, {"TREE_MOVES", 0x10},  {"TREE_MOVESW", 0x20},
                                      {"TREE_MOVEW", 0x40},  {"TREE_MOVENW", 0x80}};
constexpr Compass kHeaderSplit{"TREE_HEADERSPLIT", 0x44};

enum class CompassCenter { kDot, kDotOnDisc, kBar };

TBitmap DrawCompass(const Compass& compass, CompassCenter center, double scale) {
    return Drawn({kCursorSize, kCursorSize}, scale, [&](QPainter& painter) {
        painter.translate(kCursorSize / 2, kCursorSize / 2);
        if (center == CompassCenter::kDotOnDisc) {
            painter.setPen(Qt::darkGray);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QPointF(), 14.5, 14.5);
        }
        painter.setPen(Qt::white);
        painter.setBrush(Qt::black);
        center == CompassCenter::kBar ? painter.drawRect(QRectF(-1.5, -9.5, 3, 19))
                                      : painter.drawEllipse(QPointF(), 3, 3);
        for (int eighth = 0; eighth < 8; ++eighth, painter.rotate(45)) {
            if (compass.directions >> eighth & 1) painter.drawPolygon(QPolygonF({{-5.5, -6}, {5.5, -6}, {0, -12.5}}));
        }
    });
}

template <typename Entry, size_t kCount>
const Entry* FindByName(const Entry (&table)[kCount], std::string_view name) {
    const auto* found = std::ranges::find(table, name, &Entry::name);
    return found == std::end(table) ? nullptr : found;
}

[[noreturn]] void NotFound(std::string_view name) {
    throw EResNotFound("Resource " + std::string(name) + " not found");
}

}  // namespace

TBitmap LoadTreeBitmap(std::string_view name, double scale, bool system_colors) {
    const Inks inks(system_colors);
    if (const auto* style = FindByName(kCheckStyles, name)) return DrawCheckStrip(*style, inks, scale);
    if (const auto* mark = FindByName(kPanningMarks, name)) return DrawCompass(*mark, CompassCenter::kDotOnDisc, scale);
    if (name == "TREE_XPBUTTONMINUS") return DrawShadedButton(/*plus=*/false, scale);
    if (name == "TREE_XPBUTTONPLUS") return DrawShadedButton(/*plus=*/true, scale);
    if (name != "TREE_UTILITIES") NotFound(name);
    return DrawnStrip(kUtilityImageCount, scale,
                      [&](QPainter& painter, int index) { DrawUtilityImage(painter, inks, index); });
}

QCursor LoadTreeCursor(std::string_view name, double scale) {
    const bool is_split = name == kHeaderSplit.name;
    const Compass* compass = is_split ? &kHeaderSplit : FindByName(kPanningMarks, name);
    if (compass == nullptr) compass = FindByName(kPanningArrows, name);
    if (compass == nullptr) NotFound(name);
    const TBitmap picture = DrawCompass(*compass, is_split ? CompassCenter::kBar : CompassCenter::kDot, scale);
    // Without a hot spot of its own a cursor points with its centre.
    return QCursor(QPixmap::fromImage(ToQImage(picture)));
}

}  // namespace reelpost::tree

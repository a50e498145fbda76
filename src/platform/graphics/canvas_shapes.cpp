#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "platform/graphics/canvas.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

namespace {

constexpr QPainter::CompositionMode kPenModes[] = {
    QPainter::CompositionMode_SourceOver,       QPainter::RasterOp_NotSource,
    QPainter::RasterOp_NotDestination,          QPainter::RasterOp_SourceXorDestination,
    QPainter::RasterOp_NotSourceXorDestination, QPainter::RasterOp_SourceAndDestination,
    QPainter::RasterOp_SourceOrDestination,
};

/// One bit for each of the 24 pixels after which a pen style repeats, the first pixel in the highest.
constexpr int kDashPeriod = 24;
constexpr uint32_t kDashes[] = {0xFFFFFF, 0xFFFFC0, 0xE38E38, 0xFF81C0, 0xFF8E38, 0x000000, 0xFFFFFF};

constexpr BrushPattern kHatches[] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // bsHorizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // bsVertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // bsFDiagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // bsBDiagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // bsCross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // bsDiagCross
};
constexpr BrushPattern kCheckers{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

QBrush PatternBrush(const BrushPattern& pattern, QRgb zero, QRgb one) {
    QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < 8; ++x) row[x] = pattern[y] & 0x80 >> x ? one : zero;
    }
    return tile;
}

QBrush BrushOf(const CanvasState& state) {
    const QColor color = ToQColor(state.Brush.Color);
    switch (state.Brush.Style) {
        case bsSolid: return color;
        case bsClear: return Qt::NoBrush;
        case bsPattern: return PatternBrush(state.Brush.Pattern, ToQColor(state.Font.Color).rgb(), color.rgb());
        default: return PatternBrush(kHatches[state.Brush.Style - bsHorizontal], 0, color.rgb());
    }
}

QPen QtPenOf(const TPen& pen) {
    constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                        Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    const Qt::PenStyle style = pen.Width > 1 && pen.Style != psClear ? Qt::SolidLine : kStyles[pen.Style];
    return QPen(ToQColor(pen.Color), std::max(pen.Width, 1), style, Qt::RoundCap, Qt::RoundJoin);
}

/// Draws one-pixel lines exactly, carrying the dash pattern from each to the next.
class ThinLines {
public:
    ThinLines(QPainter& painter, const TCanvas& canvas)
        : painter_(painter), canvas_(canvas), clip_(canvas.ClipRect()) {}

    void Draw(TPoint from, TPoint to) {
        const int64_t dx = int64_t{to.X} - from.X, dy = int64_t{to.Y} - from.Y;
        const bool steep = std::abs(dy) > std::abs(dx);
        const int64_t length = std::abs(steep ? dy : dx);

        // Only the steps that can be seen are walked, however far the ends lie outside.
        const int64_t start = steep ? from.Y : from.X;
        const int64_t low = (steep ? clip_.Top : clip_.Left) - start,
                      high = (steep ? clip_.Bottom : clip_.Right) - start;
        const bool forward = (steep ? dy : dx) > 0;
        const int64_t last = std::min(length, forward ? high : 1 - low);
        for (int64_t step = std::max<int64_t>(0, forward ? low : 1 - high); step < last; ++step) {
            const bool is_dash = kDashes[canvas_.Pen.Style] >> (kDashPeriod - 1 - (phase_ + step) % kDashPeriod) & 1;
            Plot(from.X + Along(dx, step, length), from.Y + Along(dy, step, length), is_dash);
        }
        Flush();
        phase_ += length;
    }

private:
    /// The offset after `step` of `length` steps; a tie stays nearer the start.
    static int64_t Along(int64_t distance, int64_t step, int64_t length) {
        const int64_t offset = (static_cast<uint64_t>(std::abs(distance)) * step + (length - 1) / 2) / length;
        return distance < 0 ? -offset : offset;
    }

    /// Gathers pixels into straight runs, which are far cheaper to fill.
    void Plot(int x, int y, bool is_dash) {
        const TRect pixel{x, y, x + 1, y + 1};
        const TRect longer = run_.United(pixel);
        if (is_dash != run_is_dash_ || (longer.Width() > 1 && longer.Height() > 1)) Flush();
        run_ = run_.United(pixel);
        run_is_dash_ = is_dash;
    }

    void Flush() {
        if (!run_.IsEmpty() && (run_is_dash_ || canvas_.Brush.Style == bsSolid)) {
            painter_.fillRect(ToQRect(run_), ToQColor(run_is_dash_ ? canvas_.Pen.Color : canvas_.Brush.Color));
        }
        run_ = {};
    }

    QPainter& painter_;
    const TCanvas& canvas_;
    TRect clip_;
    int64_t phase_ = 0;
    TRect run_;
    bool run_is_dash_ = true;
};

QPolygon ToQPolygon(std::span<const TPoint> points) {
    QPolygon polygon;
    for (TPoint point : points) polygon << ToQPoint(point);
    return polygon;
}

void Stroke(QPainter& painter, const TCanvas& canvas, std::span<const TPoint> points) {
    if (canvas.Pen.Style == psClear) return;
    if (canvas.Pen.Width > 1) {
        painter.setPen(QtPenOf(canvas.Pen));
        return painter.drawPolyline(ToQPolygon(points));
    }
    ThinLines lines(painter, canvas);
    for (size_t i = 1; i < points.size(); ++i) lines.Draw(points[i - 1], points[i]);
}

TRect BoundsOf(std::span<const TPoint> points) {
    constexpr int kFar = 1 << 30;
    TRect bounds;
    for (TPoint point : points) {
        bounds = bounds.United(TRect::At({std::clamp(point.X, -kFar, kFar), std::clamp(point.Y, -kFar, kFar)}, {1, 1}));
    }
    return bounds;
}

/// Paints a shape that lies within `bounds` but for the width of the pen, in the pen's mode.
void PaintShape(TCanvas& canvas, const TRect& bounds, const std::function<void(QPainter&)>& draw) {
    canvas.Paint(bounds.Normalized().Inflated(canvas.Pen.Width + 1, canvas.Pen.Width + 1), [&](QPainter& painter) {
        painter.setCompositionMode(kPenModes[canvas.Pen.Mode]);
        painter.setPen(QtPenOf(canvas.Pen));
        painter.setBrush(BrushOf(canvas));
        draw(painter);
    });
}

/// The rectangle through the middle of a shape's outline; its right and bottom are the last pixels drawn.
TRect OutlineOf(const TRect& rect, const TPen& pen) {
    const int inset = pen.Style == psInsideFrame ? pen.Width / 2 : 0;
    const TRect r = rect.Normalized().Inflated(-inset, -inset);
    return {r.Left, r.Top, r.Right - 1, r.Bottom - 1};
}

void FillFrame(QPainter& painter, const TRect& r, const QBrush& brush) {
    for (const QRect& side : QRegion(ToQRect(r)) - ToQRegion(r.Inflated(-1, -1))) painter.fillRect(side, brush);
}

}  // namespace

void TCanvas::LineTo(int x, int y) {
    Polyline(std::array{PenPos, TPoint{x, y}});
    PenPos = {x, y};
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    PaintShape(*this, BoundsOf(points), [&](QPainter& painter) { Stroke(painter, *this, points); });
}

void TCanvas::Arc(const TRect& bounds, TPoint start, TPoint end) {
    const QRect outline = ToQRect(OutlineOf(bounds, Pen));
    const QRectF oval = outline;
    if (oval.isEmpty()) return;
    const auto angle_of = [&](TPoint p) {
        return qRadiansToDegrees(
            std::atan2((oval.center().y() - p.Y) / oval.height(), (p.X - oval.center().x()) / oval.width()));
    };
    const double from = angle_of(start), sweep = angle_of(end) - from;
    PaintShape(*this, bounds, [&](QPainter& painter) {
        // The arc is the part of the ellipse's own outline that lies between the two rays, so that both meet
        // the same pixels. A larger ellipse of the same shape reaches each ray at the same angle.
        if (sweep != 0) {
            const double reach = 4 + 4.0 * Pen.Width / std::min(oval.width(), oval.height());
            const QSizeF size = oval.size() * reach;
            QPainterPath wedge(oval.center());
            wedge.arcTo(QRectF(oval.center() - QPointF(size.width(), size.height()) / 2, size), from,
                        sweep > 0 ? sweep : sweep + 360);
            wedge.closeSubpath();
            painter.setClipPath(wedge, Qt::IntersectClip);
        }
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(outline);
    });
}

void TCanvas::Rectangle(const TRect& rect) {
    const TRect r = OutlineOf(rect, Pen);
    if (r.Width() < 0 || r.Height() < 0) return;
    PaintShape(*this, rect, [&](QPainter& painter) {
        const TRect inside = Pen.Style == psClear ? r : TRect{r.Left + 1, r.Top + 1, r.Right, r.Bottom};
        if (!inside.IsEmpty()) painter.fillRect(ToQRect(inside), painter.brush());
        if (r.IsEmpty()) {
            Stroke(painter, *this,
                   std::array{r.TopLeft(), r.BottomRight() + (r.Width() == 0 ? TPoint{0, 1} : TPoint{1, 0})});
        } else {
            Stroke(painter, *this,
                   std::array{r.TopLeft(), TPoint{r.Right, r.Top}, r.BottomRight(), TPoint{r.Left, r.Bottom},
                              r.TopLeft()});
        }
    });
}

void TCanvas::RoundRect(const TRect& rect, int corner_width, int corner_height) {
    if (corner_width <= 2 || corner_height <= 2) return Rectangle(rect);
    if (Pen.Width > 1 && Pen.Style != psClear) {
        return PaintShape(*this, rect, [&](QPainter& painter) {
            painter.drawRoundedRect(ToQRect(OutlineOf(rect, Pen)), corner_width / 2.0, corner_height / 2.0);
        });
    }
    // Without a pen the shape is a pixel smaller, and its outline takes the brush.
    const bool has_pen = Pen.Style != psClear;
    TRect o = OutlineOf(rect, Pen);
    if (!has_pen) o = {o.Left, o.Top, o.Right - 1, o.Bottom - 1};
    // Too small to be rounded, and its sides would overlap.
    if (o.Width() < 2 || o.Height() < 2) return Rectangle(rect);
    // Each corner is a quarter of one ellipse, so that all four match, and the parts lie apart. Between columns
    // `x1` and `x2`, and between rows `y1` and `y2`, the sides are straight.
    const int cw = std::min(corner_width, o.Width() + 1), ch = std::min(corner_height, o.Height() + 1);
    const int x1 = o.Left + cw / 2, x2 = o.Right - cw / 2 + 1, y1 = o.Top + ch / 2, y2 = o.Bottom - ch / 2 + 1;
    PaintShape(*this, rect, [&](QPainter& painter) {
        const QBrush brush = painter.brush();
        if (!has_pen) painter.setPen(QPen(brush, 1));
        const struct {
            TRect quarter;
            QPoint ellipse;
        } corners[] = {
            {{o.Left, o.Top, x1, y1}, {o.Left, o.Top}},
            {{x2, o.Top, o.Right + 1, y1}, {o.Right - cw + 1, o.Top}},
            {{o.Left, y2, x1, o.Bottom + 1}, {o.Left, o.Bottom - ch + 1}},
            {{x2, y2, o.Right + 1, o.Bottom + 1}, {o.Right - cw + 1, o.Bottom - ch + 1}},
        };
        for (const auto& [quarter, corner] : corners) {
            if (quarter.IsEmpty()) continue;
            painter.save();
            painter.setClipRect(ToQRect(quarter), Qt::IntersectClip);
            painter.drawEllipse(QRect(corner, QSize(cw - 1, ch - 1)));
            painter.restore();
        }
        for (const TRect& inside :
             {TRect{x1, o.Top + 1, x2, o.Bottom}, TRect{o.Left + 1, y1, x1, y2}, TRect{x2, y1, o.Right, y2}}) {
            if (!inside.IsEmpty()) painter.fillRect(ToQRect(inside), brush);
        }
        const TRect sides[] = {{x1, o.Top, x2, o.Top + 1},
                               {x1, o.Bottom, x2, o.Bottom + 1},
                               {o.Left, y1, o.Left + 1, y2},
                               {o.Right, y1, o.Right + 1, y2}};
        for (const TRect& side : sides) {
            if (side.IsEmpty()) continue;
            if (!has_pen) {
                painter.fillRect(ToQRect(side), brush);
            } else if (side.Height() == 1) {
                Stroke(painter, *this, std::array{side.TopLeft(), TPoint{side.Right, side.Top}});
            } else {
                Stroke(painter, *this, std::array{side.TopLeft(), TPoint{side.Left, side.Bottom}});
            }
        }
    });
}

void TCanvas::Ellipse(const TRect& rect) {
    if (rect.Normalized().IsEmpty()) return;
    PaintShape(*this, rect, [&](QPainter& painter) { painter.drawEllipse(ToQRect(OutlineOf(rect, Pen))); });
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    if (points.size() < 2) return;
    std::vector<TPoint> closed(points.begin(), points.end());
    closed.push_back(points.front());
    PaintShape(*this, BoundsOf(points), [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(ToQPolygon(points));
        Stroke(painter, *this, closed);
    });
}

void TCanvas::FillRect(const TRect& rect) {
    if (rect.IsEmpty()) return;
    Paint(rect, [&](QPainter& painter) { painter.fillRect(ToQRect(rect.Intersected(ClipRect())), BrushOf(*this)); });
}

void TCanvas::FrameRect(const TRect& rect) {
    if (rect.IsEmpty()) return;
    Paint(rect, [&](QPainter& painter) { FillFrame(painter, rect, BrushOf(*this)); });
}

void TCanvas::InvertRect(const TRect& rect) {
    Paint(rect, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(ToQRect(rect.Normalized()), Qt::white);
    });
}

void TCanvas::DrawFocusRect(const TRect& rect) {
    Paint(rect, [&](QPainter& painter) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        FillFrame(painter, rect.Normalized(), PatternBrush(kCheckers, qRgb(0, 0, 0), qRgb(255, 255, 255)));
    });
}

}  // namespace reelpost::inline platform

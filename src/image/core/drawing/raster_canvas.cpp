#include "image/core/drawing/raster_canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "image/core/pixels/pixel_types.h"
#include "image/core/support/angles.h"
#include "platform/base/rounding.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

namespace {

QPen PenOf(const TRasterPen& pen) {
    constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                        Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    return QPen(QColor::fromRgba(pen.GetARGB()), pen.Width(), kStyles[pen.Style()], Qt::FlatCap, Qt::MiterJoin);
}

bool IsHatch(const TRasterBrush& brush) { return brush.Style() >= bsHorizontal && brush.Style() <= bsDiagCross; }

QBrush BrushOf(const TRasterBrush& brush) {
    constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,          Qt::HorPattern,
                                          Qt::VerPattern,   Qt::FDiagPattern,     Qt::BDiagPattern,
                                          Qt::CrossPattern, Qt::DiagCrossPattern, Qt::NoBrush};
    return QBrush(QColor::fromRgba(brush.GetARGB()), kStyles[brush.Style()]);
}

void FillPath(QPainter& painter, const QPainterPath& path, const TRasterBrush& brush) {
    if (IsHatch(brush))
        painter.fillPath(path, QColor::fromRgba(ColorToARGB(brush.HatchBackColor, brush.HatchBackTransparency)));
    painter.fillPath(path, BrushOf(brush));
}

QPainterPath PathThrough(std::span<const TPoint> points) {
    QPolygonF polygon;
    for (const TPoint point : points) polygon.append(ToQPoint(point));
    QPainterPath path;
    path.addPolygon(polygon);
    return path;
}

/// From the first pixel of `rect` to its last.
QRectF OutlineOf(const TRect& rect) { return QRectF(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1); }

/// Qt measures an ellipse's angles as if it were a circle.
double DegreesOnEllipse(const QRectF& box, double direction) {
    return qRadiansToDegrees(std::atan2(std::sin(direction) * box.width(), std::cos(direction) * box.height()));
}

}  // namespace

void TRasterPen::SetWidth(float width) {
    width_ = width;
    pen_.Width = Trunc(width);
}

uint32_t TRasterPen::GetARGB() const { return ColorToARGB(Color(), Style() == psClear ? 0 : Transparency); }
uint32_t TRasterBrush::GetARGB() const { return ColorToARGB(Color(), Style() == bsClear ? 0 : Transparency); }

struct TRasterCanvas::Shape {
    QPainterPath path;
    bool filled = true;
    bool outlined = true;
    /// A rectangle or an ellipse in `box`, or a polygon, which a painter may draw in one call, faster than a path.
    enum class Figure : uint8_t { Path, Rectangle, Ellipse, Polygon } figure = Figure::Path;
    QRectF box;
    QPolygonF polygon;

    QPainterPath Path() const {
        QPainterPath whole = path;
        if (figure == Figure::Rectangle) whole.addRect(box);
        if (figure == Figure::Ellipse) whole.addEllipse(box);
        if (figure == Figure::Polygon) {
            whole.addPolygon(polygon);
            whole.closeSubpath();
        }
        return whole;
    }
};

/// Ellipses and polygons drawn in one call have the pixels of their path filled and outlined. A rectangle has them
/// when its outline is opaque, solid and one pixel wide, as it then hides the blended edge pixels of the fill, which
/// can keep to the inner pixels. A hatch needs its background first.
bool TRasterCanvas::DrawsInOneCall(const Shape& shape) const {
    if (shape.figure == Shape::Figure::Path || IsHatch(Brush)) return false;
    if (shape.figure != Shape::Figure::Rectangle) return true;
    return anti_alias_ && shape.outlined && Pen.Style() == psSolid && Pen.Width() == 1 && Pen.Transparency == 255 &&
           (Brush.Style() == bsSolid || Brush.Style() == bsClear);
}

void TRasterCanvas::Draw(const Shape& shape) {
    // A mitred corner reaches further than the pen is wide.
    const int reach = Trunc<int16_t>(Pen.Width() * 2) + 2;
    const QRectF extent = shape.figure == Shape::Figure::Path ? shape.path.controlPointRect() : shape.box;
    const TRect bounds = ToRect(extent.toAlignedRect()).Inflated(reach, reach);
    // An outline runs through the middle of its pixels.
    const double shift = anti_alias_ && shape.outlined ? 0.5 : 0;
    canvas_.PaintInRun(bounds, shift, [&](QPainter& painter) {
        if (painter.testRenderHint(QPainter::Antialiasing) != anti_alias_)
            painter.setRenderHint(QPainter::Antialiasing, anti_alias_);
        if (DrawsInOneCall(shape)) return DrawFigure(painter, shape);
        const QPainterPath path = shape.Path();
        if (shape.filled) FillPath(painter, path, Brush);
        if (shape.outlined) painter.strokePath(path, PenOf(Pen));
    });
}

void TRasterCanvas::DrawFigure(QPainter& painter, const Shape& shape) {
    QBrush brush = shape.filled ? BrushOf(Brush) : QBrush();
    if (shape.figure == Shape::Figure::Rectangle) {
        // Whole inner pixels fill without the cost of edges that blend.
        const QRectF inner = shape.box.adjusted(0.5, 0.5, -0.5, -0.5);
        if (!inner.isEmpty() && brush.style() != Qt::NoBrush) painter.fillRect(inner, brush);
        brush = QBrush();
    }
    painter.setPen(shape.outlined ? PenOf(Pen) : QPen(Qt::NoPen));
    painter.setBrush(brush);
    switch (shape.figure) {
        case Shape::Figure::Rectangle: return painter.drawRect(shape.box);
        case Shape::Figure::Ellipse: return painter.drawEllipse(shape.box);
        case Shape::Figure::Polygon: return painter.drawPolygon(shape.polygon);
        case Shape::Figure::Path: return;
    }
}

void TRasterCanvas::SetSmoothingMode(TSmoothingMode mode) {
    if (mode != smInvalid) anti_alias_ = mode == smHighQuality || mode == smAntiAlias;
}

void TRasterCanvas::SetPenPos(TPoint position) {
    position_ = position;
    if (!smooth_) canvas_.PenPos = position;
}

void TRasterCanvas::LineTo(int x, int y) {
    if (!smooth_) return canvas_.LineTo(x, y);
    DrawLine(position_.X, position_.Y, x, y);
    position_ = {x, y};
}

void TRasterCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    const TPoint ends[] = {{x1, y1}, {x2, y2}};
    smooth_ ? Polyline(ends) : canvas_.Polygon(ends);
}

void TRasterCanvas::Polyline(std::span<const TPoint> points) {
    smooth_ ? Draw({.path = PathThrough(points), .filled = false}) : canvas_.Polyline(points);
}

void TRasterCanvas::Arc(const TRect& bounds, TPoint start, TPoint end) {
    if (!smooth_) return canvas_.Arc(bounds, start, end);
    const TPoint centre{(bounds.Left + bounds.Right) / 2, (bounds.Top + bounds.Bottom) / 2};
    const QRectF box(bounds.Left, bounds.Top, bounds.Width() + 1, bounds.Height() + 1);
    const double first = DegreesOnEllipse(box, SegmentAngle(centre, start));
    double sweep = DegreesOnEllipse(box, SegmentAngle(centre, end)) - first;
    constexpr double kSameRay = 1e-5;
    if (sweep < kSameRay) sweep += 360;
    QPainterPath path;
    path.arcMoveTo(box, first);
    path.arcTo(box, first, sweep);
    Draw({.path = path, .filled = false});
}

void TRasterCanvas::FillRect(const TRect& rect) {
    if (!smooth_) return canvas_.FillRect(rect);
    QPainterPath path;
    path.addRect(ToQRect(rect));
    Draw({.path = path, .outlined = false});
}

void TRasterCanvas::Rectangle(const TRect& rect) {
    if (!smooth_) return canvas_.Rectangle(rect);
    Draw({.figure = Shape::Figure::Rectangle, .box = OutlineOf(rect)});
}

void TRasterCanvas::RoundRect(const TRect& rect, int corner_width, int corner_height) {
    if (!smooth_) return canvas_.RoundRect(rect, corner_width, corner_height);
    QPainterPath path;
    path.addRoundedRect(ToQRect(rect), corner_width / 2.0, corner_height / 2.0);
    Draw({path});
}

void TRasterCanvas::Ellipse(const TRect& rect) {
    if (!smooth_) return canvas_.Ellipse(rect);
    Draw({.figure = Shape::Figure::Ellipse, .box = OutlineOf(rect)});
}

void TRasterCanvas::Polygon(std::span<const TPoint> points) {
    if (!smooth_) return canvas_.Polygon(points);
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const TPoint point : points) polygon.append(ToQPoint(point));
    Draw({.figure = Shape::Figure::Polygon, .box = polygon.boundingRect(), .polygon = std::move(polygon)});
}

}  // namespace reelpost::image

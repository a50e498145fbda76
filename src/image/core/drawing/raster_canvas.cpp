#include "image/core/drawing/raster_canvas.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <optional>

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

/// A 32-bit pixel's channels each times `a` / 255, rounded as the painter's blending rounds them.
constexpr uint32_t ByteMul(uint32_t x, uint32_t a) {
    uint32_t t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

/// An antialiased one-pixel outline through pixel centres covers its sides whole and blends each corner twice, at
/// a half each, as the ends of the two sides that meet there.
constexpr uint32_t kHalfCover = 127;

/// The 32-bit pixels that a painter draws on, when it draws on them unclipped, unscaled and opaquely, by a whole
/// number of pixels away from where a shape's outline is given.
struct DirectPixels {
    uchar* bits = nullptr;
    qsizetype row_bytes = 0;
    int width = 0, height = 0;
    int dx = 0, dy = 0;

    static std::optional<DirectPixels> Of(const QPainter& painter) {
        const QPaintDevice* device = painter.device();
        if (device == nullptr || device->devType() != QInternal::Image || painter.hasClipping() ||
            painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
            return std::nullopt;
        const auto& image = *static_cast<const QImage*>(device);
        const QTransform transform = painter.deviceTransform();
        if (image.format() != QImage::Format_RGB32 || transform.type() > QTransform::TxTranslate) return std::nullopt;
        // The outline's centre line lies half a pixel in from the pixel edges.
        const double x = transform.dx() - 0.5, y = transform.dy() - 0.5;
        if (x != std::trunc(x) || y != std::trunc(y) || std::abs(x) > 1e6 || std::abs(y) > 1e6) return std::nullopt;
        return DirectPixels{
            const_cast<uchar*>(image.constBits()), image.bytesPerLine(), image.width(), image.height(), int(x), int(y)};
    }

    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(bits + y * row_bytes); }

    /// Sets the pixels of [left, right) by [top, bottom) that lie on the image.
    void Fill(int left, int top, int right, int bottom, uint32_t color) const {
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, width), bottom = std::min(bottom, height);
        if (left >= right) return;
        for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, color);
    }

    void BlendCorner(int x, int y, uint32_t color) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        const uint32_t cover = ByteMul(color, kHalfCover);
        uint32_t& pixel = Row(y)[x];
        for (int i = 0; i < 2; ++i) pixel = cover + ByteMul(pixel, 255 - kHalfCover);
    }
};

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

/// An opaque rectangle with a one-pixel outline of at least three pixels each way, set straight into the pixels
/// exactly as the painter would blend them, since the painter spends most of its time on the outline's sides.
bool TRasterCanvas::SetsPixelsDirectly(QPainter& painter, const Shape& shape) const {
    const QRectF& box = shape.box;
    if (shape.figure != Shape::Figure::Rectangle || !anti_alias_ || !shape.outlined || Pen.Style() != psSolid ||
        Pen.Width() != 1 || Pen.Transparency != 255 || box.width() < 2 || box.height() < 2)
        return false;
    const bool filled = shape.filled && Brush.Style() == bsSolid;
    if (filled ? Brush.Transparency != 255 : shape.filled && Brush.Style() != bsClear) return false;
    if (box.left() != std::trunc(box.left()) || box.top() != std::trunc(box.top()) ||
        box.width() != std::trunc(box.width()) || box.height() != std::trunc(box.height()) ||
        std::abs(box.left()) > 1e6 || std::abs(box.top()) > 1e6 || box.width() > 1e6 || box.height() > 1e6)
        return false;
    const std::optional<DirectPixels> pixels = DirectPixels::Of(painter);
    if (!pixels) return false;
    const int left = int(box.left()) + pixels->dx, top = int(box.top()) + pixels->dy;
    const int right = left + int(box.width()), bottom = top + int(box.height());
    const uint32_t pen = 0xff000000 | Pen.GetARGB();
    if (filled) pixels->Fill(left + 1, top + 1, right, bottom, 0xff000000 | Brush.GetARGB());
    pixels->Fill(left + 1, top, right, top + 1, pen);
    pixels->Fill(left + 1, bottom, right, bottom + 1, pen);
    pixels->Fill(left, top + 1, left + 1, bottom, pen);
    pixels->Fill(right, top + 1, right + 1, bottom, pen);
    for (const auto& [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}})
        pixels->BlendCorner(x, y, pen);
    return true;
}

void TRasterCanvas::DrawFigure(QPainter& painter, const Shape& shape) {
    if (SetsPixelsDirectly(painter, shape)) return;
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

// The records of clips, paths, lines, shapes and regions.

#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <numbers>

#include "platform/base/byte_reader.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_fields.h"
#include "platform/graphics/metafile_dib.h"
#include "platform/graphics/metafile_player.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/graphics/raster_operation.h"

namespace reelpost::inline platform {
namespace {

std::vector<QPointF> ReadPoints(ByteReader& in, uint32_t count, bool small) {
    in.Require(count, small ? 4 : 8);
    std::vector<QPointF> points(count);
    for (QPointF& p : points) {
        if (small) {
            const int16_t x = in.Read<int16_t>();
            p = QPointF(x, in.Read<int16_t>());
        } else {
            const int32_t x = in.Read<int32_t>();
            p = QPointF(x, in.Read<int32_t>());
        }
    }
    return points;
}

/// The polygon cut to a rectangle around the surface, so that whole numbers hold it and the region's scan stays
/// short. The rectangle is convex, so cutting at one side after another keeps the shape within it.
QPolygonF CutToReach(const QPolygonF& polygon, const TRect& reach) {
    struct Side {
        bool vertical;
        double at;
        bool keep_below;
    };
    const Side kSides[] = {{true, double(reach.Left), false},
                           {true, double(reach.Right), true},
                           {false, double(reach.Top), false},
                           {false, double(reach.Bottom), true}};
    QPolygonF cut;
    for (const QPointF& p : polygon) cut << QPointF(std::isfinite(p.x()) ? p.x() : 0, std::isfinite(p.y()) ? p.y() : 0);
    for (const Side& side : kSides) {
        const auto value = [&](const QPointF& p) { return side.vertical ? p.x() : p.y(); };
        const auto inside = [&](const QPointF& p) {
            return side.keep_below ? value(p) <= side.at : value(p) >= side.at;
        };
        QPolygonF kept;
        for (qsizetype i = 0; i < cut.size(); ++i) {
            const QPointF a = cut[i], b = cut[(i + 1) % cut.size()];
            if (inside(a)) kept << a;
            if (inside(a) != inside(b)) {
                const double t = (side.at - value(a)) / (value(b) - value(a));
                kept << a + (b - a) * t;
            }
        }
        cut = kept;
    }
    // Where a side is crossed by an edge of a far greater length, rounding can leave a crossing outside.
    for (QPointF& p : cut)
        p = QPointF(std::clamp(p.x(), double(reach.Left), double(reach.Right)),
                    std::clamp(p.y(), double(reach.Top), double(reach.Bottom)));
    return cut;
}

/// The pixels within `reach` that a polygon in the target's pixels covers.
TRegion AreaOf(const QPolygonF& device, Qt::FillRule rule, const TRect& reach) {
    return ToRegion(QRegion(CutToReach(device, reach).toPolygon(), rule));
}

TRegion AreaOf(const QPainterPath& device, const TRect& reach) {
    return AreaOf(device.toFillPolygon(), device.fillRule(), reach);
}

}  // namespace

bool TMetafilePlayer::PlayClipOrPathRecord(uint32_t type, ByteReader& in) {
    MetafileState& s = state_;
    switch (type) {
        // Clipping.
        case EMR_EXCLUDECLIPRECT:
        case EMR_INTERSECTCLIPRECT: {
            const TRect r = ReadRect(in);
            QPolygonF corners;
            for (const TPoint p : {r.TopLeft(), TPoint{r.Right, r.Top}, r.BottomRight(), TPoint{r.Left, r.Bottom}}) {
                const DevicePoint d = ToDevice(p.X, p.Y);
                corners << QPointF(d.X, d.Y);
            }
            CombineClip(AreaOf(corners, Qt::OddEvenFill, Reach()), type == EMR_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
            break;
        }
        case EMR_OFFSETCLIPRGN: {
            const TPoint offset = ReadPoint(in);
            // Only a clip within the meta region moves; the meta region stays where it is.
            if (!s.OwnClip) break;
            const double dx = LengthToDevice(offset.X, false), dy = LengthToDevice(offset.Y, true);
            s.OwnClip = s.OwnClip->Moved(std::clamp(RoundClamped(dx), -1 << 20, 1 << 20),
                                         std::clamp(RoundClamped(dy), -1 << 20, 1 << 20));
            BoundClip();
            break;
        }
        case EMR_EXTSELECTCLIPRGN: {
            const uint32_t size = in.Read<uint32_t>();
            const int mode = in.Read<int32_t>();
            if (size == 0) {
                if (mode == RGN_COPY) {
                    s.OwnClip.reset();
                    BoundClip();
                }
                break;
            }
            // The region is in the reference device's pixels.
            const TRegion device = ReadRegionData(in.ReadBytes(size));
            std::vector<TRect> mapped;
            const QTransform fit(fit_[0], 0, 0, fit_[2], fit_[1], fit_[3]);
            for (const TRect& r : device.Rects()) {
                const QRectF box = fit.mapRect(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)));
                mapped.push_back({RoundClamped(box.left()), RoundClamped(box.top()), RoundClamped(box.right()),
                                  RoundClamped(box.bottom())});
            }
            CombineClip(RegionOfRects(mapped), mode);
            break;
        }
        case EMR_SELECTCLIPPATH: {
            const int mode = in.Read<int32_t>();
            if (!s.PathClosed) break;
            QPainterPath path = DeviceTransform().map(CurrentPath());
            path.setFillRule(s.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
            CombineClip(AreaOf(path, Reach()), mode);
            EndPathUse();
            break;
        }

        // Paths.
        case EMR_BEGINPATH:
            s.Path.clear();
            s.PathOpen = true;
            s.PathClosed = false;
            new_figure_ = true;
            break;
        case EMR_ENDPATH:
            if (!s.PathOpen) break;
            s.PathOpen = false;
            s.PathClosed = true;
            break;
        case EMR_ABORTPATH: EndPathUse(); break;
        case EMR_CLOSEFIGURE:
            if (s.PathOpen && !s.Path.empty() && !new_figure_) {
                s.Path.back().Type |= PT_CLOSEFIGURE;
                new_figure_ = true;
            }
            break;
        case EMR_FLATTENPATH:
        case EMR_WIDENPATH:
            // The path keeps its curves: whoever fills or strokes it flattens them as it must.
            break;
        case EMR_FILLPATH:
        case EMR_STROKEANDFILLPATH:
        case EMR_STROKEPATH: {
            if (!s.PathClosed) break;
            QPainterPath path = DeviceTransform().map(CurrentPath());
            path.setFillRule(s.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
            Render(path, type != EMR_STROKEPATH, type != EMR_FILLPATH);
            EndPathUse();
            break;
        }

        default: return false;
    }
    return true;
}

bool TMetafilePlayer::PlayFigureRecord(uint32_t type, ByteReader& in) {
    MetafileState& s = state_;
    switch (type) {
        // Lines and curves.
        case EMR_MOVETOEX:
            s.CurrentPosition = ReadPoint(in);
            new_figure_ = true;
            break;
        case EMR_LINETO: {
            const TPoint to = ReadPoint(in);
            QPainterPath path(QPointF(s.CurrentPosition.X, s.CurrentPosition.Y));
            path.lineTo(to.X, to.Y);
            ContinueFigure(path);
            s.CurrentPosition = to;
            break;
        }
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
        case EMR_POLYGON:
        case EMR_POLYGON16:
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16:
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16: {
            const bool small = type >= EMR_POLYBEZIER16;
            in.Skip(16);  // bounds
            const std::vector<QPointF> points = ReadPoints(in, in.Read<uint32_t>(), small);
            if (points.empty()) break;
            const bool bezier = type == EMR_POLYBEZIER || type == EMR_POLYBEZIER16 || type == EMR_POLYBEZIERTO ||
                                type == EMR_POLYBEZIERTO16;
            const bool to = type == EMR_POLYLINETO || type == EMR_POLYLINETO16 || type == EMR_POLYBEZIERTO ||
                            type == EMR_POLYBEZIERTO16;
            // The "to" forms start from the current position and move it to their last point.
            QPainterPath path(to ? QPointF(s.CurrentPosition.X, s.CurrentPosition.Y) : points[0]);
            const size_t first = to ? 0 : 1;
            if (bezier) {
                for (size_t i = first; i + 2 < points.size(); i += 3)
                    path.cubicTo(points[i], points[i + 1], points[i + 2]);
            } else {
                for (size_t i = first; i < points.size(); ++i) path.lineTo(points[i]);
            }
            if (to) {
                const QPointF end = path.currentPosition();
                s.CurrentPosition = {RoundClamped(end.x()), RoundClamped(end.y())};
                ContinueFigure(path);
            } else {
                const bool polygon = type == EMR_POLYGON || type == EMR_POLYGON16;
                if (polygon) path.closeSubpath();
                Figure(path, polygon, polygon, true);
            }
            break;
        }
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYLINE16:
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYGON16: {
            const bool small = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
            const bool polygon = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
            in.Skip(16);
            const uint32_t figures = in.Read<uint32_t>();
            const uint32_t total = in.Read<uint32_t>();
            in.Require(figures, 4);
            std::vector<uint32_t> counts(figures);
            uint64_t sum = 0;
            for (uint32_t& count : counts) sum += count = in.Read<uint32_t>();
            if (sum != total) break;
            const std::vector<QPointF> points = ReadPoints(in, total, small);
            QPainterPath path;
            size_t next = 0;
            for (const uint32_t count : counts) {
                if (count == 0) continue;
                path.moveTo(points[next]);
                for (uint32_t i = 1; i < count; ++i) path.lineTo(points[next + i]);
                if (polygon) path.closeSubpath();
                next += count;
            }
            Figure(path, polygon, polygon, true);
            break;
        }
        case EMR_POLYDRAW:
        case EMR_POLYDRAW16: {
            in.Skip(16);
            const uint32_t count = in.Read<uint32_t>();
            const std::vector<QPointF> points = ReadPoints(in, count, type == EMR_POLYDRAW16);
            const ByteSpan kinds = in.ReadBytes(count);
            QPainterPath path(QPointF(s.CurrentPosition.X, s.CurrentPosition.Y));
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t kind = kinds[i] & ~PT_CLOSEFIGURE;
                if (kind == PT_MOVETO) {
                    path.moveTo(points[i]);
                } else if (kind == PT_LINETO) {
                    path.lineTo(points[i]);
                } else if (kind == PT_BEZIERTO && i + 2 < count) {
                    path.cubicTo(points[i], points[i + 1], points[i + 2]);
                    i += 2;
                }
                if (kinds[std::min(i, count - 1)] & PT_CLOSEFIGURE) path.closeSubpath();
            }
            const QPointF end = path.currentPosition();
            s.CurrentPosition = {RoundClamped(end.x()), RoundClamped(end.y())};
            ContinueFigure(path);
            break;
        }

        // Shapes.
        case EMR_RECTANGLE:
        case EMR_ELLIPSE:
        case EMR_ROUNDRECT: {
            const TRect r = ReadRect(in);
            const QRectF box = QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
            QPainterPath path;
            if (type == EMR_RECTANGLE) {
                path.addRect(box);
            } else if (type == EMR_ELLIPSE) {
                path.addEllipse(box);
            } else {
                const TSize corner = ReadSize(in);
                path.addRoundedRect(box, std::abs(corner.Width) / 2.0, std::abs(corner.Height) / 2.0);
            }
            Figure(path, true, true, true);
            break;
        }
        case EMR_ARC:
        case EMR_ARCTO:
        case EMR_CHORD:
        case EMR_PIE: {
            const TRect r = ReadRect(in);
            const TPoint start = ReadPoint(in), end = ReadPoint(in);
            const QRectF box = QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
            if (box.width() <= 0 || box.height() <= 0) break;
            const QPointF c = box.center();
            auto angle = [&](TPoint p) {
                return std::atan2(-(p.Y - c.y()) / box.height(), (p.X - c.x()) / box.width()) * 180 / std::numbers::pi;
            };
            const double a0 = angle(start);
            double sweep = std::fmod(angle(end) - a0 + 720, 360);
            if (sweep == 0) sweep = 360;
            // Counter-clockwise on the device unless the direction says otherwise; a flipping mapping turns it.
            const bool flipped = DeviceTransform().determinant() < 0;
            if ((s.ArcDirection == AD_CLOCKWISE) != flipped) sweep -= 360;
            if (sweep == 0) sweep = -360;
            QPainterPath path;
            if (type == EMR_PIE) {
                path.moveTo(c);
                path.arcTo(box, a0, sweep);
                path.closeSubpath();
                Figure(path, true, true, true);
            } else if (type == EMR_CHORD) {
                path.arcMoveTo(box, a0);
                path.arcTo(box, a0, sweep);
                path.closeSubpath();
                Figure(path, true, true, true);
            } else if (type == EMR_ARCTO) {
                path.moveTo(s.CurrentPosition.X, s.CurrentPosition.Y);
                path.arcTo(box, a0, sweep);
                const QPointF last = path.currentPosition();
                s.CurrentPosition = {RoundClamped(last.x()), RoundClamped(last.y())};
                ContinueFigure(path);
            } else {
                path.arcMoveTo(box, a0);
                path.arcTo(box, a0, sweep);
                Figure(path, false, false, true);
            }
            break;
        }
        case EMR_ANGLEARC: {
            const TPoint center = ReadPoint(in);
            const double radius = in.Read<uint32_t>();
            const double start = in.Read<float>(), sweep = in.Read<float>();
            if (!std::isfinite(start) || !std::isfinite(sweep)) break;
            const QRectF box(center.X - radius, center.Y - radius, 2 * radius, 2 * radius);
            QPainterPath path(QPointF(s.CurrentPosition.X, s.CurrentPosition.Y));
            path.arcTo(box, start, std::clamp(sweep, -3600.0, 3600.0));
            const QPointF last = path.currentPosition();
            s.CurrentPosition = {RoundClamped(last.x()), RoundClamped(last.y())};
            ContinueFigure(path);
            break;
        }
        case EMR_SETPIXELV: {
            const TPoint at = ReadPoint(in);
            SetPixel(at, ColorOf(in.Read<uint32_t>()));
            break;
        }
        case EMR_EXTFLOODFILL: {
            const TPoint at = ReadPoint(in);
            const TColor color = ColorOf(in.Read<uint32_t>());
            FloodFill(at, color, in.Read<uint32_t>());
            break;
        }

        // Regions, whose rectangles are logical.
        case EMR_FILLRGN:
        case EMR_FRAMERGN:
        case EMR_INVERTRGN:
        case EMR_PAINTRGN: {
            in.Skip(16);
            const uint32_t size = in.Read<uint32_t>();
            uint32_t brush_index = 0;
            TSize stroke{1, 1};
            if (type == EMR_FILLRGN || type == EMR_FRAMERGN) brush_index = in.Read<uint32_t>();
            if (type == EMR_FRAMERGN) stroke = ReadSize(in);
            const TRegion logical = ReadRegionData(in.ReadBytes(size));
            // The rectangles are apart, so that the region is the union of what each covers; each costs what it
            // covers, where a figure of them all would cost every rectangle on every row.
            const QTransform transform = DeviceTransform();
            const TRect reach = Reach();
            std::vector<TRect> covered;
            for (const TRect& r : logical.Rects()) {
                QPainterPath path;
                path.addRect(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)));
                const TRegion piece = AreaOf(transform.map(path), reach);
                covered.insert(covered.end(), piece.Rects().begin(), piece.Rects().end());
            }
            const TRegion device = RegionOfRects(covered);
            LogBrush brush = s.Brush;
            if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
                std::optional<MetafileObject> stock = StockObject(brush_index);
                const MetafileObject* object =
                    brush_index & 0x80000000 ? (stock ? &*stock : nullptr) : Object(brush_index);
                const auto* chosen = object ? std::get_if<LogBrush>(object) : nullptr;
                if (!chosen) break;
                brush = *chosen;
            }
            if (type == EMR_INVERTRGN) {
                InvertRegion(device);
            } else if (type == EMR_FRAMERGN) {
                const int w = std::clamp(RoundClamped(std::abs(LengthToDevice(stroke.Width, false))), 1, 1 << 16);
                const int h = std::clamp(RoundClamped(std::abs(LengthToDevice(stroke.Height, true))), 1, 1 << 16);
                const TRegion inner = device.Moved(w, 0)
                                          .Intersected(device.Moved(-w, 0))
                                          .Intersected(device.Moved(0, h))
                                          .Intersected(device.Moved(0, -h));
                FillRegion(device.Subtracted(inner), brush);
            } else {
                FillRegion(device, brush);
            }
            break;
        }

        default: return false;
    }
    return true;
}

}  // namespace reelpost::inline platform

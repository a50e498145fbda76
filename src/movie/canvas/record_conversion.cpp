#include <cmath>
#include <numbers>

#include "movie/canvas/flash_canvas.h"
#include "movie/canvas/record_fields.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/media/bmp_reader.h"
#include "movie/shape.h"

namespace reelpost::movie {

namespace {

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

/// The angle of a device point seen from a device centre, counter-clockwise with y pointing up, rounded up.
int AngleOf(TPoint center, TPoint point) {
    return int(std::ceil(std::atan2(double(center.Y) - point.Y, double(point.X) - center.X) * 180 / std::numbers::pi));
}

/// Points of the record, 32-bit or two 16-bit halves each.
std::vector<uint32_t> ReadPacked(ByteReader& in, uint64_t count) {
    in.Require(count, 4);
    std::vector<uint32_t> packed(count);
    for (uint32_t& value : packed) value = in.Read<uint32_t>();
    return packed;
}

bool IsSixteenBit(uint32_t type) { return type >= EMR_POLYBEZIER16 && type <= EMR_POLYDRAW16; }

/// The records that draw a figure with the pen or the brush, which a binary raster operation other than a copy
/// combines with what lies below.
bool DrawsFigure(uint32_t type) {
    return (type >= EMR_POLYBEZIER && type <= EMR_POLYPOLYGON) || (type >= EMR_ANGLEARC && type <= EMR_PIE) ||
           (type >= EMR_LINETO && type <= EMR_POLYDRAW) || (type >= EMR_FILLPATH && type <= EMR_STROKEPATH) ||
           (type >= EMR_POLYBEZIER16 && type <= EMR_POLYDRAW16) || (type >= EMR_FILLRGN && type <= EMR_PAINTRGN) ||
           type == EMR_GRADIENTFILL;
}

/// Where the region of a region record starts: after the brush of a fill, and the brush and stroke of a frame.
size_t RegionOffset(uint32_t type) { return type == EMR_FILLRGN ? 32 : type == EMR_FRAMERGN ? 40 : 28; }

constexpr uint32_t kGradientAcross = 0;
constexpr uint32_t kGradientTriangles = 2;
/// The largest side of the picture that a gradient's triangles are drawn into.
constexpr int kMostGradientSide = 2048;

/// The pixels around device points, whole pixels out.
template <typename Point>
TRect PixelsAround(const std::vector<Point>& points) {
    if (points.empty()) return {};
    double left = points[0].X, top = points[0].Y, right = left, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.X), top = std::min(top, p.Y);
        right = std::max(right, p.X), bottom = std::max(bottom, p.Y);
    }
    const auto pixel = [](double v) { return int(std::clamp(v, double(-kFarthest), double(kFarthest))); };
    return {pixel(std::floor(left)), pixel(std::floor(top)), pixel(std::ceil(right)) + 1, pixel(std::ceil(bottom)) + 1};
}

}  // namespace

bool TFlashCanvas::FigureFromReference(const TObjMFRecord& entry) {
    if (in_path_ || !DrawsFigure(entry.Type)) return false;
    const bool marked = MarkedForRaster();
    // A figure within the part that a run of marked ones has drawn shows in that part as the reference device
    // drew it, and the run goes on: records that draw in turn over the same part make one picture.
    if (!marked && drawn_by_reference_.IsEmpty()) return false;
    if (entry.Type >= EMR_FILLPATH && entry.Type <= EMR_STROKEPATH && path_shape_ == nullptr) return marked;
    const TRect drawn = DrawnByFigure(entry, marked ? 1.0 : player_->State().MiterLimit);
    if (!marked && (drawn.IsEmpty() || drawn_by_reference_.United(drawn) != drawn_by_reference_)) return false;
    if (entry.Type >= EMR_FILLPATH && entry.Type <= EMR_STROKEPATH) path_used_ = true;
    // A run of such figures shows as one part of the picture, cut once the run ends.
    if (!drawn.IsEmpty()) drawn_by_reference_ = drawn_by_reference_.United(drawn);
    position_ = ToDevice(player_->State().CurrentPosition);
    return true;
}

TRect TFlashCanvas::DrawnByFigure(const TObjMFRecord& entry, double mitres) const {
    TRect drawn;
    if (entry.Type >= EMR_FILLPATH && entry.Type <= EMR_STROKEPATH) {
        drawn = {path_shape_->GetXMin(), path_shape_->GetYMin(), path_shape_->GetXMax() + 1,
                 path_shape_->GetYMax() + 1};
    } else if (entry.Type == EMR_GRADIENTFILL) {
        drawn = PixelsAround(GradientVertices(entry.Record));
    } else if (entry.Type >= EMR_FILLRGN && entry.Type <= EMR_PAINTRGN) {
        // The region's rectangles are logical, as the figures' points are.
        const size_t at = RegionOffset(entry.Type);
        const uint32_t size = entry.Record.size() >= 28 ? LoadLE<uint32_t>(entry.Record, 24) : 0;
        if (entry.Record.size() < at || size > entry.Record.size() - at) return {};
        const TRect logical = ReadRegionData(entry.Record.subspan(at, size)).Bounds();
        drawn = PixelsAround(std::vector{
            player_->ToDevice(logical.Left, logical.Top), player_->ToDevice(logical.Right, logical.Top),
            player_->ToDevice(logical.Left, logical.Bottom), player_->ToDevice(logical.Right, logical.Bottom)});
    } else {
        std::vector<DevicePoint> points;
        for (const PathPoint& p : player_->LastFigure()) points.push_back(player_->ToDevice(p.X, p.Y));
        drawn = PixelsAround(points);
    }
    if (drawn.IsEmpty()) return {};
    // The pen reaches beyond the figure's outline by half its width, and a mitred corner by more.
    const MetafileState& state = player_->State();
    const double pen = state.Pen.IsNull() ? 0
                                          : std::max(std::abs(player_->LengthToDevice(state.Pen.Width, false)),
                                                     std::abs(player_->LengthToDevice(state.Pen.Width, true))) *
                                                std::max(1.0, mitres / 2);
    const int reach = int(std::clamp(std::ceil(pen), 1.0, double(kFarthest))) + 1;
    return drawn.Inflated(reach, reach);
}

void TFlashCanvas::PlaceDrawnByReference() {
    const TRect part = drawn_by_reference_.Intersected(output_);
    drawn_by_reference_ = {};
    if (part.IsEmpty()) return;
    TFlashImage& image = ImageFromReference(part);
    // The same pixels in the same place show through the same rectangle.
    TFlashShape*& shape = cut_shapes_[{{part.Left, part.Top, part.Right, part.Bottom}, &image}];
    if (shape == nullptr) {
        shape = &movie_->AddRectangle(part);
        FillWithPicture(*shape, image);
    }
    Place(*shape);
}

bool TFlashCanvas::ConvertFigure(const TObjMFRecord& entry, ByteReader& in) {
    const uint32_t type = entry.Type;
    switch (type) {
        case EMR_POLYGON:
        case EMR_POLYLINE:
        case EMR_POLYLINETO:
        case EMR_POLYGON16:
        case EMR_POLYLINE16:
        case EMR_POLYLINETO16:
            if (!in_path_) PolyFigure(entry, in);
            return true;
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYLINE16:
        case EMR_POLYPOLYGON16:
            if (!in_path_) PolyPolyFigure(entry, in);
            return true;
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIER16:
        case EMR_POLYBEZIERTO16:
            if (!in_path_) BezierFigure(entry, in);
            return true;
        case EMR_MOVETOEX:
        case EMR_LINETO: {
            const TPoint point = ToDevice(ReadPointL(in));
            if (in_path_) return true;
            type == EMR_MOVETOEX ? MoveToDevice(point) : LineToDevice(point);
            return true;
        }
        case EMR_RECTANGLE:
        case EMR_ELLIPSE:
        case EMR_ROUNDRECT:
            if (!in_path_ && !TurnedFigure(type)) BoxFigure(type, in);
            return true;
        case EMR_ARC:
        case EMR_ARCTO:
        case EMR_PIE:
            if (!in_path_ && !TurnedFigure(type)) ArcFigure(type, in);
            return true;
        case EMR_CHORD:
            if (!in_path_ && !TurnedFigure(type)) ChordFigure(in);
            return true;
        case EMR_ANGLEARC:
            if (!in_path_ && !TurnedFigure(type)) AngleArcFigure(in);
            return true;
        case EMR_SETPIXELV: PixelFigure(in); return true;
        case EMR_GRADIENTFILL: GradientFigure(entry, in); return true;
        default: return false;
    }
}

bool TFlashCanvas::ConvertState(const TObjMFRecord& entry, ByteReader& in) {
    switch (entry.Type) {
        case EMR_SETWINDOWEXTEX:
        case EMR_SETWORLDTRANSFORM:
        case EMR_MODIFYWORLDTRANSFORM: transform_in_use_ = true; return true;
        case EMR_SETBKMODE: transparent_ = in.Read<uint32_t>() == TRANSPARENT; return true;
        case EMR_SETPOLYFILLMODE: {
            const uint32_t mode = in.Read<uint32_t>();
            if (!in_path_) poly_fill_mode_ = int(mode);
            return true;
        }
        case EMR_SETTEXTALIGN: text_align_ = in.Read<uint32_t>(); return true;
        case EMR_SETTEXTCOLOR: text_color_ = in.Read<uint32_t>() & 0xFFFFFF; return true;
        case EMR_SETBKCOLOR: bk_color_ = in.Read<uint32_t>() & 0xFFFFFF; return true;
        case EMR_SETARCDIRECTION:
            clockwise_ = in.Read<uint32_t>() == AD_CLOCKWISE;
            world_transform_ = player_->State().WorldTransform;
            if (world_transform_.M22 < 0) clockwise_ = !clockwise_;
            return true;
        case EMR_SAVEDC: SaveDrawingState(); return true;
        case EMR_RESTOREDC:
            RestoreDrawingState();
            FollowClip();
            return true;
        case EMR_SELECTOBJECT: SelectObject(in.Read<uint32_t>()); return true;
        case EMR_DELETEOBJECT: DeleteObject(in.Read<uint32_t>()); return true;
        case EMR_CREATEPEN:
        case EMR_CREATEBRUSHINDIRECT:
        case EMR_EXTCREATEFONTINDIRECTW:
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT:
        case EMR_EXTCREATEPEN: CreateObject(entry.Type, entry, in); return true;
        default: return false;
    }
}

void TFlashCanvas::PolyFigure(const TObjMFRecord& entry, ByteReader& in) {
    const uint32_t type = entry.Type;
    const bool wide = IsSixteenBit(type);
    in.Skip(16);
    const uint32_t count = in.Read<uint32_t>();
    const std::vector<uint32_t> packed = ReadPacked(in, wide ? count : count * 2ull);
    std::vector<TPoint> raw(count);
    std::vector<TPoint> points(count);
    for (uint32_t i = 0; i < count; ++i) {
        raw[i] = wide ? TPoint{int16_t(packed[i] & 0xFFFF), int16_t(packed[i] >> 16)}
                      : TPoint{int32_t(packed[2 * i]), int32_t(packed[2 * i + 1])};
        points[i] = ToDevice(raw[i]);
    }
    if (count == 0) return;
    const bool polygon = type == EMR_POLYGON || type == EMR_POLYGON16;
    const bool continues = type == EMR_POLYLINETO || type == EMR_POLYLINETO16;
    // A single point moves the pen, unless a line runs to it from where the pen stands.
    if (count == 1 && !continues) {
        position_ = points[0];
        return;
    }
    // A line to the first point continues the figure from where the last one ended.
    const TPoint from = continues ? position_ : points[0];
    TFlashShape& shape =
        movie_->AddLine(from.X, from.Y, (continues ? points[0] : points[1]).X, (continues ? points[0] : points[1]).Y);
    for (uint32_t i = continues ? 1 : 2; i < count; ++i) shape.Edges().LineTo(points[i].X, points[i].Y);
    if (wide) shape.CalcBounds();
    if (polygon && raw.back() != raw.front()) shape.Edges().LineTo(points[0].X, points[0].Y);
    if (!wide) shape.CalcBounds();
    ApplyStyles(shape, true, polygon);
    if (type == EMR_POLYGON16 && !shape.Edges().IsClockwise() && shape.Fill1Style() != 0) {
        shape.SetFill0Style(shape.Fill1Style());
        shape.SetFill1Style(0);
    }
    Place(shape);
    if (continues) position_ = points.back();
}

void TFlashCanvas::PolyPolyFigure(const TObjMFRecord& entry, ByteReader& in) {
    const bool wide = IsSixteenBit(entry.Type);
    const bool polygons = entry.Type == EMR_POLYPOLYGON || entry.Type == EMR_POLYPOLYGON16;
    in.Skip(16);
    const uint32_t polygon_count = in.Read<uint32_t>();
    const uint32_t point_count = in.Read<uint32_t>();
    const std::vector<uint32_t> counts = ReadPacked(in, polygon_count);
    const std::vector<uint32_t> packed = ReadPacked(in, wide ? point_count : point_count * 2ull);
    std::vector<TPoint> points(point_count);
    for (uint32_t i = 0; i < point_count; ++i)
        points[i] = ToDevice(wide ? TPoint{int16_t(packed[i] & 0xFFFF), int16_t(packed[i] >> 16)}
                                  : TPoint{int32_t(packed[2 * i]), int32_t(packed[2 * i + 1])});
    TFlashShape* shape = nullptr;
    uint64_t first = 0;
    for (uint32_t polygon = 0; polygon < polygon_count && first < point_count; ++polygon) {
        // The last polygon takes the points that remain.
        const uint64_t count = polygon + 1 == polygon_count ? point_count - first
                                                            : std::min<uint64_t>(counts[polygon], point_count - first);
        if (count < 2) {
            first += count;
            continue;
        }
        const TPoint* p = points.data() + first;
        if (shape == nullptr) {
            shape = &movie_->AddLine(p[0].X, p[0].Y, p[1].X, p[1].Y);
        } else {
            shape->Edges().MoveTo(p[0].X, p[0].Y);
            shape->Edges().LineTo(p[1].X, p[1].Y);
        }
        for (uint64_t i = 2; i < count; ++i) shape->Edges().LineTo(p[i].X, p[i].Y);
        if (polygons && p[count - 1] != p[0]) shape->Edges().LineTo(p[0].X, p[0].Y);
        first += count;
    }
    if (shape == nullptr) return;
    shape->CalcBounds();
    ApplyStyles(*shape, true, polygons);
    Place(*shape);
    if (!polygons && point_count > 0) position_ = points.back();
}

void TFlashCanvas::MoveToDevice(TPoint device) {
    position_ = device;
    if (pending_polyline_ != nullptr) pending_polyline_->Edges().MoveTo(device.X, device.Y);
}

void TFlashCanvas::LineToDevice(TPoint device) {
    if (pending_polyline_ != nullptr) {
        pending_polyline_->Edges().LineTo(device.X, device.Y);
    } else {
        pending_polyline_ = &movie_->AddLine(position_.X, position_.Y, device.X, device.Y);
        ApplyStyles(*pending_polyline_, true, false);
    }
    position_ = device;
}

void TFlashCanvas::BezierFigure(const TObjMFRecord& entry, ByteReader& in) {
    const uint32_t type = entry.Type;
    const bool wide = IsSixteenBit(type);
    in.Skip(16);
    const uint32_t count = in.Read<uint32_t>();
    const std::vector<uint32_t> packed = ReadPacked(in, wide ? count : count * 2ull);
    std::vector<TPoint> points(count);
    for (uint32_t i = 0; i < count; ++i)
        points[i] = ToDevice(wide ? TPoint{int16_t(packed[i] & 0xFFFF), int16_t(packed[i] >> 16)}
                                  : TPoint{int32_t(packed[2 * i]), int32_t(packed[2 * i + 1])});
    const bool continues = type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16;
    if (points.empty()) return;
    if (wide) {
        TFlashShape& shape = movie_->AddShape();
        shape.Edges().PolyBezier(points, continues ? position_ : TPoint{-1, -1});
        if (continues) position_ = points.back();
        shape.CalcBounds();
        ApplyStyles(shape, true, false);
        Place(shape);
        return;
    }
    // Each segment is a shape of its own, stroked only. A figure that starts at its first point has one point
    // fewer for its segments.
    const size_t segments = continues ? count / 3 : (count - 1) / 3;
    TPoint start = continues ? position_ : points[0];
    for (size_t k = 0; k < segments; ++k) {
        const size_t at = continues ? 3 * k : 3 * k + 1;
        TFlashShape& shape = movie_->AddCubicBezier(start, points[at], points[at + 1], points[at + 2]);
        ApplyStyles(shape, true, false);
        Place(shape);
        start = points[at + 2];
    }
    if (continues && segments > 0) position_ = start;
}

bool TFlashCanvas::MappingTurns() const {
    constexpr double kFar = 1 << 16;
    const DevicePoint origin = player_->ToDevice(0, 0), x = player_->ToDevice(kFar, 0), y = player_->ToDevice(0, kFar);
    // Less than a pixel of slant that far out is none.
    return std::abs(x.Y - origin.Y) >= 1 || std::abs(y.X - origin.X) >= 1;
}

bool TFlashCanvas::TurnedFigure(uint32_t type) {
    if (!MappingTurns()) return false;
    const std::vector<PathPoint>& outline = player_->LastFigure();
    if (!outline.empty()) {
        const bool open = type == EMR_ARC || type == EMR_ARCTO || type == EMR_ANGLEARC;
        TFlashShape& shape = movie_->AddShape();
        TracePath(shape.Edges(), outline, nullptr);
        ApplyStyles(shape, true, !open);
        shape.CalcBounds();
        Place(shape);
    }
    if (type == EMR_ARCTO || type == EMR_ANGLEARC) position_ = ToDevice(player_->State().CurrentPosition);
    return true;
}

void TFlashCanvas::BoxFigure(uint32_t type, ByteReader& in) {
    const TRect box = RectToDevice(ReadRectL(in));
    if (type == EMR_RECTANGLE) {
        TFlashShape& shape = movie_->AddRectangle(box);
        ApplyStyles(shape, true, true);
        Place(shape);
        return;
    }
    TRect r = Normalized(box);
    if (type == EMR_ELLIPSE) {
        if (r.Width() == 0) ++r.Right;
        if (r.Height() == 0) ++r.Bottom;
        TFlashShape& shape = movie_->AddEllipse(r);
        ApplyStyles(shape, true, true);
        Place(shape);
        return;
    }
    const TPoint corner = ReadPointL(in);
    TFlashShape& shape = movie_->AddShape();
    shape.SetBounds(box.Left, box.Top, box.Right, box.Bottom);
    shape.Edges().MoveTo(r.Left, r.Top);
    shape.Edges().RoundRect(r.Width(), r.Height(), std::abs(SizeAlongAxis(corner.X / 2, false)),
                            std::abs(SizeAlongAxis(corner.Y / 2, true)));
    ApplyStyles(shape, true, true);
    shape.CalcBounds();
    Place(shape);
}

void TFlashCanvas::ArcFigure(uint32_t type, ByteReader& in) {
    const TRect box = ReadRectL(in);
    TPoint start = ReadPointL(in), end = ReadPointL(in);
    const TPoint original_end = ToDevice(end);
    if (clockwise_) std::swap(start, end);
    const TRect r = RectToDevice(box);
    int rx = LengthToDevice((box.Right - box.Left) / 2, false);
    int ry = LengthToDevice((box.Bottom - box.Top) / 2, true);
    if (type != EMR_PIE && (rx == 0 || ry == 0)) return;
    const TPoint center{r.Left + rx, r.Top + ry};
    const int a = AngleOf(center, ToDevice(start)), b = AngleOf(center, ToDevice(end));
    // The angles are the device's; a mapping that flips an axis must not mirror the curve against them.
    rx = std::abs(rx);
    ry = std::abs(ry);
    TFlashShape& shape = movie_->AddShape();
    if (type == EMR_PIE) {
        shape.Edges().MoveTo(center.X, center.Y);
        shape.Edges().Pie(rx, ry, float(a), float(b), false);
        shape.CalcBounds();
        ApplyStyles(shape, true, true);
        Place(shape);
        return;
    }
    if (type == EMR_ARCTO) {
        // The figure runs on from the current position to where the arc begins.
        const int first = clockwise_ ? b : a;
        const TPoint begin{center.X + int(std::trunc(std::cos(Radians(first)) * rx)),
                           center.Y - int(std::trunc(std::sin(Radians(first)) * ry))};
        if (begin != position_) {
            shape.Edges().MoveTo(position_.X, position_.Y);
            shape.Edges().LineTo(begin.X, begin.Y);
        }
    }
    shape.Edges().Arc(center.X, center.Y, rx, ry, float(a), float(b), false, false);
    ApplyStyles(shape, true, false);
    shape.CalcBounds();
    Place(shape);
    if (type == EMR_ARCTO) {
        const int last = AngleOf(center, original_end);
        position_ = {center.X + int(std::trunc(std::cos(Radians(last)) * rx)),
                     center.Y - int(std::trunc(std::sin(Radians(last)) * ry))};
    }
}

void TFlashCanvas::ChordFigure(ByteReader& in) {
    const TRect box = ReadRectL(in);
    TPoint start = ReadPointL(in), end = ReadPointL(in);
    if (clockwise_) std::swap(start, end);
    const TRect r = RectToDevice(box);
    const int rx = LengthToDevice((box.Right - box.Left) / 2, false);
    const int ry = LengthToDevice((box.Bottom - box.Top) / 2, true);
    if (rx == 0 || ry == 0) return;
    const TPoint center{r.Left + rx, r.Top + ry};
    const int a = AngleOf(center, ToDevice(start)), b = AngleOf(center, ToDevice(end));
    TFlashShape& shape = movie_->AddShape();
    // The closing line is the chord.
    shape.Edges().Arc(center.X, center.Y, std::abs(rx), std::abs(ry), float(a), float(b), true, false);
    shape.CalcBounds();
    ApplyStyles(shape, true, true);
    Place(shape);
}

void TFlashCanvas::AngleArcFigure(ByteReader& in) {
    const TPoint center_logical = ReadPointL(in);
    const uint32_t radius = in.Read<uint32_t>();
    const float start_angle = in.Read<float>();
    const float sweep_angle = std::clamp(in.Read<float>(), -3600.0f, 3600.0f);
    if (!std::isfinite(start_angle) || !std::isfinite(sweep_angle) || radius > INT32_MAX) return;
    const TPoint center = ToDevice(center_logical);
    const int rx = std::abs(SizeAlongAxis(int(radius), false));
    const int ry = std::abs(SizeAlongAxis(int(radius), true));
    const auto logical_at = [&](double degrees) {
        return TPoint{int(std::lround(center_logical.X + std::cos(Radians(degrees)) * radius)),
                      int(std::lround(center_logical.Y - std::sin(Radians(degrees)) * radius))};
    };
    // A mapping that flips one axis turns the arc the other way on the device.
    const bool counter_clockwise = (sweep_angle >= 0) != MappingFlips();
    const TPoint start = ToDevice(logical_at(start_angle));
    const TPoint end = ToDevice(logical_at(double(start_angle) + sweep_angle));
    const int a = AngleOf(center, start);
    TFlashShape& shape = movie_->AddShape();
    if (start != position_) {
        shape.Edges().MoveTo(position_.X, position_.Y);
        shape.Edges().LineTo(start.X, start.Y);
    }
    const float sweep = std::abs(sweep_angle);
    if (sweep > 0 && rx > 0 && ry > 0) {
        if (counter_clockwise)
            shape.Edges().Arc(center.X, center.Y, rx, ry, float(a), float(a) + sweep, false, false);
        else
            shape.Edges().Arc(center.X, center.Y, rx, ry, float(-a), float(-a) + sweep, false, true);
    }
    ApplyStyles(shape, true, false);
    shape.CalcBounds();
    Place(shape);
    position_ = end;
}

void TFlashCanvas::PixelFigure(ByteReader& in) {
    const TPoint point = ToDevice(ReadPointL(in));
    const TColor color = in.Read<uint32_t>() & 0xFFFFFF;
    TFlashShape& shape = movie_->AddShape();
    shape.Edges().MoveTo(point.X, point.Y);
    // A stroke of nine twips down and right stands for the pixel.
    movie_->SetSystemCoord(swf::scTwips);
    shape.Edges().LineDelta(9, 9);
    movie_->SetSystemCoord(swf::scPix);
    shape.SetLineStyleRGB(1, swf::ColorToSWFRGB(color));
    shape.CalcBounds();
    Place(shape);
}

std::vector<GradientVertex> TFlashCanvas::GradientVertices(ByteSpan record) const {
    ByteReader in(record);
    in.Skip(8 + 16);
    const uint32_t count = in.Read<uint32_t>();
    in.Skip(8);
    in.Require(count, 16);
    std::vector<GradientVertex> vertices(count);
    for (GradientVertex& vertex : vertices) {
        const TPoint logical = ReadPointL(in);
        // Each colour channel holds 16 bits, of which the high byte shows.
        const int red = in.Read<uint16_t>() >> 8, green = in.Read<uint16_t>() >> 8, blue = in.Read<uint16_t>() >> 8;
        in.Skip(2);
        const DevicePoint at = player_->ToDevice(logical.X, logical.Y);
        vertex = {at.X, at.Y, RGB(red, green, blue)};
    }
    return vertices;
}

void TFlashCanvas::GradientFigure(const TObjMFRecord& entry, ByteReader& in) {
    const std::vector<GradientVertex> vertices = GradientVertices(entry.Record);
    in.Skip(16 + 4);
    const uint32_t meshes = in.Read<uint32_t>();
    const uint32_t mode = in.Read<uint32_t>();
    in.Skip(vertices.size() * 16);
    if (mode == kGradientTriangles) return TriangleGradient(vertices, in, meshes);
    in.Require(meshes, 8);
    const auto color = [](const GradientVertex& v) { return swf::ColorToSWFRGBA(v.Color, 255); };
    for (uint32_t i = 0; i < meshes; ++i) {
        const uint32_t a = in.Read<uint32_t>(), b = in.Read<uint32_t>();
        if (a >= vertices.size() || b >= vertices.size()) continue;
        // The colours run from one corner to the other, across or down, whichever way round the corners are.
        const GradientVertex& from = vertices[a];
        const GradientVertex& to = vertices[b];
        const auto pixel = [](double v) {
            return int(std::lround(std::clamp(v, double(-kFarthest), double(kFarthest))));
        };
        const TRect box = Normalized({pixel(from.X), pixel(from.Y), pixel(to.X), pixel(to.Y)});
        if (box.IsEmpty()) continue;
        TFlashShape& shape = movie_->AddRectangle(box);
        if (mode == kGradientAcross) {
            const bool forwards = from.X <= to.X;
            shape.AddLinearGradient(color(forwards ? from : to), color(forwards ? to : from), 0);
        } else {
            // Turned downwards, a gradient's first colour stands at the bottom.
            const bool downwards = from.Y <= to.Y;
            shape.AddLinearGradient(color(downwards ? to : from), color(downwards ? from : to), 90);
        }
        Place(shape);
    }
}

bool TFlashCanvas::JoinsGradients(const TObjMFRecord& entry) const {
    return entry.Type == EMR_GRADIENTFILL && entry.Record.size() >= 36 &&
           LoadLE<uint32_t>(entry.Record, 32) == kGradientTriangles && !MarkedForRaster();
}

void TFlashCanvas::TriangleGradient(const std::vector<GradientVertex>& vertices, ByteReader& in, uint32_t meshes) {
    in.Require(meshes, 12);
    std::vector<std::array<GradientVertex, 3>> triangles;
    TRect drawn;
    for (uint32_t i = 0; i < meshes; ++i) {
        const uint32_t a = in.Read<uint32_t>(), b = in.Read<uint32_t>(), c = in.Read<uint32_t>();
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        triangles.push_back({vertices[a], vertices[b], vertices[c]});
        drawn = drawn.United(PixelsAround(std::vector(triangles.back().begin(), triangles.back().end())));
    }
    drawn = drawn.Intersected(output_);
    if (drawn.IsEmpty()) return;
    // The colours blend across each triangle, which no fill of a shape does: the triangles of a run of gradients
    // become one picture, transparent around them, unless together they would be drawn coarser than apart.
    PendingGradients& run = pending_gradients_;
    const auto coarseness = [](const TRect& r) { return std::max({r.Width(), r.Height(), kMostGradientSide}); };
    if (!run.Triangles.empty() &&
        coarseness(run.Drawn.United(drawn)) > std::max(coarseness(run.Drawn), coarseness(drawn)))
        PlaceGradients();
    run.Triangles.insert(run.Triangles.end(), triangles.begin(), triangles.end());
    run.Drawn = run.Drawn.United(drawn);
}

void TFlashCanvas::PlaceGradients() {
    PendingGradients run = std::exchange(pending_gradients_, {});
    if (run.Triangles.empty()) return;
    const TRect drawn = run.Drawn;
    // A large picture is drawn coarser and stretched.
    const double coarse = std::max(1.0, std::max(drawn.Width(), drawn.Height()) / double(kMostGradientSide));
    TBitmap picture(int(std::ceil(drawn.Width() / coarse)), int(std::ceil(drawn.Height() / coarse)), pf32bit);
    picture.SetHasAlpha(true);
    const auto local = [&](GradientVertex v) {
        return GradientVertex{(v.X - drawn.Left) / coarse, (v.Y - drawn.Top) / coarse, v.Color};
    };
    for (const auto& [a, b, c] : run.Triangles)
        FillGradientTriangle(picture, picture.Bounds(), local(a), local(b), local(c));
    TBMPReader bitmap;
    bitmap.LoadFromHandle(picture);
    TFlashImage& image = ImageFromBitmap(bitmap);
    image.SetAlphaFromBitmap(bitmap);
    TFlashShape& shape = movie_->AddRectangle(drawn);
    FillWithPicture(shape, image);
    Place(shape);
}

}  // namespace reelpost::movie

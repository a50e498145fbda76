#include "movie/edges.h"

#include <cmath>
#include <numbers>

#include "movie/flash_movie.h"
#include "movie/warned_clamp.h"
#include "platform/base/rounding.h"
#include "platform/base/text.h"
#include "swf/xml/attributes.h"

namespace reelpost::movie {

using namespace swf;

void TFlashVisualObject::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    if (const auto* visual = dynamic_cast<const TFlashVisualObject*>(&source)) NoScaling = visual->NoScaling;
}

int TFlashVisualObject::UnitFactor() const { return NoScaling || Movie() == nullptr ? 1 : Movie()->UnitFactor(); }

/// Lets the figure operations, which scale their own sizes, call the plain ones without scaling twice.
class NoScalingScope {
public:
    explicit NoScalingScope(TFlashEdges& edges) : edges_(edges), kept_(edges.no_scaling_) { edges.no_scaling_ = true; }
    ~NoScalingScope() { edges_.no_scaling_ = kept_; }
    NoScalingScope(const NoScalingScope&) = delete;
    NoScalingScope& operator=(const NoScalingScope&) = delete;

private:
    TFlashEdges& edges_;
    bool kept_;
};

namespace {

/// A star has at least two points, and at most one a degree.
constexpr int kFewestStarPoints = 2, kMostStarPoints = 360;

constexpr int kMaxStraightDelta = 65535;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

template <typename T>
T* LastAs(ShapeRecords& records) {
    return records.empty() ? nullptr : std::get_if<T>(&records.back());
}

// The eight quarter-quadrant curves of an ellipse, running clockwise on screen from the right end of its middle.
struct EllipseSigns {
    int control_x, control_y, anchor_x, anchor_y;
};
constexpr std::array<EllipseSigns, 8> kEllipseSigns{{
    {0, 1, -1, 1},
    {-1, 1, -1, 0},
    {-1, 0, -1, -1},
    {-1, -1, 0, -1},
    {0, -1, 1, -1},
    {1, -1, 1, 0},
    {1, 0, 1, 1},
    {1, 1, 0, 1},
}};
constexpr double kEllipseNear = 0.1465;
constexpr double kEllipseFar = 0.207;

/// A line through a point of a cubic, along its tangent there.
struct TBezierTangent {
    static constexpr double kVerticalSlope = 268435455.0;

    TPoint Point;
    double Slope = 0;
    double Intercept = 0;
    bool Vertical = false;
};

TBezierTangent MakeTangentLineDir(TPoint point, int dx, int dy) {
    TBezierTangent line{point};
    if (dx == 0) {
        line.Vertical = true;
        line.Slope = TBezierTangent::kVerticalSlope;
    } else {
        line.Slope = static_cast<double>(dy) / dx;
        line.Intercept = point.Y - line.Slope * point.X;
    }
    return line;
}

/// Through `from`, pointing from `toward` back to it.
TBezierTangent MakeTangentLine(TPoint from, TPoint toward) {
    return MakeTangentLineDir(from, from.X - toward.X, from.Y - toward.Y);
}

std::optional<TPoint> IntersectTangentLines(const TBezierTangent& a, const TBezierTangent& b) {
    if (a.Vertical && b.Vertical) return std::nullopt;
    if (a.Vertical) return TPoint{a.Point.X, Round(b.Slope * a.Point.X + b.Intercept)};
    if (b.Vertical) return TPoint{b.Point.X, Round(a.Slope * b.Point.X + a.Intercept)};
    if (a.Slope == b.Slope) return std::nullopt;
    const int x = Round((b.Intercept - a.Intercept) / (a.Slope - b.Slope));
    return TPoint{x, Round(a.Intercept + a.Slope * x)};
}

// Beyond this a coordinate in twips could not be drawn, and sums of a few would overflow.
constexpr int64_t kMaxCoordinate = int64_t{1} << 29;

[[noreturn, gnu::noinline]] void FailCoordinate() { throw ESWFError("A coordinate is out of range"); }

/// A value in the caller's units, in twips. Small enough to go inline into every edge that is added.
int Scale(int64_t value, int64_t factor) {
    const int64_t twips = value * factor;
    if (twips > kMaxCoordinate || twips < -kMaxCoordinate) [[unlikely]]
        FailCoordinate();
    return static_cast<int>(twips);
}

int RoundedDistance(TPoint a, TPoint b) { return Round(std::hypot(double(a.X) - b.X, double(a.Y) - b.Y)); }

double CubicBezierCoordinate(double a, double b, double c, double d, double t) {
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

int CubicBezierDerivative(double a, double b, double c, double d, double t) {
    const double e = 3 * (b - a);
    const double g = 3 * (c - b) - e;
    return Round(e + 2 * t * g + 3 * t * t * (d - a - g - e));
}

TPoint CubicPoint(const std::array<TPoint, 4>& p, double t) {
    return {Round(CubicBezierCoordinate(p[0].X, p[1].X, p[2].X, p[3].X, t)),
            Round(CubicBezierCoordinate(p[0].Y, p[1].Y, p[2].Y, p[3].Y, t))};
}

TBezierTangent CubicTangent(const std::array<TPoint, 4>& p, double t, TPoint point) {
    return MakeTangentLineDir(point, CubicBezierDerivative(p[0].X, p[1].X, p[2].X, p[3].X, t),
                              CubicBezierDerivative(p[0].Y, p[1].Y, p[2].Y, p[3].Y, t));
}

TPoint EdgeEnd(const TSWFShapeRecord& record) {
    if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) return {line->X, line->Y};
    if (const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record))
        return {curve->ControlX + curve->AnchorX, curve->ControlY + curve->AnchorY};
    return {};
}

bool IsEdge(const TSWFShapeRecord& record) {
    return std::holds_alternative<TSWFStraightEdgeRecord>(record) ||
           std::holds_alternative<TSWFCurvedEdgeRecord>(record);
}

int Scaled(const XmlNode& node, std::string_view name, int scale) {
    return node.Has(name) ? ReadCoordinate(node, name, scale) : 0;
}

TPoint ScaledPoint(const XmlNode& node, const std::string& prefix, const std::string& suffix, int scale) {
    return {Scaled(node, prefix + "X" + suffix, scale), Scaled(node, prefix + "Y" + suffix, scale)};
}

bool Named(const XmlNode& node, std::string_view name) { return SameText(node.Name(), name); }

}  // namespace

TFlashEdges::TFlashEdges(ShapeRecords& records, TFlashMovie* movie) : records_(&records), movie_(movie) {
    CurrentStyleChange().SetFillStyle1(0);
}

int TFlashEdges::UnitFactor() const { return no_scaling_ || movie_ == nullptr ? 1 : movie_->UnitFactor(); }

TSWFStyleChangeRecord& TFlashEdges::CurrentStyleChange() {
    if (auto* last = LastAs<TSWFStyleChangeRecord>(*records_)) return *last;
    return std::get<TSWFStyleChangeRecord>(records_->emplace_back(TSWFStyleChangeRecord{}));
}

TSWFStyleChangeRecord& TFlashEdges::MoveTo(int x, int y) {
    TSWFStyleChangeRecord& record = CurrentStyleChange();
    const int factor = UnitFactor();
    const TPoint target{Scale(x, factor), Scale(y, factor)};
    // A fresh path already stands where it starts.
    if (target == pen_ && records_->size() <= 1) return record;
    pen_ = subpath_start_ = target;
    record.MoveTo = target;
    return record;
}

TSWFStyleChangeRecord& TFlashEdges::MoveDelta(int dx, int dy) {
    if (dx == 0 && dy == 0) return CurrentStyleChange();
    const int factor = UnitFactor();
    NoScalingScope unscaled(*this);
    return MoveTo(pen_.X + Scale(dx, factor), pen_.Y + Scale(dy, factor));
}

bool TFlashEdges::MergeStraightEdge(int dx, int dy) {
    if (!MergeEdges) return false;
    auto* last = LastAs<TSWFStraightEdgeRecord>(*records_);
    if (last == nullptr) return false;
    const auto same_sign = [](int a, int b) { return (a < 0) == (b < 0); };
    if (last->X == 0 && dx == 0 && same_sign(last->Y, dy) && std::abs(last->Y + dy) < kMaxStraightDelta) {
        last->Y += dy;
        return true;
    }
    if (last->Y == 0 && dy == 0 && same_sign(last->X, dx) && std::abs(last->X + dx) < kMaxStraightDelta) {
        last->X += dx;
        return true;
    }
    if (dx == last->X && dy == last->Y && Round(std::hypot(2.0 * dx, 2.0 * dy)) < kMaxStraightDelta) {
        last->X *= 2;
        last->Y *= 2;
        return true;
    }
    return false;
}

TSWFStraightEdgeRecord* TFlashEdges::AddStraight(int64_t dx, int64_t dy) {
    if (dx == 0 && dy == 0) return nullptr;
    pen_ = {Scale(pen_.X + dx, 1), Scale(pen_.Y + dy, 1)};
    if (MergeStraightEdge(static_cast<int>(dx), static_cast<int>(dy))) return nullptr;
    // The record's fields hold 17 bits, so a long line is cut into equal pieces.
    const auto pieces_for = [](int64_t d) { return (std::abs(d) + kMaxStraightDelta - 1) / kMaxStraightDelta; };
    // Every piece must fit the record, so the count is not cut to a byte.
    const int count = static_cast<int>(std::max<int64_t>({pieces_for(dx), pieces_for(dy), 1}));
    if (count == 1) {
        return &std::get<TSWFStraightEdgeRecord>(
            records_->emplace_back(TSWFStraightEdgeRecord{static_cast<int32_t>(dx), static_cast<int32_t>(dy)}));
    }
    TSWFStraightEdgeRecord* added = nullptr;
    for (int i = 1; i <= count; ++i) {
        const double step_x = static_cast<double>(dx) / count, step_y = static_cast<double>(dy) / count;
        added = &std::get<TSWFStraightEdgeRecord>(records_->emplace_back(TSWFStraightEdgeRecord{
            Round(step_x * i) - Round(step_x * (i - 1)), Round(step_y * i) - Round(step_y * (i - 1))}));
    }
    return added;
}

TSWFStraightEdgeRecord* TFlashEdges::LineDelta(int dx, int dy) {
    const int64_t factor = UnitFactor();
    return AddStraight(dx * factor, dy * factor);
}

TSWFStraightEdgeRecord* TFlashEdges::LineTo(int x, int y) {
    const int64_t factor = UnitFactor();
    return AddStraight(x * factor - pen_.X, y * factor - pen_.Y);
}

TSWFCurvedEdgeRecord* TFlashEdges::AddCurve(int control_x, int control_y, int anchor_x, int anchor_y) {
    NoScalingScope unscaled(*this);
    if (control_x == 0 && control_y == 0) {
        LineDelta(anchor_x, anchor_y);
    } else if (anchor_x == 0 && anchor_y == 0) {
        LineDelta(control_x, control_y);
    } else if (control_y == 0 && anchor_y == 0) {
        LineDelta(control_x + anchor_x, 0);
    } else if (control_x == 0 && anchor_x == 0) {
        LineDelta(0, control_y + anchor_y);
    } else if (std::max({std::abs(int64_t{control_x}), std::abs(int64_t{control_y}), std::abs(int64_t{anchor_x}),
                         std::abs(int64_t{anchor_y})}) > kMaxStraightDelta) {
        // The record's fields hold 17 bits, so a long curve is drawn as its two halves.
        const int64_t cx = control_x, cy = control_y, ax = anchor_x, ay = anchor_y;
        const int c1x = int(cx / 2), c1y = int(cy / 2);
        const int a1x = int((cx + ax) / 4), a1y = int((cy + ay) / 4);
        const int c2x = int((cx + ax) / 4), c2y = int((cy + ay) / 4);
        AddCurve(c1x, c1y, a1x, a1y);
        return AddCurve(c2x, c2y, int(cx + ax - c1x - a1x - c2x), int(cy + ay - c1y - a1y - c2y));
    } else {
        pen_ = {Scale(int64_t{pen_.X} + control_x + anchor_x, 1), Scale(int64_t{pen_.Y} + control_y + anchor_y, 1)};
        return &std::get<TSWFCurvedEdgeRecord>(
            records_->emplace_back(TSWFCurvedEdgeRecord{control_x, control_y, anchor_x, anchor_y}));
    }
    return nullptr;
}

TSWFCurvedEdgeRecord* TFlashEdges::CurveDelta(int control_x, int control_y, int anchor_x, int anchor_y) {
    const int factor = UnitFactor();
    return AddCurve(Scale(control_x, factor), Scale(control_y, factor), Scale(anchor_x, factor),
                    Scale(anchor_y, factor));
}

TSWFCurvedEdgeRecord* TFlashEdges::CurveTo(int control_x, int control_y, int anchor_x, int anchor_y) {
    const int factor = UnitFactor();
    const TPoint control{Scale(control_x, factor), Scale(control_y, factor)};
    const TPoint anchor{Scale(anchor_x, factor), Scale(anchor_y, factor)};
    if (anchor == pen_) return nullptr;
    const TPoint to_control = control - pen_, to_anchor = anchor - control;
    return AddCurve(to_control.X, to_control.Y, to_anchor.X, to_anchor.Y);
}

void TFlashEdges::CloseShape() {
    if (pen_ == subpath_start_) return;
    NoScalingScope unscaled(*this);
    LineTo(subpath_start_.X, subpath_start_.Y);
}

void TFlashEdges::EndShape() { records_->emplace_back(TSWFEndShapeRecord{}); }

void TFlashEdges::Rectangle(int width, int height) {
    LineDelta(width, 0);
    LineDelta(0, height);
    LineDelta(-width, 0);
    LineDelta(0, -height);
}

void TFlashEdges::Diamond(int width, int height) {
    const int factor = UnitFactor();
    NoScalingScope unscaled(*this);
    const int hw = Scale(width, factor) / 2, hh = Scale(height, factor) / 2;
    LineDelta(hw, hh);
    LineDelta(-hw, hh);
    LineDelta(-hw, -hh);
    LineDelta(hw, -hh);
}

void TFlashEdges::EllipseSegment(int segment, int width, int height) {
    const EllipseSigns& signs = kEllipseSigns[segment];
    const bool even = segment % 2 == 0;
    const double control_k = even ? kEllipseFar : kEllipseNear;
    const double anchor_k = even ? kEllipseNear : kEllipseFar;
    CurveDelta(Trunc(signs.control_x * control_k * width), Trunc(signs.control_y * control_k * height),
               Trunc(signs.anchor_x * anchor_k * width), Trunc(signs.anchor_y * anchor_k * height));
}

void TFlashEdges::Ellipse(int width, int height) {
    const int factor = UnitFactor();
    NoScalingScope unscaled(*this);
    width = Scale(width, factor);
    height = Scale(height, factor);
    MoveDelta(width, height / 2);
    for (int segment = 0; segment < 8; ++segment) EllipseSegment(segment, width, height);
}

void TFlashEdges::RoundRect(int width, int height, int radius_x, int radius_y) {
    const int factor = UnitFactor();
    NoScalingScope unscaled(*this);
    width = Scale(width, factor);
    height = Scale(height, factor);
    radius_x = Scale(radius_x, factor);
    radius_y = Scale(radius_y, factor);
    MoveDelta(width, radius_y);
    const std::array<TPoint, 4> sides{{{0, height - 2 * radius_y},
                                       {-(width - 2 * radius_x), 0},
                                       {0, -(height - 2 * radius_y)},
                                       {width - 2 * radius_x, 0}}};
    for (int segment = 0; segment < 8; ++segment) {
        if (segment % 2 == 0) LineDelta(sides[segment / 2].X, sides[segment / 2].Y);
        EllipseSegment(segment, 2 * radius_x, 2 * radius_y);
    }
}

template <typename Visit>
void TFlashEdges::WalkArc(int radius_x, int radius_y, float start_angle, float end_angle, bool clockwise, Visit visit) {
    double end = end_angle;
    if (end < start_angle) end += 360;
    const double sweep = end - start_angle;
    const int count = std::max(1, static_cast<int>(static_cast<uint8_t>(std::ceil(sweep / 45))));
    const double step = sweep / count;
    const double k = std::cos(Radians(step / 2));
    const double direction = clockwise ? 1 : -1;
    TPoint previous;
    for (int i = 0; i <= count; ++i) {
        const double a = Radians(start_angle + i * step) * direction;
        const TPoint point{Trunc(radius_x * std::cos(a)), Trunc(radius_y * std::sin(a))};
        if (i == 0) {
            visit(point, std::optional<TPoint>{});
        } else {
            const double a2 = a - Radians(step / 2) * direction;
            const TPoint control{Trunc(std::cos(a2) * radius_x / k), Trunc(std::sin(a2) * radius_y / k)};
            visit(point, std::optional<TPoint>{control - previous});
        }
        previous = point;
    }
}

void TFlashEdges::Pie(int radius_x, int radius_y, float start_angle, float end_angle, bool clockwise) {
    const int factor = UnitFactor();
    NoScalingScope unscaled(*this);
    TPoint last;
    WalkArc(Scale(radius_x, factor), Scale(radius_y, factor), start_angle, end_angle, clockwise,
            [&](TPoint point, std::optional<TPoint> control) {
                if (control) {
                    CurveDelta(control->X, control->Y, point.X - last.X - control->X, point.Y - last.Y - control->Y);
                } else {
                    LineDelta(point.X, point.Y);
                }
                last = point;
            });
    LineDelta(-last.X, -last.Y);
}

void TFlashEdges::Arc(int center_x, int center_y, int radius_x, int radius_y, float start_angle, float end_angle,
                      bool closed, bool clockwise) {
    const int factor = UnitFactor();
    NoScalingScope unscaled(*this);
    const TPoint center{Scale(center_x, factor), Scale(center_y, factor)};
    TPoint first, last;
    WalkArc(Scale(radius_x, factor), Scale(radius_y, factor), start_angle, end_angle, clockwise,
            [&](TPoint point, std::optional<TPoint> control) {
                if (control) {
                    CurveDelta(control->X, control->Y, point.X - last.X - control->X, point.Y - last.Y - control->Y);
                } else {
                    first = point;
                    MoveTo(center.X + point.X, center.Y + point.Y);
                }
                last = point;
            });
    if (closed) LineDelta(first.X - last.X, first.Y - last.Y);
}

void TFlashEdges::Star(int center_x, int center_y, int outer_radius, int inner_radius, uint16_t points, bool curved) {
    const int factor = UnitFactor();
    NoScalingScope unscaled(*this);
    const double cx = double(center_x) * factor, cy = double(center_y) * factor;
    const double r1 = double(outer_radius) * factor, r2 = double(inner_radius) * factor;
    const int count = static_cast<int>(WarnedClamp(points, kFewestStarPoints, kMostStarPoints, "Star", "points"));
    const double step = 2 * std::numbers::pi / count;
    double a = -std::numbers::pi / 2;
    MoveTo(Round(cx + std::cos(a) * r1), Round(cy + std::sin(a) * r1));
    for (int i = 0; i < count; ++i) {
        const TPoint inner{Round(cx + std::cos(a + step / 2) * r2), Round(cy + std::sin(a + step / 2) * r2)};
        a += step;
        const TPoint outer{Round(cx + std::cos(a) * r1), Round(cy + std::sin(a) * r1)};
        if (curved) {
            CurveTo(inner.X, inner.Y, outer.X, outer.Y);
        } else {
            LineTo(inner.X, inner.Y);
            LineTo(outer.X, outer.Y);
        }
    }
}

void TFlashEdges::CubicBezierTo(TPoint p1, TPoint p2, TPoint p3, uint8_t parts) {
    const int factor = UnitFactor();
    NoScalingScope unscaled(*this);
    const std::array<TPoint, 4> cubic{pen_, TPoint{Scale(p1.X, factor), Scale(p1.Y, factor)},
                                      TPoint{Scale(p2.X, factor), Scale(p2.Y, factor)},
                                      TPoint{Scale(p3.X, factor), Scale(p3.Y, factor)}};
    const int spans = std::max<int>(parts, 1);
    TPoint start = cubic[0];
    for (int h = 1; h <= spans; ++h) {
        const double t0 = double(h - 1) / spans, t1 = double(h) / spans;
        ApproximateCubic(start, t0, CubicPoint(cubic, t1), t1, cubic, 0);
        start = CubicPoint(cubic, t1);
    }
}

void TFlashEdges::ApproximateCubic(TPoint start, double start_t, TPoint end, double end_t,
                                   const std::array<TPoint, 4>& cubic, int depth) {
    if (depth > 10) {
        LineTo(end.X, end.Y);
        return;
    }
    const TBezierTangent from =
        start_t == 0 ? MakeTangentLine(cubic[0], cubic[1]) : CubicTangent(cubic, start_t, start);
    const TBezierTangent to = CubicTangent(cubic, end_t, end);
    if (const auto control = IntersectTangentLines(from, to)) {
        const int chord = RoundedDistance(start, end);
        if (chord >= RoundedDistance(start, *control) && chord >= RoundedDistance(end, *control)) {
            CurveTo(control->X, control->Y, end.X, end.Y);
            return;
        }
    }
    const double middle_t = (start_t + end_t) / 2;
    const TPoint middle = CubicPoint(cubic, middle_t);
    ApproximateCubic(start, start_t, middle, middle_t, cubic, depth + 1);
    ApproximateCubic(middle, middle_t, end, end_t, cubic, depth + 1);
}

void TFlashEdges::PolyBezier(std::span<const TPoint> points, TPoint start) {
    size_t first = 0;
    if (start == TPoint{-1, -1}) {
        if (points.empty()) return;
        start = points[0];
        first = 1;
    }
    const int factor = UnitFactor();
    if (TPoint{Scale(start.X, factor), Scale(start.Y, factor)} != pen_) MoveTo(start.X, start.Y);
    size_t i = first;
    for (; i + 3 <= points.size(); i += 3) CubicBezierTo(points[i], points[i + 1], points[i + 2], 4);
    for (; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

void TFlashEdges::Mirror(bool horizontal, bool vertical) {
    const int sx = horizontal ? -1 : 1, sy = vertical ? -1 : 1;
    for (TSWFShapeRecord& record : *records_) {
        std::visit(
            [&](auto& r) {
                using R = std::decay_t<decltype(r)>;
                if constexpr (std::is_same_v<R, TSWFStyleChangeRecord>) {
                    if (r.MoveTo) *r.MoveTo = {r.MoveTo->X * sx, r.MoveTo->Y * sy};
                } else if constexpr (std::is_same_v<R, TSWFStraightEdgeRecord>) {
                    r.X *= sx;
                    r.Y *= sy;
                } else if constexpr (std::is_same_v<R, TSWFCurvedEdgeRecord>) {
                    r.ControlX *= sx;
                    r.ControlY *= sy;
                    r.AnchorX *= sx;
                    r.AnchorY *= sy;
                }
            },
            record);
    }
}

void TFlashEdges::OffsetEdges(int dx, int dy, bool use_factor) {
    const int factor = use_factor ? UnitFactor() : 1;
    for (TSWFShapeRecord& record : *records_)
        if (auto* change = std::get_if<TSWFStyleChangeRecord>(&record); change && change->MoveTo)
            *change->MoveTo = *change->MoveTo + TPoint{Scale(dx, factor), Scale(dy, factor)};
}

TRect TFlashEdges::GetBounds() const {
    if (records_->empty()) return {};
    TPoint point;
    if (const auto* first = std::get_if<TSWFStyleChangeRecord>(&records_->front()); first && first->MoveTo)
        point = *first->MoveTo;
    TRect bounds{point.X, point.Y, point.X, point.Y};
    const auto include = [&](TPoint p) {
        bounds = {std::min(bounds.Left, p.X), std::min(bounds.Top, p.Y), std::max(bounds.Right, p.X),
                  std::max(bounds.Bottom, p.Y)};
    };
    for (const TSWFShapeRecord& record : *records_) {
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record)) {
            // A record that only changes styles leaves the point where the last edge ended.
            if (change->MoveTo) point = *change->MoveTo;
        } else if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) {
            point = point + TPoint{line->X, line->Y};
        } else if (const auto* curve = std::get_if<TSWFCurvedEdgeRecord>(&record)) {
            point = point + TPoint{curve->ControlX, curve->ControlY};
            include(point);
            point = point + TPoint{curve->AnchorX, curve->AnchorY};
        }
        include(point);
    }
    return bounds;
}

bool TFlashEdges::IsClockwise() const {
    if (records_->size() < 3) return true;
    TPoint v1, v2;
    int64_t turns = 0;
    for (size_t i = 0; i < records_->size(); ++i) {
        const TSWFShapeRecord& record = (*records_)[i];
        if (const auto* change = std::get_if<TSWFStyleChangeRecord>(&record)) {
            if (change->MoveTo) v1 = *change->MoveTo;
            continue;
        }
        if (!IsEdge(record)) continue;
        if (i == 1) {
            v2 = v1 + EdgeEnd(record);
            continue;
        }
        const TPoint e = v2 + EdgeEnd(record);
        const int64_t sign =
            (int64_t{v1.X} - e.X) * (int64_t{v2.Y} - e.Y) - (int64_t{v1.Y} - e.Y) * (int64_t{v2.X} - e.X);
        turns += (sign > 0) - (sign < 0);
        v1 = v2;
        v2 = e;
    }
    return turns > 0;
}

void TFlashEdges::CloseSubpaths() {
    TPoint start, point;
    bool drawn = false;
    for (size_t i = 0; i < records_->size(); ++i) {
        TSWFShapeRecord& record = (*records_)[i];
        if (auto* change = std::get_if<TSWFStyleChangeRecord>(&record)) {
            const std::optional<TPoint> move = change->MoveTo;
            if (i > 0 && drawn && point != start) {
                // The record's fields hold 17 bits, so a long way back takes equal pieces.
                const TPoint back = start - point;
                const int count = std::max({(std::abs(back.X) + kMaxStraightDelta - 1) / kMaxStraightDelta,
                                            (std::abs(back.Y) + kMaxStraightDelta - 1) / kMaxStraightDelta, 1});
                for (int k = 1; k <= count; ++k) {
                    const int x = int(int64_t{back.X} * k / count - int64_t{back.X} * (k - 1) / count);
                    const int y = int(int64_t{back.Y} * k / count - int64_t{back.Y} * (k - 1) / count);
                    records_->insert(records_->begin() + i, TSWFStraightEdgeRecord{x, y});
                    ++i;
                }
            }
            drawn = false;
            if (move) start = point = *move;
        } else if (IsEdge(record)) {
            point = point + EdgeEnd(record);
            drawn = true;
        }
    }
}

void TFlashEdges::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    const int scale = settings.XMLCoordScale;
    const auto value = [&](const XmlNode& n, std::string_view name) { return Scaled(n, name, scale); };
    const auto point = [&](const XmlNode& n, const std::string& suffix) { return ScaledPoint(n, "", suffix, scale); };
    const auto radii = [&](const XmlNode& n) {
        if (n.Has("Radius")) return TPoint{value(n, "Radius"), value(n, "Radius")};
        return ScaledPoint(n, "Radius", "", scale);
    };
    // A figure given by its box moves to the box first; one given by its size starts at the pen.
    const auto box = [&](const XmlNode& n, bool plain_size) {
        if (n.Has("Width")) {
            if (plain_size) return TSize{n.GetIntOf<int32_t>("Width", 0), n.GetIntOf<int32_t>("Height", 0)};
            return TSize{value(n, "Width"), value(n, "Height")};
        }
        const TRect rect{value(n, "XMin"), value(n, "YMin"), value(n, "XMax"), value(n, "YMax")};
        MoveTo(rect.Left, rect.Top);
        return rect.Size();
    };
    for (const XmlNode& child : node.Children()) {
        if (Named(child, "End")) {
            EndShape();
        } else if (Named(child, "MoveTo")) {
            TSWFStyleChangeRecord& record = CurrentStyleChange();
            if (child.Has("Line")) record.SetLineStyle(child.GetIntOf<uint16_t>("Line"));
            if (child.Has("Fill0")) record.SetFillStyle0(child.GetIntOf<uint16_t>("Fill0"));
            if (child.Has("Fill1")) record.SetFillStyle1(child.GetIntOf<uint16_t>("Fill1"));
            // The move point is stored as it stands, in twips, and the pen stays.
            if (child.Has("X") || child.Has("Y")) record.MoveTo = point(child, "");
            if (const XmlNode* lines = child.FindChild("NewLineStyles")) {
                XmlMap xml = XmlMap::From(*lines, settings);
                record.GetNewStyles().MapLines(xml, true);
            }
            if (const XmlNode* fills = child.FindChild("NewFillStyles")) {
                XmlMap xml = XmlMap::From(*fills, settings);
                record.GetNewStyles().MapFills(xml, true);
            }
        } else if (Named(child, "Line")) {
            if (child.Has("X")) {
                LineDelta(value(child, "X"), value(child, "Y"));
            } else {
                const TPoint from = point(child, "1"), to = point(child, "2");
                MoveTo(from.X, from.Y);
                LineTo(to.X, to.Y);
            }
        } else if (Named(child, "LineDelta")) {
            LineDelta(value(child, "X"), value(child, "Y"));
        } else if (Named(child, "Curve")) {
            if (child.Has("X0")) {
                const TPoint from = point(child, "0"), control = point(child, "1"), anchor = point(child, "2");
                MoveTo(from.X, from.Y);
                CurveTo(control.X, control.Y, anchor.X, anchor.Y);
            } else {
                CurveDelta(value(child, "ControlX"), value(child, "ControlY"), value(child, "AnchorX"),
                           value(child, "AnchorY"));
            }
        } else if (Named(child, "LineTo")) {
            LineTo(value(child, "X"), value(child, "Y"));
        } else if (Named(child, "CurveTo")) {
            CurveTo(value(child, "ControlX"), value(child, "ControlY"), value(child, "AnchorX"),
                    value(child, "AnchorY"));
        } else if (Named(child, "MoveDelta")) {
            MoveDelta(value(child, "X"), value(child, "Y"));
        } else if (Named(child, "CloseShape")) {
            CloseShape();
        } else if (Named(child, "Rectangle")) {
            const TSize size = box(child, false);
            Rectangle(size.Width, size.Height);
        } else if (Named(child, "RoundRect")) {
            const TPoint r = radii(child);
            const TSize size = box(child, false);
            RoundRect(size.Width, size.Height, r.X, r.Y);
        } else if (Named(child, "Ellipse")) {
            const TSize size = box(child, false);
            Ellipse(size.Width, size.Height);
        } else if (Named(child, "Circle")) {
            const int r = value(child, "Radius");
            const TPoint center = point(child, "Center");
            MoveTo(center.X - r, center.Y - r);
            Ellipse(2 * r, 2 * r);
        } else if (Named(child, "Pie") || Named(child, "Arc")) {
            if (child.Has("XCenter")) {
                const TPoint center = point(child, "Center");
                MoveTo(center.X, center.Y);
            }
            const TPoint r = radii(child);
            const auto start = static_cast<float>(child.GetFloat("StartAngle", 0));
            const auto end = static_cast<float>(child.GetFloat("EndAngle", 0));
            if (Named(child, "Pie")) {
                Pie(r.X, r.Y, start, end, true);
            } else {
                const int factor = UnitFactor();
                Arc(pen_.X / factor, pen_.Y / factor, r.X, r.Y, start, end, child.GetBool("Closed", true),
                    child.GetBool("ClockWise", true));
            }
        } else if (Named(child, "Diamond")) {
            const TSize size = box(child, true);
            Diamond(size.Width, size.Height);
        } else if (Named(child, "Star")) {
            const TPoint center = point(child, "Center");
            Star(center.X, center.Y, child.GetIntOf<int32_t>("R1", 0), child.GetIntOf<int32_t>("R2", 0),
                 static_cast<uint16_t>(WarnedClamp(child.GetInt("Points", kFewestStarPoints), kFewestStarPoints,
                                                   kMostStarPoints, "Star", "points")),
                 child.GetBool("Curve", false));
        } else if (Named(child, "CubicBezier")) {
            if (child.Has("X0")) {
                const TPoint from = point(child, "0");
                MoveTo(from.X, from.Y);
            }
            CubicBezierTo(point(child, "1"), point(child, "2"), point(child, "3"), 4);
        } else if (Named(child, "Polyline") || Named(child, "Polygon")) {
            if (child.Children().size() < 2) continue;
            bool first = true;
            for (const XmlNode& vertex : child.Children()) {
                const TPoint p = point(vertex, "");
                if (first)
                    MoveTo(p.X, p.Y);
                else
                    LineTo(p.X, p.Y);
                first = false;
            }
            if (Named(child, "Polygon")) CloseShape();
        } else if (Named(child, "PolyBezier")) {
            const TPoint from = point(child, "");
            MoveTo(from.X, from.Y);
            for (const XmlNode& part : child.Children())
                CubicBezierTo(point(part, "1"), point(part, "2"), point(part, "3"), 4);
        } else if (Named(child, "Mirror")) {
            Mirror(child.GetBool("Horz", false), child.GetBool("Vert", false));
        } else if (Named(child, "OffsetEdges")) {
            OffsetEdges(value(child, "Horz"), value(child, "Vert"), true);
        } else if (Named(child, "Square")) {
            const TPoint corner = point(child, "1");
            const TPoint far_corner = point(child, "2");
            const int side = child.Has("Side") ? value(child, "Side") : std::min(far_corner.X, far_corner.Y);
            MoveTo(corner.X, corner.Y);
            Rectangle(side, side);
        } else if (Named(child, "Ring")) {
            const TPoint center = point(child, "Center");
            const int r1 = value(child, "R1"), r2 = value(child, "R2");
            for (const int r : {std::max(r1, r2), std::min(r1, r2)}) {
                MoveTo(center.X - r, center.Y - r);
                Ellipse(2 * r, 2 * r);
            }
        }
    }
}

}  // namespace reelpost::movie

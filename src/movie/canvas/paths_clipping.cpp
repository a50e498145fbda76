#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>

#include "movie/canvas/flash_canvas.h"
#include "movie/canvas/record_fields.h"
#include "movie/flash_movie.h"
#include "movie/shape.h"

namespace reelpost::movie {

namespace {

constexpr uint32_t kRegionAnd = 1;
constexpr uint32_t kRegionCopy = 5;
constexpr int kMostWindingFills = 63;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
/// Rectangles of clips that any drawing's masks may hold, however small its stage.
constexpr size_t kFewestMaskPieces = 1 << 16;
/// In twips, the most that an edge record holds.
constexpr int64_t kLongestEdge = 65535;

/// In degrees, with y pointing down.
double DirectionAngle(double dx, double dy) {
    if (dx == 0) return dy > 0 ? 90 : dy < 0 ? -90 : 0;
    if (dy == 0) return dx > 0 ? 0 : -180;
    const double a = std::atan(dy / dx) * 180 / std::numbers::pi;
    if (dx > 0) return a;
    return dy < 0 ? a - 180 : a + 180;
}

bool SamePoint(const PathPoint& a, const PathPoint& b) { return a.X == b.X && a.Y == b.Y; }

/// The turn at B on the way from A to N, in [0, 360).
double TurnAngle(const PathPoint& a, const PathPoint& b, const PathPoint& n) {
    const double turn = DirectionAngle(n.X - b.X, n.Y - b.Y) - DirectionAngle(b.X - a.X, b.Y - a.Y);
    return turn < 0 ? turn + 360 : turn;
}

/// The total turning of the subpath that starts with the move at `s`, corners of Béziers' ends only.
double SubpathTurning(const std::vector<PathPoint>& points, size_t s) {
    const size_t n = points.size();
    std::optional<PathPoint> a;
    PathPoint b = points[s];
    double sum = 0;
    for (size_t p = s + 1; p <= n; ++p) {
        // The closing duplicate of the start is not a corner of its own.
        if (p == n - 1 && SamePoint(points[p], points[s])) ++p;
        PathPoint next = points[s];
        if (p < n) {
            const uint8_t kind = points[p].Type & PT_MOVETO;
            if (kind == PT_BEZIERTO && p + 2 < n) {
                next = points[p + 2];
                p += p + 3 == n && SamePoint(points[p + 2], points[s]) ? 3 : 2;
            } else if (kind == PT_MOVETO) {
                p = n;
            } else {
                next = points[p];
            }
        }
        if (SamePoint(next, b)) continue;
        if (a) sum += TurnAngle(*a, b, next);
        a = b;
        b = next;
    }
    if (a && s + 1 < n) sum += TurnAngle(*a, points[s], points[s + 1]);
    return sum;
}

/// Closes the figure that the records end with, when it does not end where it began.
void CloseLastSubpath(swf::ShapeRecords& records) {
    TPoint start, point;
    bool drawn = false;
    for (const swf::TSWFShapeRecord& record : records) {
        if (const auto* change = std::get_if<swf::TSWFStyleChangeRecord>(&record)) {
            if (change->MoveTo) start = point = *change->MoveTo;
            drawn = false;
        } else if (const auto* line = std::get_if<swf::TSWFStraightEdgeRecord>(&record)) {
            point = point + TPoint{line->X, line->Y};
            drawn = true;
        } else if (const auto* curve = std::get_if<swf::TSWFCurvedEdgeRecord>(&record)) {
            point = point + TPoint{curve->ControlX + curve->AnchorX, curve->ControlY + curve->AnchorY};
            drawn = true;
        }
    }
    if (!drawn || point == start) return;
    const bool ended = !records.empty() && std::holds_alternative<swf::TSWFEndShapeRecord>(records.back());
    if (ended) records.pop_back();
    // The record's fields hold 17 bits, so a long way back takes equal pieces.
    const int64_t dx = int64_t{start.X} - point.X, dy = int64_t{start.Y} - point.Y;
    const int64_t count = std::max({(std::abs(dx) + kLongestEdge - 1) / kLongestEdge,
                                    (std::abs(dy) + kLongestEdge - 1) / kLongestEdge, int64_t{1}});
    for (int64_t k = 1; k <= count; ++k)
        records.emplace_back(swf::TSWFStraightEdgeRecord{int(dx * k / count - dx * (k - 1) / count),
                                                         int(dy * k / count - dy * (k - 1) / count)});
    if (ended) records.emplace_back(swf::TSWFEndShapeRecord{});
}

/// A shape that only strokes selects no fills, whatever the path's subpaths were given.
void DropFillIndexes(swf::ShapeRecords& records) {
    for (swf::TSWFShapeRecord& record : records)
        if (auto* change = std::get_if<swf::TSWFStyleChangeRecord>(&record)) {
            if (change->FillStyle0) change->FillStyle0 = 0;
            if (change->FillStyle1) change->FillStyle1 = 0;
        }
}

/// Whether two clips, none standing for the whole surface, take in the same pixels.
bool SameArea(const std::optional<TRegion>& a, const std::optional<TRegion>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || std::ranges::equal(a->Rects(), b->Rects());
}

}  // namespace

bool TFlashCanvas::ConvertPathRecord(const TObjMFRecord& entry, ByteReader& in) {
    switch (entry.Type) {
        case EMR_BEGINPATH:
            in_path_ = true;
            path_shape_ = nullptr;
            return true;
        case EMR_ABORTPATH:
            in_path_ = false;
            path_shape_ = nullptr;
            return true;
        case EMR_ENDPATH: ConvertPath(); return true;
        case EMR_FILLPATH:
        case EMR_STROKEANDFILLPATH:
        case EMR_STROKEPATH: FillWithPath(entry.Type); return true;
        case EMR_EXCLUDECLIPRECT:
        case EMR_INTERSECTCLIPRECT:
        case EMR_OFFSETCLIPRGN:
        case EMR_EXTSELECTCLIPRGN: FollowClip(); return true;
        case EMR_SELECTCLIPPATH: {
            const uint32_t mode = in.Read<uint32_t>();
            TFlashShape* shape = nullptr;
            // The path's own edges stand for the clip when nothing else bounds it.
            if (!player_->State().MetaClip && (mode == kRegionCopy || (mode == kRegionAnd && !clip_shown_)))
                shape = PathShape();
            if (shape != nullptr) {
                shape->Edges().CloseSubpaths();
                CloseLastSubpath(shape->Records());
                shape->AddSolidFill(kOpaqueBlack);
                // The subpaths that a winding path separates carry fills of their own.
                AddFillCopies(*shape);
                path_used_ = true;
            }
            FollowClip(shape);
            return true;
        }
        default: return false;
    }
}

void TFlashCanvas::EndClipLayer() {
    clip_waiting_ = false;
    clip_path_ = nullptr;
    clip_shown_.reset();
    if (clip_canvas_ != nullptr) EndSpriteCanvas();
}

void TFlashCanvas::PlaceInClipMask(TFlashShape& shape) {
    if (clip_mask_ == nullptr) return;
    PlaceIn(*clip_mask_, shape);
}

void TFlashCanvas::FollowClip(TFlashShape* path) {
    const std::optional<TRegion>& clip = player_->State().Clip;
    if (path == nullptr && SameArea(clip, clip_shown_)) return;
    EndClipLayer();
    // The layer waits for something to clip: clips that change again before anything is drawn cost nothing.
    clip_shown_ = clip;
    clip_path_ = path;
    clip_waiting_ = clip.has_value();
}

void TFlashCanvas::OpenClipLayer() {
    clip_waiting_ = false;
    TFlashShape* path = std::exchange(clip_path_, nullptr);
    NewSpriteCanvas(TFSpriteCanvas::skClipLayer);
    if (path != nullptr) {
        PlaceInClipMask(*path);
        return;
    }
    // A mask of nothing shows nothing.
    const TRegion& clip = *clip_shown_;
    if (clip.IsEmpty()) return;
    // A clip of more pieces than the drawing can hold in its masks is cut to its bounds.
    const size_t most = std::max<size_t>(kFewestMaskPieces, size_t(output_.Width()) * size_t(output_.Height()) / 64);
    const bool whole = mask_pieces_ + clip.Rects().size() <= most;
    const std::span<const TRect> pieces = clip.Rects();
    const TRect bounds = clip.Bounds();
    TFlashShape& area = movie_->AddShape();
    for (const TRect& rect : whole ? pieces : std::span(&bounds, 1)) {
        area.Edges().MoveTo(rect.Left, rect.Top);
        area.Edges().LineTo(rect.Right, rect.Top);
        area.Edges().LineTo(rect.Right, rect.Bottom);
        area.Edges().LineTo(rect.Left, rect.Bottom);
        area.Edges().LineTo(rect.Left, rect.Top);
    }
    mask_pieces_ += whole ? pieces.size() : 1;
    area.AddSolidFill(kOpaqueBlack);
    area.CalcBounds();
    PlaceInClipMask(area);
}

void TFlashCanvas::ConvertPath() {
    in_path_ = false;
    const std::vector<PathPoint>& points = player_->State().Path;
    path_used_ = false;
    TFlashShape& shape = movie_->AddShape();
    path_shape_ = &shape;
    winding_counter_ = 0;
    TFlashEdges& edges = shape.Edges();
    edges.MergeEdges = true;
    size_t remembered = 0;
    TracePath(edges, points, [&](size_t i, swf::TSWFStyleChangeRecord& move) {
        WindingStep(points, i, move, remembered);
        remembered = shape.Records().size();
    });
    edges.MergeEdges = false;
    shape.CalcBounds();
}

void TFlashCanvas::TracePath(TFlashEdges& edges, const std::vector<PathPoint>& points, const OnMove& on_move) const {
    const size_t n = points.size();
    const auto device = [&](size_t i) {
        return ToDevice({int(std::lround(std::clamp(points[i].X, -1e9, 1e9))),
                         int(std::lround(std::clamp(points[i].Y, -1e9, 1e9)))});
    };
    for (size_t i = 0; i < n; ++i) {
        const uint8_t kind = points[i].Type & PT_MOVETO;
        if (kind == PT_BEZIERTO && i + 1 < n) {
            const TPoint end = i + 2 < n ? device(i + 2) : device(0);
            edges.CubicBezierTo(device(i), device(i + 1), end, 4);
            i += 2;
        } else if (kind == PT_MOVETO) {
            const TPoint at = device(i);
            swf::TSWFStyleChangeRecord& move = edges.MoveTo(at.X, at.Y);
            if (on_move) on_move(i, move);
        } else {
            const TPoint at = device(i);
            edges.LineTo(at.X, at.Y);
        }
        if (i < n && (points[i].Type & PT_CLOSEFIGURE) != 0) edges.CloseShape();
    }
}

void TFlashCanvas::WindingStep(const std::vector<PathPoint>& points, size_t i, swf::TSWFStyleChangeRecord& move,
                               size_t& remembered) {
    if (poly_fill_mode_ != WINDING || winding_counter_ >= kMostWindingFills) return;
    const size_t records = path_shape_->Records().size();
    if (i == 0 || int64_t(records) - int64_t(remembered) - 1 > 2) ++winding_counter_;
    if (i == 0) return;
    const auto t = std::lround(SubpathTurning(points, i));
    const bool own_fill = in_marked_region_ || (t == 360 && i < 38) || (t == 720 && (i == 4 || i == 34)) ||
                          (t == 975 && i == 16) || (t < 10000 && i >= 100);
    if (own_fill) move.SetFillStyle1(uint16_t(winding_counter_));
}

TFlashShape* TFlashCanvas::PathShape() {
    if (path_shape_ == nullptr) return nullptr;
    if (!path_used_) return path_shape_;
    TFlashShape& copy = movie_->AddShape();
    copy.Assign(*path_shape_);
    copy.Records().clear();
    swf::CopyShapeRecords(path_shape_->Records(), copy.Records());
    copy.CalcBounds();
    // The copy gets styles of its own.
    if (auto* first = copy.Records().empty() ? nullptr : std::get_if<swf::TSWFStyleChangeRecord>(&copy.Records()[0])) {
        first->FillStyle0.reset();
        first->FillStyle1 = 0;
        first->LineStyle.reset();
    }
    return &copy;
}

void TFlashCanvas::AddFillCopies(TFlashShape& shape) {
    if (winding_counter_ <= 1 || shape.FillStyles().empty()) return;
    const uint16_t selected = shape.Fill1Style();
    for (int i = 1; i < winding_counter_; ++i) shape.AddFillStyle(shape.FillStyles().front()->Clone());
    shape.SetFill1Style(selected);
}

void TFlashCanvas::FillWithPath(uint32_t type) {
    if (path_shape_ == nullptr) return;
    TFlashShape& shape = *PathShape();
    const bool fills = type != EMR_STROKEPATH;
    const bool strokes = type != EMR_FILLPATH;
    if (fills) {
        shape.Edges().CloseSubpaths();
        CloseLastSubpath(shape.Records());
    }
    if (in_marked_region_ && winding_counter_ > 1 && fills) {
        // The fill shows through a mask of the path's pieces, which overlap without cancelling.
        movie_->SetSystemCoord(swf::scTwips);
        TFlashShape& rect = movie_->AddRectangle(shape.Bounds().GetRect());
        movie_->SetSystemCoord(swf::scPix);
        ApplyStyles(rect, false, true);
        TFlashSprite& mask = PathMask(shape);
        TFSpriteCanvas& sprite = CurrentSprite();
        sprite.PlaceWithMask(rect, mask, DepthAbove(sprite));
        AddFillCopies(shape);
    } else {
        ApplyStyles(shape, strokes, fills);
        if (fills)
            AddFillCopies(shape);
        else
            DropFillIndexes(shape.Records());
        // The fills that the loops name come before any that placing adds to draw the stroke.
        Place(shape);
    }
    path_used_ = true;
}

TFlashSprite& TFlashCanvas::PathMask(TFlashShape& source) {
    TFlashSprite& mask = movie_->AddSprite();
    const swf::TSystemCoord kept = movie_->SystemCoord();
    movie_->SetSystemCoord(swf::scTwips);
    TFlashShape* piece = nullptr;
    const auto finish = [&] {
        if (piece == nullptr) return;
        const swf::ShapeRecords& records = piece->Records();
        if (records.size() < 2 || !std::holds_alternative<swf::TSWFEndShapeRecord>(records.back()))
            piece->Edges().EndShape();
        piece->AddSolidFill(kOpaqueWhite);
        piece->CalcBounds();
        mask.PlaceObject(*piece, DepthAbove(mask));
        piece = nullptr;
    };
    const auto start = [&](TPoint at) {
        finish();
        piece = &movie_->AddShape();
        piece->Edges().MoveTo(at.X, at.Y);
    };
    for (const swf::TSWFShapeRecord& record : source.Records()) {
        if (const auto* change = std::get_if<swf::TSWFStyleChangeRecord>(&record)) {
            if (change->MoveTo) start(*change->MoveTo);
        } else if (const auto* line = std::get_if<swf::TSWFStraightEdgeRecord>(&record)) {
            if (piece == nullptr) start({});
            piece->Edges().LineDelta(line->X, line->Y);
        } else if (const auto* curve = std::get_if<swf::TSWFCurvedEdgeRecord>(&record)) {
            if (piece == nullptr) start({});
            piece->Edges().CurveDelta(curve->ControlX, curve->ControlY, curve->AnchorX, curve->AnchorY);
        } else {
            finish();
        }
    }
    finish();
    movie_->SetSystemCoord(kept);
    return mask;
}

}  // namespace reelpost::movie

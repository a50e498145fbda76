#include "movie/dashed_outline.h"

#include <algorithm>
#include <cmath>

#include "movie/shape.h"
#include "platform/base/rounding.h"

namespace reelpost::movie {

using namespace swf;

namespace {

struct Vector {
    double x = 0, y = 0;

    Vector operator+(Vector o) const { return {x + o.x, y + o.y}; }
    Vector operator-(Vector o) const { return {x - o.x, y - o.y}; }
    Vector operator*(double k) const { return {x * k, y * k}; }
    double SquaredLength() const { return x * x + y * y; }
    double Length() const { return std::hypot(x, y); }
};

TPoint Rounded(Vector v) { return {Round(v.x), Round(v.y)}; }

/// The largest delta that a curve record's fields hold, in twips.
constexpr int64_t kLongestCurveDelta = 65535;

class Dasher {
public:
    Dasher(const DashSettings& settings, ShapeRecords& target) : settings_(settings), out_(target) {
        for (int i = 0; i < settings.pattern.GetCount(); ++i) {
            if (settings.pattern.GetItem(i) != 0) shortest_ = std::min(shortest_, settings.pattern.GetItem(i) * 20);
            cycle_ += settings.pattern.GetItem(i) * 20;
        }
        // An odd count of entries swaps dashes and gaps each time round: the pattern repeats after two rounds.
        if (settings.pattern.GetCount() % 2 == 1) cycle_ *= 2;
        cycle_ = std::max<int64_t>(cycle_, 1);
    }

    void operator()(const TSWFEndShapeRecord&) { out_.emplace_back(TSWFEndShapeRecord{}); }

    void operator()(const TSWFStyleChangeRecord& source) {
        TSWFStyleChangeRecord change;
        if (source.LineStyle.value_or(0) != 0) {
            line_ = *source.LineStyle;
            change.SetLineStyle(line_);
            // The fill is drawn by its own copy of the edges; the dashes fill nothing.
            change.SetFillStyle0(source.FillStyle0.value_or(0));
            change.SetFillStyle1(source.FillStyle0.value_or(0));
        }
        if (source.MoveTo) position_ = *source.MoveTo;
        // The outline may follow a copy of the edges for the fill, which ends elsewhere.
        if (source.MoveTo || first_) change.MoveTo = position_;
        first_ = false;
        out_.emplace_back(std::move(change));
    }

    void operator()(const TSWFStraightEdgeRecord& edge) {
        const int length = Round(std::hypot(double(edge.X), double(edge.Y)));
        const auto [seen_from, seen_to] = SeenStretch(edge, length);
        int done = 0;
        while (done < length) {
            // Whole cycles of the pattern out of sight leave the dashes where they were: they are passed over.
            const int64_t unseen = done < seen_from ? seen_from - done : done > seen_to ? length - done : 0;
            if (unseen >= cycle_) {
                done += int(unseen / cycle_ * cycle_);
                MoveTo(PointAlong(edge, done, length));
                continue;
            }
            int piece = NextPiece();
            if (done + piece > length) {
                carry_ = done + piece - length;
                piece = length - done;
            }
            // Each piece ends where the edge is at its length, so that rounding never carries the pieces off it.
            const TPoint from = PointAlong(edge, done, length), end = PointAlong(edge, done + piece, length);
            Emit(end - from, end);
            done += piece;
        }
        position_ = position_ + TPoint{edge.X, edge.Y};
    }

    void operator()(const TSWFCurvedEdgeRecord& edge) {
        const Vector control{double(edge.ControlX), double(edge.ControlY)};
        const Vector end = control + Vector{double(edge.AnchorX), double(edge.AnchorY)};
        const Vector bend = end - control * 2;
        const TPoint start = position_;
        total_ = end.SquaredLength();
        if (total_ == 0) return;
        if (OutOfSight(start, edge)) {
            PassCurve(start, control, end);
            return;
        }
        Vector reached;
        double t = 0;
        dt_ = 0.02;
        // A bound on the pieces, in case the search for their ends stops making way.
        const double length = control.Length() + (end - control).Length();
        for (int pieces = Round(length / shortest_) * 4 + 16; t < 1 && pieces > 0; --pieces) {
            const int piece = NextPiece();
            const double target = double(piece) * piece;
            double a = target, next_t = t;
            int overrun = 0;
            Vector point = reached;
            for (int round = 1; round <= 100; ++round) {
                double h = (target - a) / total_;
                if (std::abs(h) < 0.01 / round) h = h > 0 ? 0.01 / round : h < 0 ? -0.01 / round : 0;
                // The search never steps back past the last end, nor beyond the curve's length.
                dt_ = std::clamp(dt_ + h, 0.0, 1.0);
                next_t = t + dt_;
                overrun = 0;
                if (next_t > 1) {
                    next_t = 1;
                    overrun = Round(piece - (end - reached).Length());
                }
                point = Vector{double(Round(next_t * (next_t * bend.x + 2 * control.x))),
                               double(Round(next_t * (next_t * bend.y + 2 * control.y)))};
                a = (point - reached).SquaredLength();
                if (overrun != 0 && target < a) overrun = 0;
                if (std::abs(a - target) < 50) break;
            }
            const TPoint delta = Rounded(point - reached);
            const TPoint piece_control = PieceControl(bend, control, t, next_t, delta);
            // Where the ends' tangents are nearly parallel their meeting point runs away, beyond what a curve
            // record holds: such a piece is drawn straight.
            const TPoint piece_anchor = delta - piece_control;
            const bool runs_away =
                std::max({std::abs(int64_t{piece_control.X}), std::abs(int64_t{piece_control.Y}),
                          std::abs(int64_t{piece_anchor.X}), std::abs(int64_t{piece_anchor.Y})}) > kLongestCurveDelta;
            const bool straight = std::abs(delta.X) < 20 || std::abs(delta.Y) < 20 || piece < 100 ||
                                  piece_control.X + piece_control.Y == 0 || runs_away;
            const TPoint piece_end = start + Rounded(point);
            if (straight) {
                Emit(delta, piece_end);
            } else {
                EmitCurve(piece_control, delta - piece_control, piece_end);
            }
            reached = point;
            t = next_t;
            if (overrun > 0) {
                carry_ = overrun;
                break;
            }
        }
        position_ = start + TPoint{edge.ControlX + edge.AnchorX, edge.ControlY + edge.AnchorY};
    }

private:
    /// The stretch of a straight edge, as lengths along it from its start, that lies within sight; an empty one
    /// where the edge passes by.
    std::pair<int64_t, int64_t> SeenStretch(const TSWFStraightEdgeRecord& edge, int length) const {
        if (!settings_.visible) return {0, length};
        // The edge is cut by each side of the view in turn.
        double from = 0, to = 1;
        const auto cut = [&](double along, double room) {
            if (along == 0) return room >= 0;
            const double t = room / along;
            if (along < 0) {
                from = std::max(from, t);
            } else {
                to = std::min(to, t);
            }
            return from <= to;
        };
        const TRect& view = *settings_.visible;
        const bool seen =
            cut(-edge.X, double(position_.X) - view.Left) && cut(edge.X, double(view.Right) - position_.X) &&
            cut(-edge.Y, double(position_.Y) - view.Top) && cut(edge.Y, double(view.Bottom) - position_.Y);
        if (!seen) return {length, length};
        return {int64_t(std::floor(from * length)), int64_t(std::ceil(to * length))};
    }

    TPoint PointAlong(const TSWFStraightEdgeRecord& edge, int done, int length) const {
        const double reach = double(done) / length;
        return {position_.X + Round(edge.X * reach), position_.Y + Round(edge.Y * reach)};
    }

    /// Whether a curve, which keeps within the triangle of its ends and control point, lies wholly out of sight.
    bool OutOfSight(TPoint start, const TSWFCurvedEdgeRecord& edge) const {
        if (!settings_.visible) return false;
        const TPoint control{start.X + edge.ControlX, start.Y + edge.ControlY};
        const TPoint end{control.X + edge.AnchorX, control.Y + edge.AnchorY};
        const TRect& view = *settings_.visible;
        return std::max({start.X, control.X, end.X}) < view.Left ||
               std::min({start.X, control.X, end.X}) > view.Right || std::max({start.Y, control.Y, end.Y}) < view.Top ||
               std::min({start.Y, control.Y, end.Y}) > view.Bottom;
    }

    /// Goes along a curve out of sight without drawing it: the pattern moves on by the curve's length.
    void PassCurve(TPoint start, Vector control, Vector end) {
        constexpr int kSteps = 128;
        double length = 0;
        Vector last;
        for (int i = 1; i <= kSteps; ++i) {
            const double t = double(i) / kSteps;
            const Vector point = control * (2 * t * (1 - t)) + end * (t * t);
            length += (point - last).Length();
            last = point;
        }
        int64_t left = Round(length) % cycle_;
        while (left > 0) {
            const int piece = NextPiece();
            if (piece > left) {
                carry_ = int(piece - left);
                dash_ = !dash_;
                break;
            }
            dash_ = !dash_;
            left -= piece;
        }
        position_ = start + Rounded(end);
        MoveTo(position_);
    }

    /// Moves the pen without drawing, the pattern where it was.
    void MoveTo(TPoint point) {
        TSWFStyleChangeRecord move;
        move.SetLineStyle(line_);
        move.MoveTo = point;
        out_.emplace_back(std::move(move));
    }

    /// The rest of a piece cut at the end of the last edge, or the next entry of the pattern, in twips.
    int NextPiece() {
        if (carry_ > 0) {
            const int piece = carry_;
            carry_ = 0;
            dash_ = !dash_;  // the cut dash or gap goes on
            return piece;
        }
        const TFlashLineStyle& pattern = settings_.pattern;
        return pattern.GetItem(index_++ % pattern.GetCount()) * 20;
    }

    static TPoint PieceControl(Vector bend, Vector control, double t0, double t1, TPoint delta) {
        const auto axis = [&](double b, double c, int d) {
            const double r0 = 2 * (t0 * b + c), r1 = 2 * (t1 * b + c);
            if (r0 == r1) return 0;
            return Round(r0 * (d - r1 * (t1 - t0)) / (r0 - r1));
        };
        return {axis(bend.x, control.x, delta.X), axis(bend.y, control.y, delta.Y)};
    }

    void Emit(TPoint delta, TPoint end) {
        if (dash_) {
            out_.emplace_back(TSWFStraightEdgeRecord{delta.X, delta.Y});
        } else {
            Gap(TSWFStraightEdgeRecord{delta.X, delta.Y}, end);
        }
        dash_ = !dash_;
    }

    void EmitCurve(TPoint control, TPoint anchor, TPoint end) {
        const TSWFCurvedEdgeRecord curve{control.X, control.Y, anchor.X, anchor.Y};
        if (dash_) {
            out_.emplace_back(curve);
        } else {
            Gap(curve, end);
        }
        dash_ = !dash_;
    }

    void Gap(const TSWFShapeRecord& edge, TPoint end) {
        if (!settings_.gap_style) {
            TSWFStyleChangeRecord move;
            move.SetLineStyle(line_);
            move.MoveTo = end;
            out_.emplace_back(std::move(move));
            return;
        }
        TSWFStyleChangeRecord gap, back;
        gap.SetLineStyle(*settings_.gap_style);
        back.SetLineStyle(line_);
        out_.emplace_back(std::move(gap));
        out_.push_back(edge);
        out_.emplace_back(std::move(back));
    }

    const DashSettings& settings_;
    ShapeRecords& out_;
    int shortest_ = 255 * 20;
    /// The length after which the pattern repeats, dashes and gaps alike, in twips.
    int64_t cycle_ = 0;
    int carry_ = 0;
    bool dash_ = true;
    bool first_ = true;
    int index_ = 0;
    uint16_t line_ = 0;
    TPoint position_;
    double total_ = 0, dt_ = 0.02;
};

}  // namespace

struct DashedOutline::State {
    State(const ShapeRecords& source, const DashSettings& settings)
        : source(source), settings(settings), dasher(this->settings, pieces) {}

    const ShapeRecords& source;
    const DashSettings settings;
    ShapeRecords pieces;
    Dasher dasher;
    size_t next = 0;
};

DashedOutline::DashedOutline(const ShapeRecords& source, const DashSettings& settings)
    : state_(std::make_unique<State>(source, settings)) {}

DashedOutline::~DashedOutline() = default;

bool DashedOutline::Next(ShapeRecords& part) {
    // Pieces of a few thousand records at a time; an edge's pieces come together.
    constexpr size_t kPiecesAtATime = 4096;
    State& s = *state_;
    s.pieces.clear();
    while (s.next < s.source.size() && s.pieces.size() < kPiecesAtATime) std::visit(s.dasher, s.source[s.next++]);
    part.swap(s.pieces);
    return !part.empty();
}

}  // namespace reelpost::movie

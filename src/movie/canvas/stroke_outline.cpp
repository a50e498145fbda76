#include "movie/canvas/stroke_outline.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "movie/flash_movie.h"
#include "movie/shape.h"

namespace reelpost::movie {

namespace {

constexpr uint8_t kSquareCap = 2, kRoundCap = 0;
constexpr uint8_t kRoundJoin = 0, kBevelJoin = 1, kMiterJoin = 2;
/// In twips: half a pixel.
constexpr double kSeamOverlap = 10;
/// Fill indexes that one shape hands out to its pieces; a longer line keeps its plain stroke.
constexpr size_t kMostPieces = 4000;
/// The sides of the polygon that stands for a round end or bend.
constexpr int kRoundSides = 16;

struct Vec {
    double X = 0, Y = 0;
    Vec operator+(Vec o) const { return {X + o.X, Y + o.Y}; }
    Vec operator-(Vec o) const { return {X - o.X, Y - o.Y}; }
    Vec operator*(double k) const { return {X * k, Y * k}; }
    double Length() const { return std::hypot(X, Y); }
};

double Cross(Vec a, Vec b) { return a.X * b.Y - a.Y * b.X; }

/// The figures of the records, in twips; none when a curve is among them.
std::optional<std::vector<std::vector<Vec>>> Figures(const swf::ShapeRecords& records) {
    std::vector<std::vector<Vec>> figures;
    Vec pen;
    for (const swf::TSWFShapeRecord& record : records) {
        if (const auto* change = std::get_if<swf::TSWFStyleChangeRecord>(&record)) {
            if (change->MoveTo) {
                pen = {double(change->MoveTo->X), double(change->MoveTo->Y)};
                figures.push_back({pen});
            }
        } else if (const auto* line = std::get_if<swf::TSWFStraightEdgeRecord>(&record)) {
            if (figures.empty()) figures.push_back({pen});
            pen = pen + Vec{double(line->X), double(line->Y)};
            if ((pen - figures.back().back()).Length() > 0) figures.back().push_back(pen);
        } else if (std::holds_alternative<swf::TSWFCurvedEdgeRecord>(record)) {
            return std::nullopt;
        }
    }
    return figures;
}

using Polygon = std::vector<Vec>;

Polygon Disc(Vec center, double radius) {
    Polygon disc;
    for (int k = 0; k < kRoundSides; ++k) {
        const double angle = 2 * std::numbers::pi * k / kRoundSides;
        disc.push_back(center + Vec{std::cos(angle), std::sin(angle)} * radius);
    }
    return disc;
}

/// The piece that fills the outside of the bend at `at` from the edge along `in` to the one along `out`.
std::optional<Polygon> Bend(Vec at, Vec in, Vec out, const StrokeForm& form) {
    const double half = form.Width / 2;
    const double turn = Cross(in, out);
    if (std::abs(turn) < 1e-9) return std::nullopt;
    if (form.Join == kRoundJoin) return Disc(at, half);
    // The outside is away from the way the path turns.
    const double side = turn > 0 ? -1 : 1;
    const Vec n1{-in.Y * side, in.X * side}, n2{-out.Y * side, out.X * side};
    const Vec a = at + n1 * half, b = at + n2 * half;
    const Vec sum = n1 + n2;
    const double squared = sum.X * sum.X + sum.Y * sum.Y;
    if (squared <= 1e-12) return Polygon{at, a, b};
    // The piece reaches back into where its edges overlap, so that it does not meet them side by side, which a
    // smoothing player shows as a seam.
    const Vec inside = at - sum * (half / 2 / std::sqrt(squared));
    // The miter is as long, in widths, as one over the cosine of half the turn.
    if (form.Join == kMiterJoin && 2 / std::sqrt(squared) <= form.MiterLimit)
        return Polygon{inside, a, at + sum * (2 * half / squared), b};
    return Polygon{inside, a, b};
}

/// How far the edges run on into the bend from `in` to `out`, so that they do not meet its piece side by side,
/// which a smoothing player shows as a seam; never out of a miter, and out of a round bend by a hair only.
double Overlap(Vec in, Vec out, const StrokeForm& form) {
    const double turn = std::abs(Cross(in, out)), along = in.X * out.X + in.Y * out.Y;
    if (form.Join == kBevelJoin || turn < 1e-9) return 0;
    const double half = form.Width / 2;
    if (form.Join == kRoundJoin) return std::min(kSeamOverlap, half);
    // A miter beyond its limit is a bevel.
    if (std::sqrt(2 / (1 + along)) > form.MiterLimit) return 0;
    return std::min(kSeamOverlap, half * turn / (1 + along));
}

/// The pieces of one figure: its edges, widened, and its ends and bends.
void AddPieces(const std::vector<Vec>& points, const StrokeForm& form, std::vector<Polygon>& pieces) {
    const bool closed = points.size() > 2 && (points.front() - points.back()).Length() < 1;
    const size_t count = closed ? points.size() - 1 : points.size();
    if (count < 2) return;
    const double half = form.Width / 2;
    const auto direction = [&](size_t i) {
        const Vec d = points[(i + 1) % points.size()] - points[i];
        return d * (1 / d.Length());
    };
    const size_t edges = closed ? count : count - 1;
    // The overlap at each point where two edges bend, none at the ends.
    std::vector<double> overlaps(count, 0);
    for (size_t i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i) {
        const Vec in = direction((i + edges - 1) % edges), out = direction(i);
        overlaps[i] = Overlap(in, out, form);
        if (auto bend = Bend(points[i], in, out, form)) pieces.push_back(std::move(*bend));
    }
    for (size_t i = 0; i < edges; ++i) {
        const Vec u = direction(i), n{-u.Y, u.X};
        Vec from = points[i] - u * overlaps[i], to = points[i + 1] + u * overlaps[(i + 1) % count];
        if (!closed && form.Cap == kSquareCap) {
            if (i == 0) from = from - u * half;
            if (i + 1 == edges) to = to + u * half;
        }
        pieces.push_back({from + n * half, to + n * half, to - n * half, from - n * half});
    }
    if (!closed && form.Cap == kRoundCap) {
        pieces.push_back(Disc(points.front(), half));
        pieces.push_back(Disc(points[count - 1], half));
    }
}

}  // namespace

bool OutlineStroke(TFlashShape& shape, const StrokeForm& form, uint32_t rgba) {
    const auto figures = Figures(shape.Records());
    if (!figures || shape.Movie() == nullptr) return false;
    std::vector<Polygon> pieces;
    for (const std::vector<Vec>& figure : *figures) AddPieces(figure, form, pieces);
    if (pieces.empty() || pieces.size() + shape.FillStyles().size() > kMostPieces) return false;
    // The fill and its selection stay as they were; the line is drawn by the pieces alone.
    const uint16_t fill0 = shape.Fill0Style(), fill1 = shape.Fill1Style();
    for (swf::TSWFShapeRecord& record : shape.Records())
        if (auto* change = std::get_if<swf::TSWFStyleChangeRecord>(&record); change && change->LineStyle)
            change->SetLineStyle(0);
    TFlashMovie& movie = *shape.Movie();
    const swf::TSystemCoord kept = movie.SystemCoord();
    movie.SetSystemCoord(swf::scTwips);
    for (const Polygon& piece : pieces) {
        const auto twips = [](double value) { return int(std::lround(std::clamp(value, -1e9, 1e9))); };
        swf::TSWFStyleChangeRecord& move = shape.Edges().MoveTo(twips(piece[0].X), twips(piece[0].Y));
        shape.AddSolidFill(rgba);
        move.SetFillStyle0(0);
        move.SetFillStyle1(uint16_t(shape.FillStyles().size()));
        move.SetLineStyle(0);
        for (size_t k = 1; k < piece.size(); ++k) shape.Edges().LineTo(twips(piece[k].X), twips(piece[k].Y));
        shape.Edges().CloseShape();
    }
    movie.SetSystemCoord(kept);
    shape.SetFill0Style(fill0);
    shape.SetFill1Style(fill1);
    shape.CalcBounds();
    return true;
}

}  // namespace reelpost::movie

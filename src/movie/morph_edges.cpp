#include "movie/morph_edges.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "platform/base/exception.h"

namespace reelpost::movie {

using namespace swf;

namespace {

bool IsEdge(const TSWFShapeRecord& record) {
    return std::holds_alternative<TSWFStraightEdgeRecord>(record) ||
           std::holds_alternative<TSWFCurvedEdgeRecord>(record);
}

bool IsMove(const TSWFShapeRecord& record) {
    const auto* change = std::get_if<TSWFStyleChangeRecord>(&record);
    return change != nullptr && change->MoveTo.has_value();
}

/// A run of records between two that divide an outline: where it starts, how many records it holds, and how many
/// of them are edges.
struct Run {
    size_t first = 0, size = 0, edges = 0;
};

/// The runs between style changes, or with `moves_only` between moves: an end repeats the start's moves, and may
/// leave out a change of style alone.
std::vector<Run> RunsOf(const ShapeRecords& records, bool moves_only) {
    std::vector<Run> runs{{0, 0, 0}};
    for (size_t i = 0; i < records.size(); ++i) {
        if (std::holds_alternative<TSWFEndShapeRecord>(records[i])) break;
        if (moves_only ? IsMove(records[i]) : !IsEdge(records[i])) {
            runs.push_back({i + 1, 0, 0});
            continue;
        }
        ++runs.back().size;
        if (IsEdge(records[i])) ++runs.back().edges;
    }
    return runs;
}

/// How far an edge goes along its control polygon.
double LengthOf(const TSWFShapeRecord& record) {
    if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) return std::hypot(line->X, line->Y);
    const auto& curve = std::get<TSWFCurvedEdgeRecord>(record);
    return std::hypot(curve.ControlX, curve.ControlY) + std::hypot(curve.AnchorX, curve.AnchorY);
}

/// Into how many pieces each edge of a run is cut so that the run holds `wanted` edges: one more piece at a time
/// for the edge whose pieces are longest.
std::vector<size_t> PiecesOf(std::span<const TSWFShapeRecord> edges, size_t wanted) {
    std::vector<size_t> pieces(edges.size(), 1);
    std::priority_queue<std::pair<double, size_t>> longest;
    for (size_t i = 0; i < edges.size(); ++i) longest.emplace(LengthOf(edges[i]), i);
    for (size_t count = edges.size(); count < wanted; ++count) {
        const size_t i = longest.top().second;
        longest.pop();
        longest.emplace(LengthOf(edges[i]) / double(++pieces[i]), i);
    }
    return pieces;
}

int Rounded(double value) { return int(std::lround(value)); }

/// Appends the edge cut into `pieces` edges of equal steps along it. Each piece's ends are rounded where they lie on
/// the edge, so the last one ends where the edge did.
void AppendPieces(const TSWFShapeRecord& record, size_t pieces, ShapeRecords& out) {
    if (pieces == 1) return out.push_back(record);
    if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) {
        int x = 0, y = 0;
        for (size_t j = 1; j <= pieces; ++j) {
            const double t = double(j) / double(pieces);
            const int next_x = Rounded(line->X * t), next_y = Rounded(line->Y * t);
            out.push_back(TSWFStraightEdgeRecord{next_x - x, next_y - y});
            x = next_x, y = next_y;
        }
        return;
    }
    // The curve runs from 0 through the control point C to the end E.
    const auto& curve = std::get<TSWFCurvedEdgeRecord>(record);
    const double cx = curve.ControlX, cy = curve.ControlY;
    const double ex = cx + curve.AnchorX, ey = cy + curve.AnchorY;
    const auto at = [&](double t, double c, double e) { return 2 * t * (1 - t) * c + t * t * e; };
    const auto slope = [&](double t, double c, double e) { return 2 * ((1 - t) * c + t * (e - c)); };
    int x = 0, y = 0;
    for (size_t j = 1; j <= pieces; ++j) {
        const double from = double(j - 1) / double(pieces), to = double(j) / double(pieces), half = (to - from) / 2;
        // A piece of a quadratic curve is one too, whose control point lies along the tangent at its start.
        const int control_x = Rounded(at(from, cx, ex) + half * slope(from, cx, ex));
        const int control_y = Rounded(at(from, cy, ey) + half * slope(from, cy, ey));
        const int next_x = Rounded(at(to, cx, ex)), next_y = Rounded(at(to, cy, ey));
        out.push_back(TSWFCurvedEdgeRecord{control_x - x, control_y - y, next_x - control_x, next_y - control_y});
        x = next_x, y = next_y;
    }
}

/// The records with each run grown to the edges wanted of it; a run without edges gets edges of no length.
ShapeRecords Grown(const ShapeRecords& records, const std::vector<Run>& runs, const std::vector<size_t>& wanted) {
    ShapeRecords out;
    size_t at = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        out.insert(out.end(), records.begin() + ptrdiff_t(at), records.begin() + ptrdiff_t(run.first));
        const std::span<const TSWFShapeRecord> records_of_run(records.data() + run.first, run.size);
        if (run.edges == 0) {
            out.insert(out.end(), records_of_run.begin(), records_of_run.end());
            out.insert(out.end(), wanted[r], TSWFStraightEdgeRecord{});
        } else {
            std::vector<TSWFShapeRecord> edges;
            for (const TSWFShapeRecord& record : records_of_run)
                if (IsEdge(record)) edges.push_back(record);
            const std::vector<size_t> pieces = PiecesOf(edges, wanted[r]);
            size_t edge = 0;
            for (const TSWFShapeRecord& record : records_of_run) {
                if (!IsEdge(record)) {
                    out.push_back(record);
                    continue;
                }
                AppendPieces(record, pieces[edge++], out);
            }
        }
        at = run.first + run.size;
    }
    out.insert(out.end(), records.begin() + ptrdiff_t(at), records.end());
    return out;
}

}  // namespace

void MatchMorphEdges(ShapeRecords& start, ShapeRecords& end) {
    std::vector<Run> start_runs = RunsOf(start, false), end_runs = RunsOf(end, false);
    if (start_runs.size() != end_runs.size()) {
        start_runs = RunsOf(start, true);
        end_runs = RunsOf(end, true);
    }
    if (start_runs.size() != end_runs.size())
        throw EInvalidOperation(
            "The start and the end of a morph shape must have the same outlines, but the start has " +
            std::to_string(start_runs.size() - 1) + " moves and the end " + std::to_string(end_runs.size() - 1));
    std::vector<size_t> wanted(start_runs.size());
    bool start_grows = false, end_grows = false;
    for (size_t r = 0; r < wanted.size(); ++r) {
        wanted[r] = std::max(start_runs[r].edges, end_runs[r].edges);
        start_grows = start_grows || start_runs[r].edges < wanted[r];
        end_grows = end_grows || end_runs[r].edges < wanted[r];
    }
    if (start_grows) start = Grown(start, start_runs, wanted);
    if (end_grows) end = Grown(end, end_runs, wanted);
}

}  // namespace reelpost::movie

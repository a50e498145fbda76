#include "movie/morph_edges.h"

#include <algorithm>
#include <cmath>

#include "platform/base/exception.h"

namespace reelpost::movie {

using namespace swf;

namespace {

bool IsEdge(const TSWFShapeRecord& record) {
    return std::holds_alternative<TSWFStraightEdgeRecord>(record) ||
           std::holds_alternative<TSWFCurvedEdgeRecord>(record);
}

/// The edges between style changes: where each run of edges starts, and how many it holds.
struct Run {
    size_t first = 0, count = 0;
};

std::vector<Run> RunsOf(const ShapeRecords& records) {
    std::vector<Run> runs{{0, 0}};
    for (size_t i = 0; i < records.size(); ++i) {
        if (std::holds_alternative<TSWFEndShapeRecord>(records[i])) break;
        if (!IsEdge(records[i])) {
            runs.push_back({i + 1, 0});
            continue;
        }
        ++runs.back().count;
    }
    return runs;
}

/// How far an edge goes along its control polygon, which is what splitting it halves.
double LengthOf(const TSWFShapeRecord& record) {
    if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) return std::hypot(line->X, line->Y);
    const auto& curve = std::get<TSWFCurvedEdgeRecord>(record);
    return std::hypot(curve.ControlX, curve.ControlY) + std::hypot(curve.AnchorX, curve.AnchorY);
}

/// The two halves of an edge; the second ends where the edge did, whatever the rounding of the middle.
std::pair<TSWFShapeRecord, TSWFShapeRecord> Halves(const TSWFShapeRecord& record) {
    if (const auto* line = std::get_if<TSWFStraightEdgeRecord>(&record)) {
        const TSWFStraightEdgeRecord first{line->X / 2, line->Y / 2};
        return {first, TSWFStraightEdgeRecord{line->X - first.X, line->Y - first.Y}};
    }
    const auto& curve = std::get<TSWFCurvedEdgeRecord>(record);
    // The curve from 0 through the control point to the end, cut at its middle.
    const double cx = curve.ControlX, cy = curve.ControlY;
    const double ex = cx + curve.AnchorX, ey = cy + curve.AnchorY;
    const int first_cx = int(std::lround(cx / 2)), first_cy = int(std::lround(cy / 2));
    const int middle_x = int(std::lround((2 * cx + ex) / 4)), middle_y = int(std::lround((2 * cy + ey) / 4));
    const int second_cx = int(std::lround((cx + ex) / 2)), second_cy = int(std::lround((cy + ey) / 2));
    const int end_x = int(ex), end_y = int(ey);
    return {TSWFCurvedEdgeRecord{first_cx, first_cy, middle_x - first_cx, middle_y - first_cy},
            TSWFCurvedEdgeRecord{second_cx - middle_x, second_cy - middle_y, end_x - second_cx, end_y - second_cy}};
}

/// Splits the longest edges of the run until it holds `wanted` edges; an empty run gets edges of no length.
void GrowRun(ShapeRecords& records, const Run& run, size_t wanted) {
    const auto first = records.begin() + ptrdiff_t(run.first);
    if (run.count == 0) {
        records.insert(first, wanted, TSWFStraightEdgeRecord{});
        return;
    }
    for (size_t count = run.count; count < wanted; ++count) {
        const auto begin = records.begin() + ptrdiff_t(run.first), end = begin + ptrdiff_t(count);
        const auto longest =
            std::max_element(begin, end, [](const auto& a, const auto& b) { return LengthOf(a) < LengthOf(b); });
        auto [head, tail] = Halves(*longest);
        *longest = head;
        records.insert(longest + 1, tail);
    }
}

}  // namespace

void MatchMorphEdges(ShapeRecords& start, ShapeRecords& end) {
    const std::vector<Run> start_runs = RunsOf(start), end_runs = RunsOf(end);
    if (start_runs.size() != end_runs.size())
        throw EInvalidOperation(
            "The start and the end of a morph shape must have the same outlines, but the start has " +
            std::to_string(start_runs.size() - 1) + " style changes and moves and the end " +
            std::to_string(end_runs.size() - 1));
    // From the last run back, so that growing a run leaves the positions of those before it as they are.
    for (size_t i = start_runs.size(); i-- > 0;) {
        const size_t wanted = std::max(start_runs[i].count, end_runs[i].count);
        if (start_runs[i].count < wanted) GrowRun(start, start_runs[i], wanted);
        if (end_runs[i].count < wanted) GrowRun(end, end_runs[i], wanted);
    }
}

}  // namespace reelpost::movie

#pragma once

#include "swf/tags/shape_records.h"

namespace reelpost::movie {

/// Gives the start and end outlines of a morph the same edges, which players pair one by one: where one outline has
/// fewer edges between two style changes (or, where only the start changes style alone, between two moves) than the
/// other, its longest edges are cut into pieces until both have as many. Outlines whose moves do not pair up raise
/// `EInvalidOperation`.
void MatchMorphEdges(swf::ShapeRecords& start, swf::ShapeRecords& end);

}  // namespace reelpost::movie

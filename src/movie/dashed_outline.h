#pragma once

#include "swf/tags/shape_records.h"

namespace reelpost::movie {

class TFlashLineStyle;

/// How an outline is cut into dashes.
struct DashSettings {
    const TFlashLineStyle& pattern;
    /// The line style in which gaps are drawn; without one they are left out.
    std::optional<uint16_t> gap_style;
    /// What of the outline can be seen, in the shape's units: the dashes beyond it are left out whole cycles of the
    /// pattern at a time, so that an edge reaching far beyond costs what its part within does.
    std::optional<TRect> visible = std::nullopt;
};

/// Appends the outline of `source` to `target` as dashes: each edge becomes pieces that follow it, a dash or gap
/// cut at the end of an edge going on along the next.
void AppendDashedOutline(const swf::ShapeRecords& source, const DashSettings& settings, swf::ShapeRecords& target);

}  // namespace reelpost::movie

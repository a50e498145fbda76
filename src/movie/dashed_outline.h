#pragma once

#include <memory>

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

/// The outline of `source` as dashes: each edge becomes pieces that follow it, a dash or gap cut at the end of an
/// edge going on along the next. The pieces come a part at a time, so that an outline of many dashes is never held
/// whole; the source and the pattern must outlive it.
class DashedOutline {
public:
    DashedOutline(const swf::ShapeRecords& source, const DashSettings& settings);
    DashedOutline(const DashedOutline&) = delete;
    DashedOutline& operator=(const DashedOutline&) = delete;
    ~DashedOutline();

    /// Replaces what `part` holds with the next pieces; false, and `part` empty, once the outline has ended.
    bool Next(swf::ShapeRecords& part);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace reelpost::movie

#pragma once

#include <optional>
#include <vector>

#include "image/core/pixels/blend.h"
#include "image/core/resample/resample_filter.h"
#include "platform/base/geometry.h"

namespace reelpost::image {

/// Which source column and row each target column and row shows. Someone who draws the same geometry again and
/// again keeps one of these; it is rebuilt when the geometry changes.
struct StretchTables {
    struct Axis {
        int source_start = 0;
        int source_size = 0;
        double ratio = 0;
        std::vector<int> indexes;
    };

    Axis XTable;
    Axis YTable;
};

struct DrawOptions {
    /// In the target's coordinates; as in every `TRect`, the right and bottom edges lie outside.
    std::optional<TRect> ClipRect;
    /// Whether the source's alpha channel weights its pixels.
    bool UseAlpha = true;
    /// Repeats a whole finished target row where two rows show the same source row: right only over a plain
    /// background.
    bool RowDuplication = false;
    uint8_t Opacity = 255;
    TResampleFilter Filter = rfNone;
    TRasterBlendOperation Operation = boCopy;
    StretchTables* Tables = nullptr;
};

}  // namespace reelpost::image

#pragma once

#include <QBrush>
#include <QImage>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/drawing_tools.h"
#include "platform/graphics/metafile_state.h"
#include "platform/graphics/region.h"

namespace reelpost::inline platform {

// The raster work that a metafile's records need beyond what a painter offers: hatches and pattern brushes,
// ternary raster operations, flood fills and shaded triangles.

/// The union of any number of rectangles, in time that grows little faster than their number.
TRegion RegionOfRects(std::span<const TRect> rects);

/// The eight rows of a hatch, most significant bit leftmost; a 1 bit is drawn in the brush's colour.
BrushPattern HatchPattern(uint32_t hatch);

/// A brush's tile: one pixel for a solid brush, 8 x 8 for a hatch (its gaps in `background` when `opaque`,
/// else clear), the pattern's own pixels otherwise, a monochrome one in the text and background colours.
QImage BrushImage(const LogBrush& brush, TColor text, TColor background, bool opaque);
QBrush MakeBrush(const LogBrush& brush, TColor text, TColor background, bool opaque);

/// Whether a ternary raster operation reads its source.
bool RopUsesSource(uint32_t rop);
/// The ternary operation's result for one pattern, source and destination value, bit by bit.
uint32_t TernaryRop(uint32_t rop, uint32_t pattern, uint32_t source, uint32_t destination);

/// Combines `source`, stretched to `destination` (in the bitmap's pixels), the tiled `pattern` starting at
/// `brush_origin`, and the bitmap's pixels under `rop`, within `area`. A null source reads as black. With a
/// `mask`, stretched like the source, its dark pixels take the background operation in the top byte of `rop`.
void ApplyTernaryRop(TBitmap& bitmap, const TRegion& area, const QRect& destination, const QImage& source,
                     const QImage& pattern, TPoint brush_origin, uint32_t rop, const QImage& mask = {});

/// Combines a solid `color` with the bitmap's pixels within `area`, bit by bit, under a binary raster operation
/// from R2_BLACK (1) to R2_WHITE (16). False, and nothing drawn, where the bitmap's pixels are not of a kind worked on
/// here.
bool ApplyBinaryRop(TBitmap& bitmap, const TRegion& area, TColor color, int rop2);

/// The pixels connected to `seed` within `area`: of colour `color` when `surface`, else up to a border of
/// that colour.
TRegion FloodRegion(const TBitmap& bitmap, const TRect& area, TPoint seed, TColor color, bool surface);

struct GradientVertex {
    double X = 0;
    double Y = 0;
    TColor Color = clBlack;
};
/// Fills a triangle with colours interpolated between its corners, within `clip`.
void FillGradientTriangle(TBitmap& bitmap, const TRegion& clip, GradientVertex a, GradientVertex b, GradientVertex c);

}  // namespace reelpost::inline platform

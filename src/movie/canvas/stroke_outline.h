#pragma once

#include <cstdint>

namespace reelpost::movie {

class TFlashShape;

/// How a wide stroke ends and bends, caps and joins numbered as version 8's line styles number them.
struct StrokeForm {
    /// In twips.
    double Width = 0;
    uint8_t Cap = 0, Join = 0;
    /// How far a miter may reach, in widths.
    double MiterLimit = 10;
};

/// Draws the stroke along the shape's straight edges as filled pieces of the colour, in place of its line: a piece
/// for each edge, each end and each bend, a fill of its own, so that where pieces overlap they add up rather than
/// cancel. Answers false, with the shape as it was, when the shape holds curves or more pieces than a shape takes.
bool OutlineStroke(TFlashShape& shape, const StrokeForm& form, uint32_t rgba);

}  // namespace reelpost::movie

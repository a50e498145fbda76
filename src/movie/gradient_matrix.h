#pragma once

#include "swf/io/records.h"

namespace reelpost::movie {

// Gradients are drawn in a square of 32768 twips around the origin; these matrices lay it over a box in twips.

/// Across the box at `angle` degrees.
swf::TSWFMatrix LinearGradientMatrix(const TRect& box, float angle);
/// Centred at percentages of the box.
swf::TSWFMatrix RadialGradientMatrix(const TRect& box, double center_x, double center_y);
/// Moves the centre of a radial gradient to percentages of the box.
void CenterRadialGradient(swf::TSWFMatrix& matrix, const TRect& box, double center_x, double center_y);

/// Stop `number` of `count`, spread evenly from 0 to 255.
uint8_t EvenRatio(int number, int count);

}  // namespace reelpost::movie

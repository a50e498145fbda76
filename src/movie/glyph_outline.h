#pragma once

#include "movie/flash_font.h"

namespace reelpost::movie {

// The glyphs and metrics of builder fonts, taken from installed fonts whose em square is 1024 units high.

/// The face record that a font without one of its own is drawn with: the installed font of its name, else its name
/// alone; 1024 units high, in the font's weight and slant.
TLogFont BuildFaceRecord(const TFlashFont& font);
/// The font's own face record, else the one that `BuildFaceRecord` gives.
TLogFont FaceRecordOf(const TFlashFont& font);
/// Sets the font's ascent, descent and leading.
void ReadFontMetrics(TFlashFont& font);
/// The outline and advance of one character, from a font made from the face record.
void BuildCharGlyph(const TInstalledFont& font, TFlashChar& character);
/// Leaves the edges as they are for a character without an outline.
void GlyphOutlineToEdges(const TInstalledFont& font, uint16_t code, TFlashEdges& edges);
/// Draws polygons of the system's outline format, Y upwards, into edges whose Y runs downwards.
void PolygonsToEdges(const std::vector<TOutlinePolygon>& polygons, TFlashEdges& edges);
/// To the nearest integer, halves to even.
int FixedToInt(Fixed value);

}  // namespace reelpost::movie

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exception.h"
#include "platform/base/geometry.h"
#include "platform/graphics/log_font.h"

namespace reelpost::movie {

struct EFontError : Exception {
    using Exception::Exception;
};

/// The first installed font of the family, without substitution; none when no font of that name is installed.
std::optional<TLogFont> FindInstalledFont(std::string_view face_name, uint8_t char_set);

/// In the units of the font's size.
struct TTextMetrics {
    int Height = 0;
    int Ascent = 0;
    int Descent = 0;
    /// The part of the line height above the em square.
    int InternalLeading = 0;
    /// Counted up from the baseline; the underline lies below it.
    int UnderlinePosition = 0;
    int UnderlineSize = 0;
    int StrikeOutPosition = 0;
    int StrikeOutSize = 0;
};

/// A 16.16 fixed value.
using Fixed = int32_t;
struct TFixedPoint {
    Fixed X = 0, Y = 0;
    bool operator==(const TFixedPoint&) const = default;
};

/// The outline of a glyph as polygons of lines and splines, with Y upwards.
struct TOutlineCurve {
    enum Kind : uint16_t {
        ckLines = 1,
        /// Control points; between two of them lies the implied point half way. The last point is on the curve.
        ckQuadratic = 2,
        /// Triples of two control points and an end point.
        ckCubic = 3,
    };
    Kind Type = ckLines;
    std::vector<TFixedPoint> Points;
};
struct TOutlinePolygon {
    TFixedPoint Start;
    std::vector<TOutlineCurve> Curves;
};

/// An installed font made ready to measure and draw at the request's size; a face that the system lacks is
/// substituted, and a bold or italic that the face lacks is made from the regular one.
class TInstalledFont {
public:
    explicit TInstalledFont(const TLogFont& request);
    ~TInstalledFont();
    TInstalledFont(const TInstalledFont&) = delete;
    TInstalledFont& operator=(const TInstalledFont&) = delete;

    /// The family that was found for the request.
    const std::string& FamilyName() const;
    TTextMetrics GetTextMetrics() const;
    /// The width that the pen moves on by; a character that the face lacks takes its replacement glyph.
    int Advance(char16_t code) const;
    /// The character that the face's own character map gives the glyph of that index, the lowest of several; none
    /// when no character maps to it.
    std::optional<char16_t> CharacterOfGlyph(uint32_t glyph) const;
    /// Empty for a character that has no outline, such as a space.
    std::vector<TOutlinePolygon> GlyphOutline(char16_t code) const;
    /// The advances of the characters together, and the line height.
    TSize TextExtent(std::u16string_view text) const;

private:
    struct Face;
    std::shared_ptr<Face> face_;
    bool embolden_ = false;
    bool oblique_ = false;
};

}  // namespace reelpost::movie

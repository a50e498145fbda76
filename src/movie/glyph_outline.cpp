#include "movie/glyph_outline.h"

#include "platform/base/rounding.h"

namespace reelpost::movie {

namespace {

constexpr int kEmUnits = 1024;
constexpr int kNormalWeight = 400, kBoldWeight = 700;
constexpr uint8_t kAntialiasedQuality = 4, kPlainQuality = 3;
constexpr double kFixedOne = 65536.0;

TPoint Rounded(TFixedPoint point) { return {FixedToInt(point.X), FixedToInt(point.Y)}; }

/// Half way between two points, from their exact values.
TPoint Midpoint(TFixedPoint a, TFixedPoint b) {
    return {Round((int64_t{a.X} + b.X) / (2 * kFixedOne)), Round((int64_t{a.Y} + b.Y) / (2 * kFixedOne))};
}

void DrawQuadratic(const std::vector<TFixedPoint>& points, TFlashEdges& edges) {
    if (points.empty()) return;
    TFixedPoint control = points.front();
    for (size_t i = 1; i < points.size(); ++i) {
        const TPoint anchor = i + 1 < points.size() ? Midpoint(control, points[i]) : Rounded(points[i]);
        const TPoint rounded_control = Rounded(control);
        edges.CurveTo(rounded_control.X, rounded_control.Y, anchor.X, anchor.Y);
        control = points[i];
    }
}

void DrawCubic(const std::vector<TFixedPoint>& points, TFlashEdges& edges) {
    for (size_t i = 0; i + 3 <= points.size(); i += 3)
        edges.CubicBezierTo(Rounded(points[i]), Rounded(points[i + 1]), Rounded(points[i + 2]));
}

}  // namespace

int FixedToInt(Fixed value) {
    if ((value & 0xFFFF) == 0) return value >> 16;
    return Round(value / kFixedOne);
}

TLogFont BuildFaceRecord(const TFlashFont& font) {
    TLogFont record;
    if (std::optional<TLogFont> installed = FindInstalledFont(font.Name, font.Charset())) {
        record = std::move(*installed);
    } else {
        record.CharSet = font.Charset();
        record.FaceName = font.Name;
    }
    record.Height = -kEmUnits;
    record.Width = record.Escapement = record.Orientation = 0;
    record.Weight = font.Bold ? kBoldWeight : kNormalWeight;
    record.Italic = font.Italic;
    record.Underline = record.StrikeOut = 0;
    record.Quality = font.SmallText ? kPlainQuality : kAntialiasedQuality;
    return record;
}

TLogFont FaceRecordOf(const TFlashFont& font) {
    return font.FaceRecord().FaceName.empty() ? BuildFaceRecord(font) : font.FaceRecord();
}

void ReadFontMetrics(TFlashFont& font) {
    const TTextMetrics metrics = TInstalledFont(FaceRecordOf(font)).GetTextMetrics();
    font.Ascent = static_cast<uint16_t>(metrics.Ascent);
    font.Descent = static_cast<uint16_t>(metrics.Descent);
    font.Leading = static_cast<uint16_t>(metrics.InternalLeading);
}

void BuildCharGlyph(const TInstalledFont& font, TFlashChar& character) {
    character.HasOutline = true;
    GlyphOutlineToEdges(font, character.UnicodeCode(), character.Edges());
    // A character without an outline has no records at all.
    if (character.ShapeRecords().size() == 1 &&
        std::holds_alternative<swf::TSWFStyleChangeRecord>(character.ShapeRecords().front()) &&
        !std::get<swf::TSWFStyleChangeRecord>(character.ShapeRecords().front()).MoveTo)
        character.ShapeRecords().clear();
    character.Advance = font.Advance(character.UnicodeCode());
}

void GlyphOutlineToEdges(const TInstalledFont& font, uint16_t code, TFlashEdges& edges) {
    PolygonsToEdges(font.GlyphOutline(code), edges);
}

void PolygonsToEdges(const std::vector<TOutlinePolygon>& polygons, TFlashEdges& edges) {
    if (polygons.empty()) return;
    for (const TOutlinePolygon& polygon : polygons) {
        const TPoint start = Rounded(polygon.Start);
        edges.MoveTo(start.X, start.Y);
        for (const TOutlineCurve& curve : polygon.Curves) {
            switch (curve.Type) {
                case TOutlineCurve::ckLines:
                    for (const TFixedPoint& point : curve.Points)
                        edges.LineTo(FixedToInt(point.X), FixedToInt(point.Y));
                    break;
                case TOutlineCurve::ckQuadratic: DrawQuadratic(curve.Points, edges); break;
                case TOutlineCurve::ckCubic: DrawCubic(curve.Points, edges); break;
            }
        }
        edges.CloseShape();
    }
    // Outlines have Y upwards, movies downwards.
    edges.Mirror(false, true);
}

}  // namespace reelpost::movie

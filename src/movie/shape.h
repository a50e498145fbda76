#pragma once

#include "movie/edges.h"
#include "swf/tags/define_shape.h"

namespace reelpost::movie {

class TFlashImage;

/// The lengths of the dashes and gaps of an outline, alternating, in pixels; the pattern repeats.
class TFlashLineStyle {
public:
    uint8_t GetCount() const { return static_cast<uint8_t>(items_.size()); }
    void SetCount(uint8_t count) { items_.resize(count); }
    uint8_t GetItem(int index) const { return items_.at(index); }
    void SetItem(int index, uint8_t length) { items_.at(index) = length; }
    /// Whether any dash or gap has a length.
    bool IsDrawn() const {
        return std::ranges::any_of(items_, [](uint8_t item) { return item != 0; });
    }

private:
    std::vector<uint8_t> items_;
};

/// A shape character: edges drawn through its path builder, with fill and line styles.
class TFlashShape : public TFlashVisualObject {
public:
    explicit TFlashShape(TFlashMovie* movie);
    TFlashShape(const TFlashShape&) = delete;
    TFlashShape& operator=(const TFlashShape&) = delete;

    /// The style indexes and the alpha flag; the edges and style lists stay.
    void Assign(const swf::TBasedSWFObject& source) override;
    int MinVersion() const override;
    /// Writing leaves the shape as it was.
    void WriteToStream(swf::TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    swf::ShapeRecords& Records() { return records_; }
    TFlashEdges& Edges() { return edges_; }
    const auto& FillStyles() const { return styles_.FillStyles; }
    const auto& LineStyles() const { return styles_.LineStyles; }

    void CalcBounds();
    void SetBounds(int x_min, int y_min, int x_max, int y_max);
    const swf::TSWFRect& Bounds() const { return bounds_; }
    int GetXMin() const { return bounds_.GetRect().Left / UnitFactor(); }
    int GetYMin() const { return bounds_.GetRect().Top / UnitFactor(); }
    int GetXMax() const { return bounds_.GetRect().Right / UnitFactor(); }
    int GetYMax() const { return bounds_.GetRect().Bottom / UnitFactor(); }
    int GetWidth(bool in_twips) const;
    int GetHeight(bool in_twips) const;

    /// A style already in the list is selected where it stands. Both select the style as fill style 1.
    swf::TSWFFillStyle& AddFillStyle(std::unique_ptr<swf::TSWFFillStyle> style);
    swf::TSWFFillStyle& AddFillStyle(swf::TSWFFillStyle& present);
    swf::TSWFLineStyle& AddLineStyle(std::unique_ptr<swf::TSWFLineStyle> style = nullptr);
    void SetFill0Style(uint16_t index);
    void SetFill1Style(uint16_t index);
    void SetLineStyleIndex(uint16_t index);
    uint16_t Fill0Style() const { return fill0_; }
    uint16_t Fill1Style() const { return fill1_; }
    uint16_t LineStyleIndex() const { return line_; }
    swf::TSWFStyleChangeRecord* LastStyleChange();

    /// Red in the low byte, alpha in the high one.
    swf::TSWFColorFill& AddSolidFill(uint32_t rgba);
    swf::TSWFColorFill& AddSolidFillRGB(swf::TSWFRGBRec rgb) { return AddSolidFill(swf::SWFRGBToRGBA(255, rgb)); }
    swf::TSWFLineStyle& SetLineStyle(uint16_t width, uint32_t rgba);
    swf::TSWFLineStyle& SetLineStyleRGB(uint16_t width, swf::TSWFRGBRec rgb) {
        return SetLineStyle(width, swf::SWFRGBToRGBA(255, rgb));
    }
    /// Across the bounds at `angle` degrees.
    swf::TSWFGradientFill& AddLinearGradientColors(std::span<const uint32_t> colors, float angle);
    swf::TSWFGradientFill& AddLinearGradient(uint32_t from, uint32_t to, float angle);
    /// Centred at percentages of the bounds; up to eight colours are taken.
    swf::TSWFGradientFill& AddRadialGradientColors(std::span<const uint32_t> colors, uint8_t center_x,
                                                   uint8_t center_y);
    swf::TSWFGradientFill& AddRadialGradient(uint32_t from, uint32_t to, uint8_t center_x, uint8_t center_y);

    /// Mode 0 clips the image at its size times the scales, 1 fits it to the bounds, 2 tiles it. The image moves
    /// ahead of the shape in the movie, to be defined first.
    swf::TSWFImageFill& AddImageFill(TFlashImage& image, uint8_t mode, float scale_x, float scale_y);

    /// Makes the outline dashed.
    TFlashLineStyle& DashPattern();
    bool IsDashed() const { return dash_pattern_.has_value(); }
    /// Draws the gaps of a dashed outline in a colour of their own.
    swf::TSWFRGBA& GapColor();
    /// Where the shape can be seen, in its units: a dashed outline leaves out the dashes beyond.
    std::optional<TRect> SeenArea;

    /// The style setters change the last style-change record instead of the first.
    bool StylesOnLastRecord = false;
    /// Writes a DefineShape4.
    bool ExtendedTag = false;

protected:
    void ChangeOwner() override { edges_.SetMovie(Movie()); }

private:
    void NoteColor(uint32_t rgba);
    bool NeedsAlpha() const;
    swf::TSWFStyleChangeRecord* StyleTarget();
    std::unique_ptr<swf::TSWFGradientFill> MakeGradient(uint8_t type, std::span<const uint32_t> colors);
    std::unique_ptr<swf::TSWFDefineShape> MakeTag();
    void WriteDashed(swf::TSWFDefineShape& tag);
    void ReadGradientStops(const XmlNode& node, swf::TSWFGradientFill& fill);
    void ReadLineStyle(const XmlNode& node);
    void ReadImageFill(const XmlNode& node);

    swf::ShapeRecords records_;
    swf::TSWFRect bounds_;
    TFlashEdges edges_;
    std::optional<TFlashLineStyle> dash_pattern_;
    uint16_t fill0_ = 0, fill1_ = 0;
    uint16_t line_ = 0;
    std::optional<swf::TSWFRGBA> gap_color_;
    bool has_alpha_ = false;
    swf::ShapeStyles styles_;
};

}  // namespace reelpost::movie

#pragma once

#include "movie/edges.h"
#include "swf/tags/define_morph_shape.h"

namespace reelpost::movie {

/// A morph character: a start and an end outline of matching edges, each style holding a start and an end value.
/// It draws straight into the tag that it writes.
class TFlashMorphShape : public TFlashVisualObject {
public:
    explicit TFlashMorphShape(TFlashMovie* movie);
    TFlashMorphShape(const TFlashMorphShape&) = delete;
    TFlashMorphShape& operator=(const TFlashMorphShape&) = delete;

    /// The style indexes and the whole tag.
    void Assign(const swf::TBasedSWFObject& source) override;
    int MinVersion() const override { return ExtendedTag ? 8 : 3; }
    void WriteToStream(swf::TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;
    void SetCharacterId(uint16_t id) override;

    swf::TSWFDefineMorphShape& Tag() { return tag_; }
    TFlashEdges& StartEdges() { return start_edges_; }
    TFlashEdges& EndEdges() { return end_edges_; }

    /// In the caller's units, with a margin of half a pixel.
    void SetStartBounds(int x_min, int y_min, int x_max, int y_max);
    void SetEndBounds(int x_min, int y_min, int x_max, int y_max);
    int GetStartWidth() const { return tag_.StartBounds.GetWidth(); }
    int GetStartHeight() const { return tag_.StartBounds.GetHeight(); }
    int GetEndWidth() const { return tag_.EndBounds.GetWidth(); }
    int GetEndHeight() const { return tag_.EndBounds.GetHeight(); }

    swf::TSWFMorphFillStyle& AddFillStyle(std::unique_ptr<swf::TSWFMorphFillStyle> style);
    swf::TSWFMorphLineStyle& AddLineStyle(std::unique_ptr<swf::TSWFMorphLineStyle> style = nullptr);
    void SetFillStyle(uint16_t index);
    void SetLineStyleIndex(uint16_t index);
    uint16_t FillStyle() const { return fill_; }
    uint16_t LineStyleIndex() const { return line_; }
    swf::TSWFStyleChangeRecord* LastStartStyleChange();

    swf::TSWFMorphColorFill& AddSolidFill(uint32_t start, uint32_t end);
    swf::TSWFMorphLineStyle& SetLineStyle(uint16_t start_width, uint16_t end_width, uint32_t start, uint32_t end);
    swf::TSWFMorphGradientFill& AddLinearGradientColors(std::span<const uint32_t> start_colors,
                                                        std::span<const uint32_t> end_colors, float start_angle,
                                                        float end_angle);
    swf::TSWFMorphGradientFill& AddLinearGradient(uint32_t start1, uint32_t start2, uint32_t end1, uint32_t end2,
                                                  float start_angle, float end_angle);
    swf::TSWFMorphGradientFill& AddRadialGradientColors(std::span<const uint32_t> start_colors,
                                                        std::span<const uint32_t> end_colors, uint8_t start_x,
                                                        uint8_t start_y, uint8_t end_x, uint8_t end_y);
    swf::TSWFMorphGradientFill& AddRadialGradient(uint32_t start1, uint32_t start2, uint32_t end1, uint32_t end2,
                                                  uint8_t start_x, uint8_t start_y, uint8_t end_x, uint8_t end_y);

    /// Writes a DefineMorphShape2.
    bool ExtendedTag = false;

protected:
    void ChangeOwner() override;

private:
    swf::TSWFStyleChangeRecord* StyleTarget();
    std::unique_ptr<swf::TSWFMorphGradientFill> MakeGradient(uint8_t type, std::span<const uint32_t> start_colors,
                                                             std::span<const uint32_t> end_colors);
    void ReadShape(const XmlNode& node, swf::TXMLReadWriteSettings& settings, bool at_start);
    void ReadGradientStops(const XmlNode& node, swf::TSWFMorphGradientFill& fill, bool radial);

    swf::TSWFDefineMorphShape tag_;
    TFlashEdges start_edges_;
    TFlashEdges end_edges_;
    uint16_t fill_ = 0, line_ = 0;
};

}  // namespace reelpost::movie

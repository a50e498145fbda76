#pragma once

#include "movie/flash_font.h"
#include "swf/tags/text_tags.h"

namespace reelpost::swf {
struct TSWFDefineEditText;
}

namespace reelpost::movie {

/// A text of the movie: a static text drawn with the glyphs of a builder font, or a dynamic text (an edit field).
/// Its 8-bit text holds characters of the Western code page, one byte each.
class TFlashText : public TFlashVisualObject {
public:
    enum TAlign : uint8_t { taLeft = 0, taRight = 1, taCenter = 2, taJustify = 3 };

    TFlashText(TFlashMovie* movie, std::string_view text = {});
    /// A text placed at a point, which sizes itself from its characters.
    static std::unique_ptr<TFlashText> CreateAt(TFlashMovie* movie, uint8_t align, TPoint point, TFlashFont* font,
                                                uint32_t rgba, std::u16string_view text);
    /// A text laid out in a rectangle.
    static std::unique_ptr<TFlashText> CreateInRect(TFlashMovie* movie, const TRect& rect, TFlashFont* font,
                                                    uint32_t rgba, std::u16string_view text);

    void Assign(const swf::TBasedSWFObject& source) override;
    /// An edit field that sizes itself needs what its tag needs.
    int MinVersion() const override { return dynamic_ ? (AutoSize ? 6 : 4) : 3; }
    void WriteToStream(swf::TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    const std::string& Text() const { return text_; }
    /// The font, when there is one, gets the characters.
    void SetText(std::string_view text);
    const std::u16string& WideText() const { return wide_text_; }
    void SetWideText(std::u16string_view text);
    TFlashFont* Font() const { return font_; }
    /// Also adds the text's characters to the font, which a static text needs to find there.
    void SetFont(TFlashFont* font);
    uint8_t Align() const { return align_; }
    void SetAlign(uint8_t align);
    bool HasLayout() const { return has_layout_; }
    void SetHasLayout(bool has_layout);

    // In the movie's units.
    int GetIndent() const { return indent_ / UnitFactor(); }
    void SetIndent(int indent);
    int GetLeading() const { return leading_ / UnitFactor(); }
    void SetLeading(int leading);
    int GetLeftMargin() const { return left_margin_ / UnitFactor(); }
    void SetLeftMargin(int margin);
    int GetRightMargin() const { return right_margin_ / UnitFactor(); }
    void SetRightMargin(int margin);
    int GetCharSpacing() const { return char_spacing_ / UnitFactor(); }
    void SetCharSpacing(int spacing);
    int GetTextHeight() const { return text_height_ / UnitFactor(); }
    void SetTextHeight(int height);
    void SetBounds(const TRect& rect);
    /// In twips.
    const swf::TSWFRect& Bounds() const { return bounds_; }
    TPoint Position() const { return position_; }

    bool Dynamic() const { return dynamic_; }
    /// Switching it on makes the field editable and selectable.
    void SetDynamic(bool dynamic);
    bool HTML() const { return html_; }
    /// Switching it on makes the text dynamic.
    void SetHTML(bool html);
    std::optional<uint16_t> MaxLength() const { return max_length_; }
    void SetMaxLength(uint16_t length) { max_length_ = length; }
    bool UseOutlines() const { return use_outlines_; }
    /// Also tells the font whether it is drawn from its outlines.
    void SetUseOutlines(bool use_outlines);
    /// Makes the text state its colour.
    swf::TSWFRGBA& GetColor();
    swf::TSWFMatrix& GetMatrix() { return swf::Ensure(matrix_); }
    bool Positioned() const { return positioned_; }

    bool AutoSize = false;
    bool Border = false;
    bool Multiline = false;
    bool NoSelect = false;
    bool Password = false;
    bool ReadOnly = false;
    bool WordWrap = false;
    std::string VariableName;

private:
    /// The font, colour, strings, height and outline use that both ways of making a text set.
    static std::unique_ptr<TFlashText> CreateWith(TFlashMovie* movie, TFlashFont* font, uint32_t rgba,
                                                  std::u16string_view text);
    void SetLayoutValue(int32_t& field, int value);
    void WriteEditText(swf::TBitsEngine& engine);
    void WriteStaticText(swf::TBitsEngine& engine);
    TRect StaticBounds() const;
    /// The font's character for a code of the text.
    const TFlashChar& CharFor(uint16_t code, bool eight_bit) const;
    /// The code page of the 8-bit text: its font's.
    int CodePage() const;
    std::pair<std::string, std::string> HtmlWrapping() const;
    void ReadAttributes(const XmlNode& node, swf::TXMLReadWriteSettings& settings);
    /// The text's font; answers the size that its font element gives, and whether another text has the font too.
    std::pair<uint16_t, bool> ReadFont(const XmlNode& node, swf::TXMLReadWriteSettings& settings);
    void ReadValue(const XmlNode& node);

    uint8_t align_ = taLeft;
    swf::TSWFRect bounds_;
    int32_t char_spacing_ = 0;
    swf::TSWFRGBA color_;
    bool dynamic_ = false;
    TFlashFont* font_ = nullptr;
    bool has_layout_ = false;
    bool html_ = false;
    int32_t indent_ = 0, leading_ = 0, left_margin_ = 0;
    std::optional<swf::TSWFMatrix> matrix_;
    std::optional<uint16_t> max_length_;
    TPoint position_;
    int32_t right_margin_ = 0;
    std::string text_;
    uint16_t text_height_ = 0;
    bool use_outlines_ = false;
    std::u16string wide_text_;
    bool has_color_ = false;
    bool positioned_ = false;
};

}  // namespace reelpost::movie

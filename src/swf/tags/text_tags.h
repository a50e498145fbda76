#pragma once

#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

struct TSWFGlyphEntry {
    uint16_t Index = 0;
    int32_t Advance = 0;
};

struct FontSelection {
    uint16_t Id = 0;
    uint16_t Height = 0;
};

struct TSWFDefineText;

/// A run of up to 255 glyphs. What has no value stays as the run before left it.
struct TSWFTextRecord {
    void MapBody(BodyMap& body, const TSWFDefineText& text);
    void MapXml(XmlMap& xml, bool has_alpha);

    void SetFontId(uint16_t id) { Ensure(Font).Id = id; }
    void SetTextHeight(uint16_t height) { Ensure(Font).Height = height; }
    void SetXOffset(int16_t x) { XOffset = x; }
    void SetYOffset(int16_t y) { YOffset = y; }
    TSWFRGBA& GetColor() { return Ensure(Color); }
    TSWFGlyphEntry& GetGlyphEntry(int index) { return Glyphs.at(index); }

    std::optional<FontSelection> Font;
    std::optional<TSWFRGBA> Color;
    std::optional<int16_t> XOffset, YOffset;
    std::vector<TSWFGlyphEntry> Glyphs;
};

struct TSWFDefineText : Copyable<TSWFDefineText, TSWFObject> {
    explicit TSWFDefineText(uint16_t code = tagDefineText) : Copyable(code) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(CharacterId); }
    void VisitReferencedIds(const IdVisitor& visit) override;

    bool HasAlpha() const { return TagCode == tagDefineText2; }
    TSWFTextRecord& GetRecord(int index) { return Records.at(index); }
    /// Sets the two widths to the least that hold every entry.
    void FitBitCounts();

    uint16_t CharacterId = 0;
    TSWFRect TextBounds;
    TSWFMatrix TextMatrix;
    uint8_t GlyphBits = 0, AdvanceBits = 0;
    std::vector<TSWFTextRecord> Records;
};

struct TSWFDefineText2 : TSWFDefineText {
    TSWFDefineText2() : TSWFDefineText(tagDefineText2) {}
    int MinVersion() const override { return 3; }
};

struct TextLayout {
    /// 0 left, 1 right, 2 centre, 3 justify.
    uint8_t Align = 0;
    uint16_t LeftMargin = 0, RightMargin = 0, Indent = 0, Leading = 0;
};

struct TSWFDefineEditText : Copyable<TSWFDefineEditText, TSWFObject> {
    TSWFDefineEditText() : Copyable(tagDefineEditText) {}
    int MinVersion() const override { return !FontClass.empty() ? 9 : AutoSize ? 6 : 4; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void SetSWFVersion(uint8_t version) override { SWFVersion = version; }
    void VisitDefinedIds(const IdVisitor& visit) override { visit(CharacterId); }
    void VisitReferencedIds(const IdVisitor& visit) override;
    TSWFRGBA& GetTextColor() { return Ensure(TextColor); }

    uint16_t CharacterId = 0;
    TSWFRect Bounds;
    bool WordWrap = false, Multiline = false, Password = false, ReadOnly = false, AutoSize = false;
    bool NoSelect = false, Border = false, HTML = false, UseOutlines = false;
    /// Set by authoring tools for a field that was made from static text.
    bool WasStatic = false;
    std::optional<uint16_t> FontId;
    /// Stored from version 9, unless empty.
    std::string FontClass;
    uint16_t FontHeight = 0;
    std::optional<TSWFRGBA> TextColor;
    std::optional<uint16_t> MaxLength;
    std::optional<TextLayout> Layout;
    std::string VariableName;
    std::optional<std::string> InitialText;
    /// Unless empty, it is written in the place of `InitialText`.
    std::u16string WideInitialText;
    uint8_t SWFVersion = 0;

private:
    std::optional<std::string> TextToWrite() const;
};

struct TSWFCSMTextSettings : Copyable<TSWFCSMTextSettings, TSWFObject> {
    TSWFCSMTextSettings() : Copyable(tagCSMTextSettings) {}
    int MinVersion() const override { return 8; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(TextId); }

    uint16_t TextId = 0;
    uint8_t UseFlashType = 0, GridFit = 0;
    float Thickness = 0, Sharpness = 0;
};

}  // namespace reelpost::swf

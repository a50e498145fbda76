#pragma once

#include "swf/tags/shape_records.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

/// Glyph outlines alone; a font info tag gives their character codes.
struct TSWFDefineFont : Copyable<TSWFDefineFont, TSWFObject> {
    explicit TSWFDefineFont(uint16_t code = tagDefineFont) : Copyable(code) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(FontId); }

    uint16_t FontId = 0;
    std::vector<ShapeRecords> GlyphShapes;

protected:
    /// The children, which may live in a file.
    void MapContent(XmlMap& xml);
    virtual void MapGlyphs(XmlMap& xml);
};

struct FontDescription {
    std::string FontName;
    bool SmallText = false, ShiftJIS = false, ANSI = false, Italic = false, Bold = false, WideCodes = false;
    /// One character code for each glyph.
    std::vector<uint16_t> CodeTable;
    /// Some encoders count a zero byte after the name into its length.
    bool NameTerminated = false;

protected:
    void MapName(BodyMap& body);
    void MapCode(BodyMap& body, uint16_t& code) const {
        code = WideCodes ? body.As<uint16_t>(code) : body.As<uint8_t>(code);
    }
    /// `terse` writes bold and italic only when they are set.
    void MapDescription(XmlMap& xml, bool terse);
};

struct TSWFDefineFontInfo : Copyable<TSWFDefineFontInfo, TSWFObject>, FontDescription {
    explicit TSWFDefineFontInfo(uint16_t code = tagDefineFontInfo) : Copyable(code) {}
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(FontId); }

    uint16_t FontId = 0;

protected:
    /// The language code, in the version of the tag that has one; that version's codes are always wide.
    virtual uint8_t* Language() { return nullptr; }
};

struct TSWFDefineFontInfo2 : Copyable<TSWFDefineFontInfo2, TSWFDefineFontInfo> {
    TSWFDefineFontInfo2() : Copyable(tagDefineFontInfo2) {}
    int MinVersion() const override { return 6; }

    uint8_t LanguageCode = 0;

protected:
    uint8_t* Language() override { return &LanguageCode; }
};

struct TSWFKerningRecord {
    uint16_t Code1 = 0, Code2 = 0;
    int16_t Adjustment = 0;
};

/// The code table, and with a layout the advances and bounds, hold one entry for each glyph shape.
class TSWFDefineFont2 : public Copyable<TSWFDefineFont2, TSWFDefineFont>, public FontDescription {
public:
    explicit TSWFDefineFont2(uint16_t code = tagDefineFont2) : Copyable(code) {}
    int MinVersion() const override { return 3; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    std::vector<TSWFKerningRecord>& GetKerningTable() { return KerningTable; }

    uint8_t LanguageCode = 0;
    /// Writing works this out afresh.
    bool WideOffsets = false;
    bool HasLayout = false;
    /// A font without glyphs may lack the offset of its code table.
    bool OmitsCodeTableOffset = false;
    uint16_t Ascent = 0, Descent = 0, Leading = 0;
    std::vector<int16_t> AdvanceTable;
    std::vector<TSWFRect> BoundsTable;
    std::vector<TSWFKerningRecord> KerningTable;

protected:
    void MapGlyphs(XmlMap& xml) override;

private:
    void ReadShapes(BodyMap& body, size_t count);
    void MapEmptyOffsets(BodyMap& body);
    /// Whether a layout after an offset of that width ends the body.
    bool LayoutFits(TBitsEngine& engine, int offset_width) const;
    void MapLayout(BodyMap& body);
    void MapGlyph(XmlMap& xml, size_t index);
};

struct TSWFDefineFont3 : TSWFDefineFont2 {
    TSWFDefineFont3() : TSWFDefineFont2(tagDefineFont3) { WideCodes = true; }
    int MinVersion() const override { return 8; }
};

/// Two 16-bit floats, as their bits.
struct TSWFZoneData {
    uint16_t AlignmentCoordinate = 0, Range = 0;
};

struct TSWFZoneRecord : std::vector<TSWFZoneData> {
    TSWFZoneData& AddZoneData() { return emplace_back(); }
    TSWFZoneData& GetZoneData(int index) { return at(index); }
    void MapBody(BodyMap& body);
    void MapXml(XmlMap& xml);

    /// The two top bits of the flag byte, and the other six, where players keep the masks.
    bool MaskX = false, MaskY = false;
    uint8_t OtherFlags = 0;
};

struct TSWFZoneTable : std::vector<TSWFZoneRecord> {
    TSWFZoneRecord& AddRecord() { return emplace_back(); }
    TSWFZoneRecord& GetRecord(int index) { return at(index); }
};

struct TSWFDefineFontAlignZones : Copyable<TSWFDefineFontAlignZones, TSWFObject> {
    TSWFDefineFontAlignZones() : Copyable(tagDefineFontAlignZones) {}
    int MinVersion() const override { return 8; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(FontId); }

    uint16_t FontId = 0;
    uint8_t CSMTableHint = 0;
    TSWFZoneTable ZoneTable;
};

struct TSWFDefineFontName : Copyable<TSWFDefineFontName, TSWFObject> {
    TSWFDefineFontName() : Copyable(tagDefineFontName) {}
    int MinVersion() const override { return 9; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void VisitReferencedIds(const IdVisitor& visit) override { visit(FontId); }

    uint16_t FontId = 0;
    std::string FontName, Copyright;
};

}  // namespace reelpost::swf

#include "swf/tags/font_tags.h"

namespace reelpost::swf {

namespace {

constexpr OutlineFormat kGlyphFormat{.fill_count = 1, .keeps_selections = true};
constexpr size_t kMostNarrowGlyphs = 128;

/// Glyph outlines as they are stored, with where each starts and, last, where they end.
struct PackedGlyphs {
    explicit PackedGlyphs(std::vector<ShapeRecords>& glyphs) {
        bytes = BytesWrittenBy([&](TBitsEngine& engine) {
            BodyMap body(engine, Direction::kWrite);
            for (ShapeRecords& glyph : glyphs) {
                MapOutline(body, glyph, kGlyphFormat);
                starts.push_back(engine.Position());
            }
        });
    }

    /// The first `count` offsets, which are counted from the start of their own table, and then the outlines.
    template <typename Offset>
    void Write(BodyMap& body, size_t count) const {
        for (size_t i = 0; i < count; ++i) body.As<Offset>(count * sizeof(Offset) + starts[i]);
        body.Engine().WriteBytes(bytes);
    }

    std::vector<int64_t> starts{0};
    Bytes bytes;
};

/// Players draw a glyph only when its first record selects a fill.
void SelectFill(ShapeRecords& glyph) {
    auto* first = glyph.empty() ? nullptr : std::get_if<TSWFStyleChangeRecord>(&glyph.front());
    if (first == nullptr || (first->FillStyle1 ? *first->FillStyle1 != 0 : first->FillStyle0.has_value())) return;
    first->FillStyle0.reset();
    first->FillStyle1 = 1;
    Ensure(first->LineStyle);
}

/// A glyph's number is its place among the glyphs, which reading takes from the order.
void WriteNumber(XmlMap& xml, size_t index) {
    xml.Reading() ? xml.Node().Acknowledge("Num") : xml.Target().SetInt("Num", index);
}

void MapKerning(XmlMap& xml, TSWFKerningRecord& pair) {
    xml.Required("KerningCode1", pair.Code1);
    xml.Required("KerningCode2", pair.Code2);
    xml.Required("KerningAdjustment", pair.Adjustment);
}

/// Sixteen bits, written without a sign and read with or without one.
template <typename T>
void MapWord(XmlMap& xml, std::string_view name, T& value) {
    int32_t shown = static_cast<uint16_t>(value);
    xml.Required(name, shown);
    value = static_cast<T>(shown < 0 ? Narrow<int16_t>(shown) : Narrow<uint16_t>(shown));
}

}  // namespace

void TSWFDefineFont::MapBody(BodyMap& body) {
    TBitsEngine& engine = body.Engine();
    body.Value(FontId);
    if (!body.Reading())
        return GlyphShapes.empty() ? engine.WriteWord(0)
                                   : PackedGlyphs(GlyphShapes).Write<uint16_t>(body, GlyphShapes.size());
    const int count = engine.AtEnd() ? 0 : engine.ReadWord() / 2;
    for (int i = 1; i < count; ++i) engine.ReadWord();
    body.Items(GlyphShapes, count, [&](ShapeRecords& glyph) { MapOutline(body, glyph, kGlyphFormat); });
}

void TSWFDefineFont::MapXml(XmlMap& xml) {
    xml.Required("ID", FontId);
    MapContent(xml);
}

void TSWFDefineFont::MapContent(XmlMap& xml) {
    const auto read_body = [&](Bytes bytes) {
        ViewStream file(bytes);
        TBitsEngine engine(file);
        BodyLength = bytes.size();
        ReadFromStream(engine);
    };
    xml.Children(
        DataKind::kFont, [&](XmlMap& holder) { MapGlyphs(holder); },
        [&] { return BytesWrittenBy([&](TBitsEngine& engine) { WriteTagBody(engine); }); }, read_body);
}

void TSWFDefineFont::MapGlyphs(XmlMap& xml) {
    size_t index = 0;
    xml.Items("Glyph", GlyphShapes, XmlMap::Match::kAnyName, [&](XmlMap& child, ShapeRecords& glyph) {
        WriteNumber(child, index++);
        MapOutline(child, glyph, false);
    });
}

void FontDescription::MapName(BodyMap& body) {
    std::string stored = FontName + (NameTerminated ? std::string(1, '\0') : "");
    body.ShortString(stored);
    if (!body.Reading()) return;
    NameTerminated = stored.ends_with('\0');
    if (NameTerminated) stored.pop_back();
    FontName = std::move(stored);
}

void FontDescription::MapDescription(XmlMap& xml, bool terse) {
    xml.Required("Name", FontName);
    xml.IfSet("NameTerminated", NameTerminated);
    xml.Defaulted("SmallText", SmallText);
    xml.Defaulted("ShiftJIS", ShiftJIS);
    xml.Defaulted("ANSI", ANSI, true);
    terse ? xml.IfSet("Italic", Italic) : xml.Defaulted("Italic", Italic);
    terse ? xml.IfSet("Bold", Bold) : xml.Defaulted("Bold", Bold);
}

void TSWFDefineFontInfo::MapBody(BodyMap& body) {
    WideCodes |= Language() != nullptr;
    body.Value(FontId);
    MapName(body);
    body.Reserved(2);
    body.Flags(SmallText, ShiftJIS, ANSI, Italic, Bold, WideCodes);
    if (Language() != nullptr) {
        body.Value(*Language());
        WideCodes = true;
    }
    body.Rest(CodeTable, [&](uint16_t& code) { MapCode(body, code); });
}

void TSWFDefineFontInfo::MapXml(XmlMap& xml) {
    xml.Required("ID", FontId);
    MapDescription(xml, Language() == nullptr);
    if (Language() != nullptr) {
        WideCodes = true;
        xml.Required("LanguageCode", *Language());
    }
    if (Language() == nullptr || !xml.Reading()) {
        xml.Required("WideCodes", WideCodes);
    } else {
        // Written as it is, and always wide.
        xml.Node().Acknowledge("WideCodes");
    }
    if (xml.Reading())
        return xml.ForEachChild([&](XmlMap& child) {
            WriteNumber(child, CodeTable.size());
            if (Language() != nullptr || child.Node().Has("Code")) child.Required("Code", CodeTable.emplace_back());
        });
    size_t index = 0;
    xml.Items("Glyph", CodeTable, XmlMap::Match::kAnyName, [&](XmlMap& child, uint16_t& code) {
        WriteNumber(child, index++);
        child.Required("Code", code);
    });
}

void TSWFDefineFont2::MapBody(BodyMap& body) {
    if (GlyphShapes.size() != CodeTable.size()) throw ESWFError("A font needs one character code for each glyph");
    std::ranges::for_each(GlyphShapes, SelectFill);
    const PackedGlyphs glyphs(GlyphShapes);
    if (!body.Reading())
        WideOffsets =
            CodeTable.size() > kMostNarrowGlyphs || 2 * glyphs.starts.size() + glyphs.bytes.size() > UINT16_MAX;

    body.Value(FontId);
    body.Flags(HasLayout, ShiftJIS, SmallText, ANSI, WideOffsets, WideCodes, Italic, Bold);
    body.Value(LanguageCode);
    MapName(body);
    const size_t count = body.As<uint16_t>(CodeTable.size());
    if (count == 0) {
        MapEmptyOffsets(body);
    } else if (body.Reading()) {
        ReadShapes(body, count);
    } else {
        WideOffsets ? glyphs.Write<uint32_t>(body, count + 1) : glyphs.Write<uint16_t>(body, count + 1);
    }
    body.Items(CodeTable, count, [&](uint16_t& code) { MapCode(body, code); });
    if (HasLayout) MapLayout(body);
}

void TSWFDefineFont2::MapEmptyOffsets(BodyMap& body) {
    const int width = WideOffsets ? 4 : 2;
    if (body.Reading()) {
        // Encoders disagree on whether a font without glyphs has the offset of its empty code table; the layout,
        // whose length its kerning count tells, shows which. Where it does not, the offset is there.
        TBitsEngine& engine = body.Engine();
        OmitsCodeTableOffset =
            HasLayout ? !LayoutFits(engine, width) && LayoutFits(engine, 0) : engine.Remaining() < width;
    }
    if (OmitsCodeTableOffset) return;
    width == 4 ? void(body.As<uint32_t>(width)) : void(body.As<uint16_t>(width));
}

bool TSWFDefineFont2::LayoutFits(TBitsEngine& engine, int offset_width) const {
    constexpr int kMetrics = 6;
    const int64_t rest = engine.Remaining();
    if (rest < kMetrics + 2 + offset_width) return false;
    PositionRestorer restorer(engine.Stream());
    engine.Stream().Seek(offset_width + kMetrics, soCurrent);
    const int64_t kerning = engine.ReadWord();
    return rest == offset_width + kMetrics + 2 + kerning * (WideCodes ? 6 : 4);
}

void TSWFDefineFont2::ReadShapes(BodyMap& body, size_t count) {
    if (count == 0) return;
    TBitsEngine& engine = body.Engine();
    const int64_t table = engine.Position();
    std::vector<int64_t> starts;
    body.Items(starts, count + 1, [&](int64_t& start) { start = table + engine.ReadBytesAsInt(WideOffsets ? 4 : 2); });
    for (size_t i = 0; i < count; ++i) {
        if (starts[i] < engine.Position()) throw ESWFError("The glyphs of a font overlap");
        engine.Stream().SetPosition(starts[i]);
        ChargeModel(sizeof(ShapeRecords));
        ShapeRecords& glyph = GlyphShapes.emplace_back();
        if (starts[i + 1] != starts[i]) MapOutline(body, glyph, kGlyphFormat);
    }
}

void TSWFDefineFont2::MapLayout(BodyMap& body) {
    body.Value(Ascent, Descent, Leading);
    body.Items(AdvanceTable, CodeTable.size(), [&](int16_t& advance) { body.Value(advance); });
    body.Items(BoundsTable, CodeTable.size(), [&](TSWFRect& bounds) { body.Rect(bounds); });
    body.Counted<uint16_t>(KerningTable, [&](TSWFKerningRecord& pair) {
        MapCode(body, pair.Code1);
        MapCode(body, pair.Code2);
        body.Value(pair.Adjustment);
    });
}

void TSWFDefineFont2::MapXml(XmlMap& xml) {
    // A body in a file holds the attributes too; those of the element count.
    if (xml.Reading()) {
        HasLayout = xml.Node().Has("Ascent");
        MapContent(xml);
    }
    xml.Defaulted("ID", FontId, FontId);
    MapDescription(xml, false);
    xml.Required("LanguageCode", LanguageCode);
    // The width of the codes goes with the version of the tag, and with the codes at hand, but encoders differ.
    if (xml.Has("WideCodes", WideCodes != (TagCode == tagDefineFont3))) xml.Required("WideCodes", WideCodes);
    if (xml.Has("OmitsCodeTableOffset", OmitsCodeTableOffset && CodeTable.empty()))
        xml.Required("OmitsCodeTableOffset", OmitsCodeTableOffset);
    if (xml.Has("Ascent", HasLayout)) {
        MapWord(xml, "Ascent", Ascent);
        MapWord(xml, "Descent", Descent);
        MapWord(xml, "Leading", Leading);
    }
    if (!xml.Reading()) MapContent(xml);
}

void TSWFDefineFont2::MapGlyphs(XmlMap& xml) {
    if (!xml.Reading()) {
        for (size_t i = 0; i < CodeTable.size(); ++i) xml.Child("Glyph", [&](XmlMap& child) { MapGlyph(child, i); });
        return xml.Items("Kerning", KerningTable, XmlMap::Match::kThisName, MapKerning);
    }
    xml.ForEachChild([&](XmlMap& child) {
        if (child.IsNamed("Kerning")) return MapKerning(child, KerningTable.emplace_back());
        CodeTable.emplace_back();
        MapGlyph(child, CodeTable.size() - 1);
    });
    WideCodes |= std::ranges::any_of(CodeTable, [](uint16_t code) { return code > 0xFF; });
    WideCodes |= std::ranges::any_of(KerningTable,
                                     [](const TSWFKerningRecord& pair) { return (pair.Code1 | pair.Code2) > 0xFF; });
}

void TSWFDefineFont2::MapGlyph(XmlMap& xml, size_t index) {
    WriteNumber(xml, index);
    xml.Required("Code", CodeTable[index]);
    GlyphShapes.resize(CodeTable.size());
    MapOutline(xml, GlyphShapes[index], false);
    HasLayout |= xml.Has("Advance", false);
    if (!HasLayout) return;
    AdvanceTable.resize(CodeTable.size());
    BoundsTable.resize(CodeTable.size());
    MapWord(xml, "Advance", AdvanceTable[index]);
    xml.Rect(BoundsTable[index]);
}

void TSWFZoneRecord::MapBody(BodyMap& body) {
    body.Counted<uint8_t>(*this, [&](TSWFZoneData& zone) { body.Value(zone.AlignmentCoordinate, zone.Range); });
    body.Flags(MaskX, MaskY);
    body.Bits(OtherFlags, 6);
}

void TSWFZoneRecord::MapXml(XmlMap& xml) {
    xml.Required("MaskX", MaskX);
    xml.Required("MaskY", MaskY);
    xml.Has("OtherFlags", OtherFlags != 0) ? xml.Bits("OtherFlags", OtherFlags, 6) : void(OtherFlags = 0);
    for (size_t number = 1; xml.Has("Align" + std::to_string(number), number <= size()); ++number) {
        TSWFZoneData& zone = xml.Reading() ? AddZoneData() : at(number - 1);
        xml.Required("Align" + std::to_string(number), zone.AlignmentCoordinate);
        xml.Required("Range" + std::to_string(number), zone.Range);
    }
}

void TSWFDefineFontAlignZones::MapBody(BodyMap& body) {
    body.Value(FontId);
    body.Bits(CSMTableHint, 2);
    body.Reserved(6);
    body.Rest(ZoneTable, RecordBody(body));
}

void TSWFDefineFontAlignZones::MapXml(XmlMap& xml) {
    xml.Required("ID", FontId);
    xml.Bits("CSMTableHint", CSMTableHint, 2);
    xml.Items("ZoneRecord", ZoneTable, XmlMap::Match::kAnyName, kRecordXml);
}

void TSWFDefineFontName::MapBody(BodyMap& body) {
    body.Value(FontId);
    body.String(FontName);
    body.String(Copyright);
}

void TSWFDefineFontName::MapXml(XmlMap& xml) {
    xml.Required("FontID", FontId);
    xml.Required("Font", FontName);
    xml.Required("Copyright", Copyright);
}

}  // namespace reelpost::swf

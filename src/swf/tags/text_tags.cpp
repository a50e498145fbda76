#include "swf/tags/text_tags.h"

#include "platform/base/text.h"
#include "swf/io/stored_text.h"

namespace reelpost::swf {

namespace {

void MapLayout(XmlMap& xml, TextLayout& layout) {
    constexpr std::string_view kAlignments[] = {"Left", "Right", "Center", "Justify"};
    xml.Word("Align", layout.Align, kAlignments);
    xml.Required("LeftMargin", layout.LeftMargin);
    xml.Required("RightMargin", layout.RightMargin);
    xml.Required("Indent", layout.Indent);
    xml.Required("Leading", layout.Leading);
}

}  // namespace

void TSWFTextRecord::MapBody(BodyMap& body, const TSWFDefineText& text) {
    body.Reserved(4, 0b1000);
    body.Presence(Font, Color, YOffset, XOffset);
    if (Font) body.Value(Font->Id);
    if (Color) body.Color(*Color, text.HasAlpha());
    if (XOffset) body.Value(*XOffset);
    if (YOffset) body.Value(*YOffset);
    if (Font) body.Value(Font->Height);
    body.Counted<uint8_t>(Glyphs, [&](TSWFGlyphEntry& glyph) {
        body.Bits(glyph.Index, text.GlyphBits);
        body.SignedBits(glyph.Advance, text.AdvanceBits);
    });
    body.Align();
}

void TSWFTextRecord::MapXml(XmlMap& xml, bool has_alpha) {
    if (xml.Has("FontID", Font.has_value())) xml.Required("FontID", Ensure(Font).Id);
    if (xml.Has("Color", Color.has_value())) xml.Color("Color", GetColor(), has_alpha);
    xml.Optional("X", XOffset);
    xml.Optional("Y", YOffset);
    if (xml.Has("Height", Font.has_value())) xml.Required("Height", Ensure(Font).Height);
    xml.Items("Glyph", Glyphs, XmlMap::Match::kAnyName, [](XmlMap& child, TSWFGlyphEntry& glyph) {
        child.Required("Index", glyph.Index);
        child.Required("Advance", glyph.Advance);
    });
}

void TSWFDefineText::MapBody(BodyMap& body) {
    body.Value(CharacterId);
    body.Rect(TextBounds);
    body.Matrix(TextMatrix);
    body.Value(GlyphBits, AdvanceBits);
    body.Terminated(Records, [&](TSWFTextRecord& record) { record.MapBody(body, *this); });
}

void TSWFDefineText::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    xml.Rect(TextBounds);
    xml.Matrix(TextMatrix);
    xml.Items("TextRecord", Records, XmlMap::Match::kThisName,
              [&](XmlMap& child, TSWFTextRecord& record) { record.MapXml(child, HasAlpha()); });
    if (xml.Reading()) FitBitCounts();
}

void TSWFDefineText::FitBitCounts() {
    GlyphBits = AdvanceBits = 0;
    for (const TSWFTextRecord& record : Records) {
        for (const TSWFGlyphEntry& glyph : record.Glyphs) {
            GlyphBits = std::max<int>(GlyphBits, UnsignedBitCount(glyph.Index));
            AdvanceBits = std::clamp<int>(SignedBitCount(glyph.Advance), AdvanceBits, 32);
        }
    }
}

void TSWFDefineText::VisitReferencedIds(const IdVisitor& visit) {
    for (TSWFTextRecord& record : Records) {
        if (record.Font) visit(record.Font->Id);
    }
}

std::optional<std::string> TSWFDefineEditText::TextToWrite() const {
    return WideInitialText.empty() ? InitialText : StoredText(ToUtf8(WideInitialText), SWFVersion);
}

void TSWFDefineEditText::MapBody(BodyMap& body) {
    std::optional<std::string> text = TextToWrite();
    bool has_font_class = SWFVersion >= 9 && !FontClass.empty();
    body.Value(CharacterId);
    body.Rect(Bounds);
    body.Presence(text);
    body.Flags(WordWrap, Multiline, Password, ReadOnly);
    body.Presence(TextColor, MaxLength, FontId);
    body.Flags(has_font_class, AutoSize);
    body.Presence(Layout);
    body.Flags(NoSelect, Border, WasStatic, HTML, UseOutlines);
    has_font_class &= SWFVersion >= 9;

    if (FontId) body.Value(*FontId);
    if (has_font_class) body.String(FontClass);
    // Players expect a height after either way of naming the font.
    if (FontId || has_font_class) body.Value(FontHeight);
    if (TextColor) body.Color(*TextColor);
    if (MaxLength) body.Value(*MaxLength);
    if (Layout) body.Value(Layout->Align, Layout->LeftMargin, Layout->RightMargin, Layout->Indent, Layout->Leading);
    body.String(VariableName);
    if (text) body.String(*text);
    if (body.Reading()) InitialText = std::move(text);
}

void TSWFDefineEditText::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    xml.Rect(Bounds);
    xml.Required("AutoSize", AutoSize);
    xml.IfSet("ClassName", FontClass);
    xml.IfSet("WordWrap", WordWrap);
    xml.IfSet("Multiline", Multiline);
    xml.IfSet("Password", Password);
    xml.IfSet("ReadOnly", ReadOnly);
    xml.IfSet("NoSelect", NoSelect);
    xml.IfSet("Border", Border);
    xml.IfSet("HTML", HTML);
    xml.IfSet("WasStatic", WasStatic);
    xml.Required("UseOutlines", UseOutlines);
    xml.Optional("FontID", FontId);
    if (FontId || xml.Has("Height", !FontClass.empty())) xml.Required("Height", FontHeight);
    if (xml.Has("Color", TextColor.has_value())) xml.Color("Color", GetTextColor());
    xml.Optional("MaxLength", MaxLength);
    xml.IfSet("Variable", VariableName);
    xml.ChildIf("Layout", Layout.has_value(), [&](XmlMap& child) { MapLayout(child, Ensure(Layout)); });
    // An empty text that the body holds stays there: players treat the field differently without one.
    std::optional<std::string> text = TextToWrite();
    if (xml.ChildIf("Value", text.has_value(), [&](XmlMap& child) { child.CData(Ensure(text)); }) && xml.Reading())
        InitialText = std::move(text);
}

void TSWFDefineEditText::VisitReferencedIds(const IdVisitor& visit) {
    if (FontId) visit(*FontId);
}

void TSWFCSMTextSettings::MapBody(BodyMap& body) {
    body.Value(TextId);
    body.Bits(UseFlashType, 2);
    body.Bits(GridFit, 3);
    body.Reserved(3);
    body.Value(Thickness, Sharpness);
    body.Reserved(8);
}

void TSWFCSMTextSettings::MapXml(XmlMap& xml) {
    xml.Required("ID", TextId);
    xml.Bits("UseFlashType", UseFlashType, 2);
    xml.Bits("GridFit", GridFit, 3);
    xml.Required("Thickness", Thickness);
    xml.Required("Sharpness", Sharpness);
}

}  // namespace reelpost::swf

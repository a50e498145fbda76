#include "movie/flash_text.h"

#include <algorithm>

#include "movie/definition_order.h"
#include "movie/flash_movie.h"
#include "movie/warned_clamp.h"
#include "platform/base/code_page.h"
#include "platform/base/rounding.h"
#include "platform/base/text.h"
#include "swf/io/stored_text.h"
#include "swf/xml/attributes.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr size_t kMostGlyphsInRecord = 255;
constexpr int kDefaultHeight = 12;

bool Named(const XmlNode& node, std::string_view name) { return SameText(node.Name(), name); }

uint16_t Word(int value) { return static_cast<uint16_t>(std::clamp(value, 0, int{UINT16_MAX})); }
/// The bits of a signed 16-bit field: a negative leading sets lines closer together.
uint16_t SignedWord(int value) { return static_cast<uint16_t>(std::clamp(value, int{INT16_MIN}, int{INT16_MAX})); }

/// The text in the code page, when the code page holds all of it.
std::optional<std::string> InCodePage(std::u16string_view text, int code_page) {
    std::string bytes = EncodeCodePage(text, code_page);
    if (DecodeCodePage(bytes, code_page) != text) return std::nullopt;
    return bytes;
}

}  // namespace

TFlashText::TFlashText(TFlashMovie* movie, std::string_view text) : TFlashVisualObject(movie) { SetText(text); }

std::unique_ptr<TFlashText> TFlashText::CreateWith(TFlashMovie* movie, TFlashFont* font, uint32_t rgba,
                                                   std::u16string_view text) {
    auto created = std::make_unique<TFlashText>(movie);
    created->SetFont(font);
    created->SetWideText(text);
    // A text that the font's code page cannot hold is written as the wide text alone.
    if (const auto bytes = InCodePage(text, created->CodePage())) created->SetText(*bytes);
    created->GetColor().SetRGBA(rgba);
    created->text_height_ = font != nullptr ? font->Size() : Word(kDefaultHeight * created->UnitFactor());
    created->use_outlines_ = font != nullptr && !font->Device;
    return created;
}

std::unique_ptr<TFlashText> TFlashText::CreateAt(TFlashMovie* movie, uint8_t align, TPoint point, TFlashFont* font,
                                                 uint32_t rgba, std::u16string_view text) {
    auto created = CreateWith(movie, font, rgba, text);
    const int factor = created->UnitFactor();
    created->position_ = {point.X * factor, point.Y * factor};
    created->SetAlign(align);
    created->AutoSize = true;
    created->positioned_ = true;
    return created;
}

std::unique_ptr<TFlashText> TFlashText::CreateInRect(TFlashMovie* movie, const TRect& rect, TFlashFont* font,
                                                     uint32_t rgba, std::u16string_view text) {
    auto created = CreateWith(movie, font, rgba, text);
    created->SetBounds(rect);
    created->position_ = {rect.Left, rect.Top};
    return created;
}

void TFlashText::SetText(std::string_view text) {
    if (text == text_) return;
    if (font_ != nullptr) font_->AddChars(text);
    text_ = text;
}

void TFlashText::SetWideText(std::u16string_view text) {
    if (text == wide_text_) return;
    if (font_ != nullptr) font_->AddCharsW(text);
    wide_text_ = text;
}

void TFlashText::SetFont(TFlashFont* font) {
    font_ = font;
    if (font == nullptr) return;
    font->Usage |= dynamic_ ? TFlashFont::fuEditText : TFlashFont::fuStaticText;
    // Characters given before the font must be in it too.
    font->AddChars(text_);
    font->AddCharsW(wide_text_);
}

void TFlashText::SetAlign(uint8_t align) {
    SetHasLayout(true);
    align_ = align;
}

void TFlashText::SetHasLayout(bool has_layout) {
    if (font_ != nullptr) font_->SetHasLayout(has_layout);
    has_layout_ = has_layout;
}

void TFlashText::SetLayoutValue(int32_t& field, int value) {
    SetHasLayout(true);
    field = value * UnitFactor();
}

void TFlashText::SetIndent(int indent) { SetLayoutValue(indent_, indent); }
void TFlashText::SetLeading(int leading) { SetLayoutValue(leading_, leading); }
void TFlashText::SetLeftMargin(int margin) { SetLayoutValue(left_margin_, margin); }
void TFlashText::SetRightMargin(int margin) { SetLayoutValue(right_margin_, margin); }

void TFlashText::SetCharSpacing(int spacing) { char_spacing_ = spacing * UnitFactor(); }

void TFlashText::SetTextHeight(int height) { text_height_ = Word(height * UnitFactor()); }

void TFlashText::SetBounds(const TRect& rect) {
    const int f = UnitFactor();
    bounds_.SetRect({rect.Left * f, rect.Top * f, rect.Right * f, rect.Bottom * f});
}

void TFlashText::SetDynamic(bool dynamic) {
    if (dynamic) ReadOnly = NoSelect = false;
    dynamic_ = dynamic;
}

void TFlashText::SetHTML(bool html) {
    if (html) dynamic_ = true;
    html_ = html;
}

void TFlashText::SetUseOutlines(bool use_outlines) {
    use_outlines_ = use_outlines;
    if (font_ != nullptr) font_->Device = !use_outlines;
}

TSWFRGBA& TFlashText::GetColor() {
    has_color_ = true;
    return color_;
}

void TFlashText::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto* text = dynamic_cast<const TFlashText*>(&source);
    if (text == nullptr || text == this) return;
    SetAlign(text->align_);
    AutoSize = text->AutoSize;
    Border = text->Border;
    bounds_ = text->bounds_;
    SetDynamic(text->dynamic_);
    if (text->Movie() == Movie()) SetFont(text->font_);
    SetHasLayout(text->has_layout_);
    if (text->has_layout_) {
        indent_ = text->indent_;
        right_margin_ = text->right_margin_;
        left_margin_ = text->left_margin_;
        leading_ = text->leading_;
    }
    SetHTML(text->html_);
    if (text->matrix_) matrix_ = text->matrix_;
    Multiline = text->Multiline;
    NoSelect = text->NoSelect;
    Password = text->Password;
    position_ = text->position_;
    ReadOnly = text->ReadOnly;
    SetText(text->text_);
    SetWideText(text->wide_text_);
    char_spacing_ = text->char_spacing_;
    positioned_ = text->positioned_;
    text_height_ = text->text_height_;
    SetUseOutlines(text->use_outlines_);
    VariableName = text->VariableName;
    WordWrap = text->WordWrap;
    if (text->has_color_) GetColor().Assign(text->color_);
    if (text->max_length_) SetMaxLength(*text->max_length_);
}

void TFlashText::WriteToStream(TBitsEngine& engine) { dynamic_ ? WriteEditText(engine) : WriteStaticText(engine); }

std::pair<std::string, std::string> TFlashText::HtmlWrapping() const {
    if (!html_ || font_ == nullptr) return {};
    std::string opening = "<font face=\"" + font_->Name + "\">";
    std::string closing;
    if (font_->Bold) opening += "<b>";
    if (font_->Italic) opening += "<i>";
    if (font_->Italic) closing += "</i>";
    if (font_->Bold) closing += "</b>";
    closing += "</font>";
    return {opening, closing};
}

void TFlashText::WriteEditText(TBitsEngine& engine) {
    TSWFDefineEditText tag;
    const int version = Movie() != nullptr ? Movie()->Version() : 0;
    tag.SWFVersion = static_cast<uint8_t>(version);
    // The 8-bit text is in its font's code page already, so each string is stored here as the version reads it.
    const StoredTextScope as_made(0);
    tag.CharacterId = GetCharacterId();
    tag.Bounds = positioned_ ? TSWFRect().SetRect({position_.X, position_.Y, position_.X, position_.Y}) : bounds_;
    tag.AutoSize = AutoSize;
    tag.Border = Border;
    tag.HTML = html_;
    tag.Multiline = Multiline;
    tag.NoSelect = NoSelect;
    tag.Password = Password;
    tag.ReadOnly = ReadOnly;
    tag.WordWrap = WordWrap;
    tag.UseOutlines = use_outlines_ || (font_ != nullptr && !font_->Device);
    if (font_ != nullptr) {
        tag.FontId = font_->GetCharacterId();
        tag.FontHeight = text_height_;
    }
    if (has_color_) tag.GetTextColor().Assign(color_);
    tag.MaxLength = max_length_;
    if (has_layout_)
        tag.Layout = TextLayout{align_, Word(left_margin_), Word(right_margin_), Word(indent_), SignedWord(leading_)};
    tag.VariableName = StoredText(VariableName, version);
    // Either string serves when the other is empty.
    const auto [opening, closing] = HtmlWrapping();
    const bool wide = font_ != nullptr && font_->IsWide() ? !wide_text_.empty() : text_.empty();
    if (wide && !wide_text_.empty()) {
        tag.WideInitialText = ToUtf16(opening) + wide_text_ + ToUtf16(closing);
    } else if (!text_.empty()) {
        // The 8-bit text is in its font's code page, which players of version 6 on no longer read.
        tag.InitialText = version >= kFirstUtf8Version
                              ? opening + ToUtf8(DecodeCodePage(text_, CodePage())) + closing
                              : StoredText(opening, version) + text_ + StoredText(closing, version);
    }
    tag.WriteToStream(engine);
}

int TFlashText::CodePage() const { return font_ != nullptr ? font_->CodePage() : kWindows1252; }

const TFlashChar& TFlashText::CharFor(uint16_t code, bool eight_bit) const {
    if (const TFlashChar* character = font_->FindDrawnChar(code, eight_bit)) return *character;
    throw EInvalidOperation("The font \"" + font_->Name + "\" lacks the character " + std::to_string(code));
}

TRect TFlashText::StaticBounds() const {
    if (!positioned_) return bounds_.GetRect();
    TSize extent;
    if (font_->Size() == 0) {
        // A font without a size is measured at the text's height.
        const TSize em = font_->MeasureText(wide_text_.empty() ? DecodeCodePage(text_, CodePage()) : wide_text_);
        extent = {Round(em.Width / 1024.0 * text_height_), Round(em.Height / 1024.0 * text_height_)};
    } else {
        // Both strings are measured at the font's size, and then taken to the text's.
        const TSize sized = wide_text_.empty() ? font_->GetTextExtent(text_) : font_->GetTextExtentW(wide_text_);
        const double scale = double(text_height_) / font_->Size();
        extent = {Round(sized.Width * scale), Round(sized.Height * scale)};
    }
    TRect rect{position_.X, position_.Y, position_.X + extent.Width, position_.Y + extent.Height};
    int shift = 0;
    if (align_ == taRight) shift = extent.Width;
    if (align_ == taCenter || align_ == taJustify) shift = extent.Width / 2;
    rect.Left -= shift;
    rect.Right -= shift;
    return rect;
}

void TFlashText::WriteStaticText(TBitsEngine& engine) {
    const bool wide = !wide_text_.empty();
    if (!wide && text_.empty()) return;
    if (font_ == nullptr) throw EInvalidOperation("A static text needs a font");
    TSWFDefineText tag(GetColor().Alpha() == 255 ? tagDefineText : tagDefineText2);
    font_->BuildOutlines();
    tag.CharacterId = GetCharacterId();
    const TRect rect = StaticBounds();
    tag.TextBounds.SetRect(rect);
    if (matrix_) tag.TextMatrix = *matrix_;

    // Sorted by character, for a search that allocates nothing more, however many texts share the font.
    const std::vector<const TFlashChar*> order = font_->GlyphOrder();
    using GlyphIndex = std::pair<const TFlashChar*, uint16_t>;
    std::vector<GlyphIndex> glyph_index;
    glyph_index.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) glyph_index.emplace_back(order[i], static_cast<uint16_t>(i));
    std::ranges::sort(glyph_index, std::ranges::less{}, &GlyphIndex::first);
    std::vector<TSWFGlyphEntry> glyphs;
    glyphs.reserve(wide ? wide_text_.size() : text_.size());
    const auto add = [&](uint16_t code) {
        const TFlashChar& character = CharFor(code, !wide);
        const auto index = std::ranges::lower_bound(glyph_index, &character, std::ranges::less{}, &GlyphIndex::first);
        if (index == glyph_index.end() || index->first != &character)
            throw EInvalidOperation("A character of the text is not written with its font");
        glyphs.push_back({index->second, Round(character.Advance / 1024.0 * text_height_) + char_spacing_});
    };
    if (wide) {
        for (const char16_t code : wide_text_) add(code);
    } else {
        for (const char byte : text_) add(static_cast<uint8_t>(byte));
    }

    // A record holds at most 255 glyphs; those that follow go on from where it ends.
    TSWFTextRecord& first = tag.Records.emplace_back();
    first.SetFontId(font_->GetCharacterId());
    first.GetColor().Assign(color_);
    first.SetTextHeight(text_height_);
    first.SetYOffset(Narrow<int16_t>(Round(font_->Ascent / 1024.0 * text_height_) + int64_t{rect.Top}));
    if (rect.Left != 0) first.SetXOffset(Narrow<int16_t>(rect.Left));
    for (size_t start = 0; start < glyphs.size(); start += kMostGlyphsInRecord) {
        TSWFTextRecord& record = start == 0 ? tag.Records.front() : tag.Records.emplace_back();
        const size_t end = std::min(glyphs.size(), start + kMostGlyphsInRecord);
        record.Glyphs.assign(glyphs.begin() + static_cast<std::ptrdiff_t>(start),
                             glyphs.begin() + static_cast<std::ptrdiff_t>(end));
    }
    tag.FitBitCounts();
    tag.WriteToStream(engine);
}

void TFlashText::ReadAttributes(const XmlNode& node, TXMLReadWriteSettings& settings) {
    SetDynamic(node.GetBool("Dynamic", true));
    constexpr std::string_view kAligns[] = {"Left", "Right", "Center", "Justify"};
    uint8_t align = taLeft;
    if (node.Has("Align")) {
        const std::string& name = node.GetString("Align");
        const auto found = std::ranges::find_if(kAligns, [&](std::string_view a) { return SameText(a, name); });
        if (found == std::end(kAligns)) throw EConvertError("\"" + name + "\" is not an alignment");
        align = static_cast<uint8_t>(found - std::begin(kAligns));
    }
    SetAlign(align);
    const int scale = settings.XMLCoordScale;
    if (node.Has("XMax")) {
        const TRect rect = ReadRectAttributes(node, "", scale);
        SetBounds(rect);
        position_ = {bounds_.GetRect().Left, bounds_.GetRect().Top};
        AutoSize = node.GetBool("AutoSize", false);
        positioned_ = false;
    } else {
        const int factor = UnitFactor();
        const int x = node.Has("XMin") ? ReadCoordinate(node, "XMin", scale) : 0;
        const int y = node.Has("YMin") ? ReadCoordinate(node, "YMin", scale) : 0;
        position_ = {Narrow<int32_t>(int64_t{x} * factor), Narrow<int32_t>(int64_t{y} * factor)};
        AutoSize = node.GetBool("AutoSize", true);
        positioned_ = true;
    }
    Border = node.GetBool("Border", false);
    // A text without a colour stays opaque black.
    TSWFRGBA& color = GetColor();
    if (node.Has("Color")) color.SetRGBA(ReadRGBAAttribute(node, "Color"));
    // The layout of a field holds its values in 16 bits of twips.
    const int factor = UnitFactor();
    const auto twips = [&](std::string_view name, int64_t low, int64_t high) {
        return static_cast<int>(
            WarnedClamp(node.GetInt(name, 0), low / factor, high / factor, "Text", "as its " + std::string(name)));
    };
    SetCharSpacing(static_cast<int>(node.GetInt("CharSpacing", 0)));
    SetHTML(node.GetBool("HTML", false));
    SetIndent(twips("Indent", 0, UINT16_MAX));
    SetLeading(twips("Leading", INT16_MIN, INT16_MAX));
    SetLeftMargin(twips("LeftMargin", 0, UINT16_MAX));
    SetRightMargin(twips("RightMargin", 0, UINT16_MAX));
    if (node.Has("MaxLength")) SetMaxLength(node.GetIntOf<uint16_t>("MaxLength"));
    Multiline = node.GetBool("Multiline", false);
    NoSelect = node.GetBool("NoSelect", false);
    Password = node.GetBool("Password", false);
    ReadOnly = node.GetBool("ReadOnly", false);
    if (node.Has("Variable")) VariableName = node.GetString("Variable");
    SetUseOutlines(node.GetBool("UseOutlines", true));
    WordWrap = node.GetBool("WordWrap", false);
    if (node.FindChild("Matrix") != nullptr) GetMatrix().SetRec(ReadMatrixNode(node, "Matrix", scale));
}

std::pair<uint16_t, bool> TFlashText::ReadFont(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashMovie* movie = Movie();
    if (movie == nullptr) return {kDefaultHeight, false};
    uint16_t id = 0;
    if (node.Has("FontIDStr")) {
        id = static_cast<uint16_t>(std::max(movie->FindNamedId(node.GetString("FontIDStr")), 0));
    } else if (node.Has("FontID")) {
        id = node.GetIntOf<uint16_t>("FontID");
    }
    const auto size_of = [](const TFlashFont* font) -> uint16_t {
        return font != nullptr ? font->GetSize() : kDefaultHeight;
    };
    if (id != 0) {
        SetFont(movie->Fonts().GetFont(id));
        // A font that several elements give keeps the size of each.
        if (font_ != nullptr && node.Has("FontIDStr")) return {font_->SizeNamed(node.GetString("FontIDStr")), false};
        return {size_of(font_), false};
    }
    const XmlNode* element = nullptr;
    for (const XmlNode& child : node.Children())
        if (Named(child, "Font")) {
            element = &child;
            break;
        }
    if (element == nullptr) {
        SetFont(movie->Fonts().Last());
        return {size_of(font_), false};
    }
    const TReadFont read = ReadMovieFont(*movie, *element, settings);
    // The font comes into the movie after the text, which players must find it before.
    if (!read.Joined) MoveDefinitionAhead(movie->ObjectList(), *read.Font, *this);
    SetFont(read.Font);
    return {read.Size, read.Joined};
}

void TFlashText::ReadValue(const XmlNode& node) {
    for (const XmlNode& child : node.Children()) {
        if (!Named(child, "Value")) continue;
        const std::u16string text = ToUtf16(child.Text());
        SetWideText(text);
        // What the font's code page holds is the 8-bit text too, as it would be for a plain text element.
        if (const auto bytes = InCodePage(text, CodePage())) SetText(*bytes);
        return;
    }
}

void TFlashText::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashVisualObject::ReadFromXML(node, settings);
    ReadAttributes(node, settings);
    const auto [font_size, shared] = ReadFont(node, settings);
    // The font comes after the attributes; an edit field that uses outlines needs a font that has them, and a
    // font that texts share keeps its outlines for those that do.
    const bool device = font_ == nullptr || font_->Device;
    SetUseOutlines(use_outlines_);
    if (shared) font_->Device = font_->Device && device;
    SetTextHeight(node.Has("Height") ? static_cast<int>(WarnedClamp(node.GetInt("Height"), 0, UINT16_MAX / UnitFactor(),
                                                                    "Text", "as its height"))
                                     : font_size);
    ReadValue(node);
    if (node.Has("Depth")) {
        if (Movie() == nullptr) throw EInvalidOperation("A text needs a movie to be placed in");
        Movie()->PlaceObject(*this, node.GetIntOf<uint16_t>("Depth"));
    }
}

}  // namespace reelpost::movie

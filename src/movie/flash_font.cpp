#include "movie/flash_font.h"

#include <map>
#include <mutex>

#include "movie/flash_movie.h"
#include "movie/glyph_outline.h"
#include "movie/warned_clamp.h"
#include "platform/base/code_page.h"
#include "platform/base/file_stream.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/base/warning.h"
#include "swf/io/stream_reader.h"

namespace reelpost::movie {

using namespace swf;

namespace {

/// Players know the languages of the table below and no others: a font that names another is dropped.
constexpr uint8_t kLanguageNone = 0;

/// The code pages of the character sets whose 8-bit text is not in the Western one.
constexpr std::pair<uint8_t, int> kCharsetCodePages[] = {
    {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950}, {161, 1253}, {162, 1254},
    {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250}, {255, 437},
};

/// The character that each byte stands for alone in the code page: a byte that is no character there, such as the
/// first of two, stands for that of the Western code page.
std::u16string CodePageTable(int code_page) {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    std::u16string table = DecodeCodePage(bytes, kWindows1252);
    if (code_page == kWindows1252) return table;
    for (int i = 0; i < 256; ++i) {
        try {
            const std::u16string decoded = DecodeCodePage(std::string(1, static_cast<char>(i)), code_page);
            if (decoded.size() == 1 && decoded[0] != u'\uFFFD') table[i] = decoded[0];
        } catch (const EConvertError&) {
            break;
        }
    }
    return table;
}

/// The character that an 8-bit code stands for in the code page.
char16_t UnicodeOf(uint8_t code, int code_page = kWindows1252) {
    static std::mutex mutex;
    static std::map<int, std::u16string> tables;
    const std::lock_guard lock(mutex);
    auto found = tables.find(code_page);
    if (found == tables.end()) found = tables.emplace(code_page, CodePageTable(code_page)).first;
    return found->second[code];
}

struct CharsetRule {
    uint8_t char_set;
    uint8_t language;
    std::optional<TFlashFont::TEncoding> encoding;
};
constexpr CharsetRule kCharsetRules[] = {
    {0, 0, TFlashFont::feANSI},       {2, 0, TFlashFont::feANSI}, {1, 0, TFlashFont::feUnicode},
    {128, 2, TFlashFont::feShiftJIS}, {129, 3, std::nullopt},     {134, 4, std::nullopt},
    {136, 5, std::nullopt},
};

bool StartsMovie(TStream& stream) {
    std::array<uint8_t, 3> signature{};
    const PositionRestorer restorer(stream);
    if (stream.Read(signature.data(), signature.size()) != signature.size()) return false;
    return (signature[0] == 'F' || signature[0] == 'C') && signature[1] == 'W' && signature[2] == 'S';
}

}  // namespace

TFlashChar::TFlashChar(uint16_t code, bool wide, int code_page) : edges_(records_), wide_(wide), code_page_(code_page) {
    SetCode(code);
}

void TFlashChar::SetCode(uint16_t code) {
    code_ = code;
    unicode_code_ = code > 255 || wide_ ? code : UnicodeOf(static_cast<uint8_t>(code), code_page_);
}

void TFlashChar::Assign(const TFlashChar& source) {
    wide_ = source.wide_;
    code_page_ = source.code_page_;
    SetCode(source.code_);
    HasOutline = source.HasOutline;
    if (!source.HasOutline) return;
    Advance = source.Advance;
    Kerning = source.Kerning;
    records_ = source.records_;
}

TFlashFont::TFlashFont(TFlashMovie* movie) : TFlashIDObject(movie) {}

bool TFlashFont::AddChar(uint16_t code) { return AddCharOf(code, false); }

// A byte of 8-bit text stands for a character of the code page even in a font of UTF-16 codes, where it meets the
// same character given in UTF-16.
bool TFlashFont::AddCharOf(uint16_t code, bool eight_bit) {
    if (code > 255) wide_ = true;
    const bool wide_code = wide_ && !eight_bit;
    bool added = true;
    if (chars_.empty()) {
        chars_.push_back(std::make_unique<TFlashChar>(code, wide_code, CodePage()));
    } else {
        const uint16_t key = wide_code ? code : UnicodeOf(static_cast<uint8_t>(code), CodePage());
        auto it = chars_.begin();
        for (; it != chars_.end(); ++it) {
            const uint16_t value = code >= 128 ? (*it)->UnicodeCode() : (*it)->Code();
            if (value == key) {
                (*it)->Used = true;
                added = false;
                break;
            }
            if (key < value) break;
        }
        if (added) chars_.insert(it, std::make_unique<TFlashChar>(code, wide_code, CodePage()));
    }
    if (wide_ && Movie() != nullptr && Movie()->Version() < 6) Movie()->SetVersion(6);
    return added;
}

void TFlashFont::AddChars(std::string_view text) {
    for (const char byte : text) AddCharOf(static_cast<uint8_t>(byte), true);
}

void TFlashFont::AddCharsW(std::u16string_view text) {
    if (text.empty()) return;
    wide_ = true;
    for (const char16_t code : text) AddChar(code);
}

TFlashChar* TFlashFont::FindChar(uint16_t code) const {
    const auto found = std::ranges::find_if(chars_, [&](const auto& character) { return character->Code() == code; });
    return found == chars_.end() ? nullptr : found->get();
}

const TFlashChar* TFlashFont::FindDrawnChar(uint16_t code, bool eight_bit) const {
    const uint16_t unicode = eight_bit && code <= 255 ? UnicodeOf(static_cast<uint8_t>(code), CodePage()) : code;
    const TFlashChar* same_character = nullptr;
    for (const auto& character : chars_) {
        if (character->Code() == code && character->UnicodeCode() == unicode) return character.get();
        if (same_character == nullptr && character->UnicodeCode() == unicode) same_character = character.get();
    }
    return same_character;
}

int TFlashFont::CodePage() const {
    const auto found = std::ranges::find(kCharsetCodePages, char_set_, &std::pair<uint8_t, int>::first);
    return found == std::end(kCharsetCodePages) ? kWindows1252 : found->second;
}

bool TFlashFont::IsWide() const {
    if (wide_) return true;
    return !Device && std::ranges::any_of(chars_, [](const auto& character) { return character->IsWide(); });
}

bool TFlashFont::WritesGlyphs() const { return (!Device || (Usage & fuStaticText) != 0) && !chars_.empty(); }

std::vector<const TFlashChar*> TFlashFont::WrittenChars(bool wide_codes) const {
    std::vector<const TFlashChar*> written;
    for (const auto& character : chars_)
        if (character->Used) written.push_back(character.get());
    // 8-bit codes are written in their own order, which is not that of the characters they stand for.
    if (!wide_codes)
        std::ranges::stable_sort(written,
                                 [](const TFlashChar* a, const TFlashChar* b) { return a->Code() < b->Code(); });
    return written;
}

void TFlashFont::SetCharset(uint8_t char_set) {
    if (char_set == char_set_) return;
    char_set_ = char_set;
    const auto rule = std::ranges::find(kCharsetRules, char_set, &CharsetRule::char_set);
    if (rule == std::end(kCharsetRules)) {
        LanguageCode = kLanguageNone;
        Encoding = feUnicode;
        return;
    }
    LanguageCode = rule->language;
    if (rule->encoding) Encoding = *rule->encoding;
}

void TFlashFont::SetFontInfo(const TLogFont& record) {
    face_record_ = record;
    Bold = record.Weight == 700;
    Name = record.FaceName;
    Italic = record.Italic != 0;
    SetSize(static_cast<uint16_t>(std::min<int64_t>(std::abs(int64_t{record.Height}), UINT16_MAX)));
    SetCharset(record.CharSet);
    face_record_.Height = -1024;
    face_record_.Orientation = face_record_.Escapement = face_record_.Width = 0;
}

void TFlashFont::SetSize(uint16_t size) {
    const int factor = Movie() != nullptr ? Movie()->UnitFactor() : 1;
    size_ = static_cast<uint16_t>(std::min(size * factor, int{UINT16_MAX}));
}

uint16_t TFlashFont::GetSize() const {
    const int factor = Movie() != nullptr ? Movie()->UnitFactor() : 1;
    return static_cast<uint16_t>(size_ / factor);
}

void TFlashFont::SetHasLayout(bool has_layout) {
    if (has_layout && !has_layout_) ReadFontMetrics(*this);
    has_layout_ = has_layout;
}

void TFlashFont::BuildOutlines() {
    if (chars_.empty()) return;
    const bool missing = std::ranges::any_of(chars_, [](const auto& c) { return c->Used && !c->HasOutline; });
    if (!missing && (Ascent | Descent | Leading) != 0) return;
    ReadFontMetrics(*this);
    const TInstalledFont font(FaceRecordOf(*this));
    std::u16string lacking;
    for (const auto& character : chars_) {
        if (!character->Used || character->HasOutline) continue;
        // Line breaks and tabs are laid out, never drawn.
        const char16_t code = character->UnicodeCode();
        if (code >= 0x20 && code != 0x7F && !font.HasGlyph(code)) lacking += code;
        BuildCharGlyph(font, *character);
    }
    if (!lacking.empty()) WarnOfLackingGlyphs(font, lacking);
}

void TFlashFont::WarnOfLackingGlyphs(const TInstalledFont& font, std::u16string_view lacking) const {
    std::string codes;
    std::u16string shown;
    for (const char16_t code : lacking) {
        codes += (codes.empty() ? "U+" : ", U+") + IntToHex(code, 4);
        // Half of a pair of surrogates is no character to show.
        if (code < 0xD800 || code > 0xDFFF) shown += code;
    }
    const std::string drawn_with = font.FamilyName() == Name ? "" : " (drawn with \"" + font.FamilyName() + "\")";
    Warn("The font \"" + Name + "\"" + drawn_with + " has no glyphs for \"" + ToUtf8(shown) + "\" (" + codes +
         "), which show as empty boxes");
}

void TFlashFont::Merge(const TFlashFont& other) {
    Device = Device && other.Device;
    Usage |= other.Usage;
    Kerning = Kerning || other.Kerning;
    SmallText = SmallText && other.SmallText;
    if (other.Encoding != Encoding) Encoding = feUnicode;
    if (other.has_layout_) SetHasLayout(true);
    for (const auto& character : other.chars_) {
        TFlashChar* mine = FindChar(character->Code());
        const bool used = character->Used || (mine != nullptr && mine->Used);
        if (mine == nullptr) {
            AddChar(character->Code());
            mine = FindChar(character->Code());
        }
        if (mine == nullptr) continue;
        if (!mine->HasOutline && character->HasOutline) mine->Assign(*character);
        mine->Used = used;
    }
}

uint16_t TFlashFont::SizeNamed(const std::string& name) const {
    const auto named = named_sizes_.find(name);
    return named != named_sizes_.end() ? named->second : GetSize();
}

std::unique_ptr<TSWFDefineFont2> TFlashFont::MakeTag() {
    auto tag = std::make_unique<TSWFDefineFont2>();
    tag->FontId = GetCharacterId();
    tag->HasLayout = has_layout_ || (Usage & fuEditText) != 0;
    tag->ShiftJIS = Encoding == feShiftJIS;
    tag->SmallText = SmallText;
    tag->ANSI = Encoding == feANSI;
    tag->WideCodes = WideCodes();
    tag->Italic = Italic;
    tag->Bold = Bold;
    tag->LanguageCode = LanguageCode;
    tag->FontName = Name;
    return tag;
}

void TFlashFont::WriteToStream(TBitsEngine& engine) {
    const std::unique_ptr<TSWFDefineFont2> tag = MakeTag();
    if ((tag->HasLayout || !chars_.empty()) && (Ascent | Descent | Leading) == 0) ReadFontMetrics(*this);
    if (tag->HasLayout) {
        tag->Ascent = Ascent;
        tag->Descent = Descent;
        tag->Leading = Leading;
    }
    if (WritesGlyphs()) {
        BuildOutlines();
        for (const TFlashChar* character : WrittenChars(tag->WideCodes)) {
            tag->GlyphShapes.push_back(character->ShapeRecords());
            tag->CodeTable.push_back(tag->WideCodes ? character->UnicodeCode() : character->Code());
            if (!tag->HasLayout) continue;
            tag->AdvanceTable.push_back(static_cast<int16_t>(std::clamp(character->Advance, -32768, 32767)));
            tag->BoundsTable.emplace_back();
            if (Kerning) tag->KerningTable.push_back(character->Kerning);
        }
    }
    tag->WriteToStream(engine);
}

void TFlashFont::LoadFromDefineFont2(const TSWFDefineFont2& tag) {
    // The tag brings its own metrics, so none are measured.
    has_layout_ = tag.HasLayout;
    if (tag.ShiftJIS) Encoding = feShiftJIS;
    if (tag.ANSI) Encoding = feANSI;
    if (tag.WideCodes) Encoding = feUnicode;
    SmallText = tag.SmallText;
    Italic = tag.Italic;
    Bold = tag.Bold;
    LanguageCode = tag.LanguageCode;
    Name = tag.FontName;
    if (tag.HasLayout) {
        Ascent = tag.Ascent;
        Descent = tag.Descent;
        Leading = tag.Leading;
    }
    const size_t count = std::min(tag.CodeTable.size(), tag.GlyphShapes.size());
    for (size_t i = 0; i < count; ++i) {
        const uint16_t code = tag.CodeTable[i];
        // A character that a text has put into the font stays written; the others wait for a text to use them.
        const TFlashChar* present = FindChar(code);
        const bool used = present != nullptr && present->Used;
        AddChar(code);
        // The list is in the order of the characters, which is not that of 8-bit codes: each glyph goes to its code.
        TFlashChar* character = FindChar(code);
        if (character == nullptr) continue;
        character->ShapeRecords() = tag.GlyphShapes[i];
        character->Used = used;
        character->HasOutline = true;
        if (tag.HasLayout && i < tag.AdvanceTable.size()) character->Advance = tag.AdvanceTable[i];
        if (tag.HasLayout && Kerning && i < tag.KerningTable.size()) character->Kerning = tag.KerningTable[i];
    }
}

void TFlashFont::LoadFromFile(const std::string& file_name) {
    TFileStream file(file_name, fmOpenRead);
    try {
        LoadFromStream(file);
    } catch (const EReadError&) {
        // The font is read from memory, whose error knows no file.
        throw EReadError("Cannot read file \"" + file_name +
                         "\". It is cut short, or it is not a movie's font or a movie that holds one");
    }
}

void TFlashFont::LoadFromStream(TStream& stream) {
    if (!StartsMovie(stream)) {
        TSWFDefineFont2 tag;
        tag.BodyLength = static_cast<uint32_t>(stream.Size() - stream.Position());
        TBitsEngine engine(stream);
        tag.ReadFromStream(engine);
        return LoadFromDefineFont2(tag);
    }
    TSWFStreamReader reader(stream);
    reader.ScanTags(true, true);
    for (const TSWFTagInfo& entry : reader.Tags) {
        const auto* tag = dynamic_cast<const TSWFDefineFont2*>(entry.TagObject.get());
        if (tag == nullptr || entry.Code != tagDefineFont2) continue;
        if (Name.empty() || (tag->FontName == Name && tag->Italic == Italic && tag->Bold == Bold))
            return LoadFromDefineFont2(*tag);
    }
}

void TFlashFont::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashIDObject::ReadFromXML(node, settings);
    if (node.GetBool("SWFFormat", false)) {
        TSWFDefineFont2 tag;
        tag.ReadFromXML(node, settings);
        return LoadFromDefineFont2(tag);
    }
    Device = node.GetBool("Device", true);
    Name = node.GetString("Name", "Arial");
    // The size is kept in twips.
    const int factor = Movie() != nullptr ? Movie()->UnitFactor() : 1;
    SetSize(static_cast<uint16_t>(WarnedClamp(node.GetInt("Size", 12), 0, UINT16_MAX / factor, "Font", "as its size")));
    Bold = node.GetBool("Bold", false);
    Italic = node.GetBool("Italic", false);
    LanguageCode = node.GetIntOf<uint8_t>("LanguageCode", 1);
    Encoding = feUnicode;
    if (node.Has("EncodingType")) {
        const std::string& type = node.GetString("EncodingType");
        constexpr std::pair<std::string_view, TEncoding> kNames[] = {
            {"ANSI", feANSI}, {"ShiftJIS", feShiftJIS}, {"Unicode", feUnicode}};
        const auto named = std::ranges::find_if(kNames, [&](const auto& name) { return SameText(name.first, type); });
        if (named == std::end(kNames)) throw EConvertError("\"" + type + "\" is not an encoding of fonts");
        Encoding = named->second;
    }
    if (node.Has("File")) LoadFromFile(node.GetString("File"));
}

void TFlashFont::Assign(const TBasedSWFObject& source) {
    TFlashIDObject::Assign(source);
    const auto* font = dynamic_cast<const TFlashFont*>(&source);
    if (font == nullptr || font == this) return;
    Device = font->Device;
    Bold = font->Bold;
    Encoding = font->Encoding;
    Ascent = font->Ascent;
    SetCharset(font->char_set_);
    Descent = font->Descent;
    Leading = font->Leading;
    // The metrics were copied; measuring them again would replace them.
    has_layout_ = font->has_layout_;
    Kerning = font->Kerning;
    Italic = font->Italic;
    LanguageCode = font->LanguageCode;
    Name = font->Name;
    size_ = font->size_;
    SmallText = font->SmallText;
    Usage = font->Usage;
    named_sizes_ = font->named_sizes_;
    chars_.clear();
    for (const auto& character : font->chars_) {
        auto copy = std::make_unique<TFlashChar>(character->Code(), character->IsWide());
        copy->Assign(*character);
        chars_.push_back(std::move(copy));
    }
}

TSize TFlashFont::GetTextExtent(std::string_view text) const {
    return GetTextExtentW(DecodeCodePage(text, CodePage()));
}

TSize TFlashFont::MeasureText(std::u16string_view text) const {
    return TInstalledFont(FaceRecordOf(*this)).TextExtent(text);
}

TSize TFlashFont::GetTextExtentW(std::u16string_view text) const {
    const TSize extent = MeasureText(text);
    return {ScaleToSize(extent.Width), ScaleToSize(extent.Height)};
}

int TFlashFont::ScaleToSize(int value) const { return Round(value / 1024.0 * size_); }

TFlashFont* TFlashFontList::FindFont(const TFont& font, bool compare_size) const {
    const std::string name = ToUtf8(font.Name);
    for (uint16_t i = 0; i < Count(); ++i) {
        TFlashFont& candidate = GetItem(i);
        if (candidate.Name == name && candidate.Bold == font.Style.Has(fsBold) &&
            candidate.Italic == font.Style.Has(fsItalic) && (!compare_size || candidate.GetSize() == font.Size()))
            return &candidate;
    }
    return nullptr;
}

TReadFont ReadMovieFont(TFlashMovie& movie, const XmlNode& element, TXMLReadWriteSettings& settings) {
    TFlashFont described(&movie);
    described.ReadFromXML(element, settings);
    TFontStyles style;
    if (described.Bold) style.Include(fsBold);
    if (described.Italic) style.Include(fsItalic);
    TFlashFont* font =
        element.Has("ID") ? nullptr : movie.Fonts().FindFont(TFont{ToUtf16(described.Name), 0, style}, false);
    const bool joined = font != nullptr;
    if (joined) {
        font->Merge(described);
    } else {
        font = &movie.AddFont();
        font->ReadFromXML(element, settings);
    }
    // Reading the element first named the font before it had an id.
    if (element.Has("IDStr")) {
        movie.NameList.insert_or_assign(element.GetString("IDStr"), font->GetCharacterId());
        if (joined) font->NameSize(element.GetString("IDStr"), described.GetSize());
    }
    return {font, described.GetSize(), joined};
}

}  // namespace reelpost::movie

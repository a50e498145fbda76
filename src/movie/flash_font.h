#pragma once

#include "platform/base/code_page.h"

#include <map>

#include "movie/edges.h"
#include "movie/flash_object_list.h"
#include "movie/installed_fonts.h"
#include "platform/graphics/font.h"
#include "swf/tags/font_tags.h"

namespace reelpost::movie {

/// One character of a builder font: its code, and the outline and advance of its glyph in a 1024-unit em square.
class TFlashChar {
public:
    TFlashChar(uint16_t code, bool wide, int code_page = kWindows1252);
    TFlashChar(const TFlashChar&) = delete;
    TFlashChar& operator=(const TFlashChar&) = delete;

    /// The code, and the outline with its advance and kerning when the source has one.
    void Assign(const TFlashChar& source);

    uint16_t Code() const { return code_; }
    /// Also settles the Unicode code: an 8-bit code stands for a character of the code page that the character was
    /// made in, the Western one unless its font's character set has another.
    void SetCode(uint16_t code);
    uint16_t UnicodeCode() const { return unicode_code_; }
    bool IsWide() const { return wide_; }

    TFlashEdges& Edges() { return edges_; }
    swf::ShapeRecords& ShapeRecords() { return records_; }
    const swf::ShapeRecords& ShapeRecords() const { return records_; }

    int32_t Advance = 0;
    /// Written with the font.
    bool Used = true;
    swf::TSWFKerningRecord Kerning;
    bool HasOutline = false;

private:
    uint16_t code_ = 0;
    swf::ShapeRecords records_;
    TFlashEdges edges_;
    bool wide_;
    int code_page_;
    uint16_t unicode_code_ = 0;
};

/// A font of the movie: an installed font, or one taken from a movie file, and the characters that texts use.
/// It is written as one DefineFont2, with outlines when a static text needs them.
class TFlashFont : public TFlashIDObject {
public:
    enum TEncoding : uint8_t { feANSI = 0, feShiftJIS = 1, feUnicode = 2 };
    enum TUsage : uint8_t { fuStaticText = 1, fuEditText = 2 };

    explicit TFlashFont(TFlashMovie* movie);

    /// Everything but the face record and whether a character was added wide.
    void Assign(const swf::TBasedSWFObject& source) override;
    int MinVersion() const override { return 3; }
    void WriteToStream(swf::TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    /// The characters, sorted as `AddChar` sorts them.
    const std::vector<std::unique_ptr<TFlashChar>>& CharList() const { return chars_; }
    /// False when the character was there already, which marks it used.
    bool AddChar(uint16_t code);
    /// Each byte is a character of the Western code page, also in a font of UTF-16 codes.
    void AddChars(std::string_view text);
    void AddCharsW(std::u16string_view text);
    TFlashChar* FindChar(uint16_t code) const;
    /// The character that draws a byte of 8-bit text (`eight_bit`) or a UTF-16 code: the one of that code, else the
    /// one that stands for the same character. Null when there is none.
    const TFlashChar* FindDrawnChar(uint16_t code, bool eight_bit) const;
    TFlashChar& GetChar(int index) const { return *chars_.at(index); }
    /// The characters that the font writes glyphs for, in the order it writes them.
    std::vector<const TFlashChar*> GlyphOrder() const { return WrittenChars(WideCodes()); }

    /// Takes the record as the face to draw, and the font's name, size, style and character set from it.
    void SetFontInfo(const TLogFont& record);
    const TLogFont& FaceRecord() const { return face_record_; }
    uint8_t Charset() const { return char_set_; }
    /// The code page of the font's 8-bit text: that of its character set, or the Western one.
    int CodePage() const;
    void SetCharset(uint8_t char_set);
    /// In the movie's units.
    void SetSize(uint16_t size);
    uint16_t GetSize() const;
    /// In twips.
    uint16_t Size() const { return size_; }
    bool HasLayout() const { return has_layout_; }
    /// Turning it on reads the font's metrics.
    void SetHasLayout(bool has_layout);
    bool IsWide() const;
    bool IsAntialiased() const { return !SmallText; }
    /// Outlines for the used characters that have none.
    void BuildOutlines();
    /// Takes in the characters and glyphs of another font of the same face, and what its texts need of it.
    void Merge(const TFlashFont& other);
    /// The size that the font element of that name gave, for a font that several elements give; else the font's.
    uint16_t SizeNamed(const std::string& name) const;
    void NameSize(const std::string& name, uint16_t size) { named_sizes_.insert_or_assign(name, size); }

    void LoadFromDefineFont2(const swf::TSWFDefineFont2& tag);
    /// A movie file, whose first DefineFont2 of the font's name and style is taken, or a DefineFont2 body.
    void LoadFromFile(const std::string& file_name);
    void LoadFromStream(TStream& stream);

    /// In the 1024-unit em square.
    TSize MeasureText(std::u16string_view text) const;
    /// Scaled to the font's size.
    TSize GetTextExtent(std::string_view text) const;
    TSize GetTextExtentW(std::u16string_view text) const;
    /// From the 1024-unit em square to the font's size.
    int ScaleToSize(int value) const;

    uint16_t Ascent = 0, Descent = 0, Leading = 0;
    /// Used as the player's font of that name, without outlines.
    bool Device = true;
    bool Bold = false, Italic = false;
    TEncoding Encoding = feANSI;
    /// One kerning record for each character.
    bool Kerning = false;
    uint8_t LanguageCode = 0;
    std::string Name;
    bool SmallText = false;
    uint8_t Usage = 0;

private:
    /// The characters that the font writes, in the order it writes them.
    std::vector<const TFlashChar*> WrittenChars(bool wide_codes) const;
    bool WritesGlyphs() const;
    void WarnOfLackingGlyphs(const TInstalledFont& font, std::u16string_view lacking) const;
    bool WideCodes() const { return Encoding == feUnicode || IsWide(); }
    std::unique_ptr<swf::TSWFDefineFont2> MakeTag();

    bool AddCharOf(uint16_t code, bool eight_bit);

    std::vector<std::unique_ptr<TFlashChar>> chars_;
    uint8_t char_set_ = 0;
    TLogFont face_record_;
    bool has_layout_ = false;
    std::map<std::string, uint16_t> named_sizes_;
    uint16_t size_ = 0;
    bool wide_ = false;
};

/// The movie's fonts.
class TFlashFontList : public TFlashObjectList<TFlashFont> {
public:
    TFlashFont* GetFont(uint16_t id) const { return FindById(id); }
    /// The first of the platform font's name and style, and with `compare_size` of its size in points.
    TFlashFont* FindFont(const TFont& font, bool compare_size) const;
};

/// The font that a font element gives a movie, with the size that the element gives it.
struct TReadFont {
    TFlashFont* Font = nullptr;
    uint16_t Size = 0;
    /// Whether the movie had the font before, for another element.
    bool Joined = false;
};

/// Reads a font element into a movie. Players find an edit field's font by its name, so a font of a name and style
/// that the movie already has joins that font, unless the element gives an id of its own.
TReadFont ReadMovieFont(TFlashMovie& movie, const XmlNode& element, swf::TXMLReadWriteSettings& settings);

}  // namespace reelpost::movie

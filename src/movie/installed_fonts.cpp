#include "movie/installed_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/base/number_text.h"
#include "platform/base/rounding.h"
#include "platform/base/text.h"

namespace reelpost::movie {

namespace {

constexpr int kBoldWeight = 600;
constexpr uint8_t kAnsiCharSet = 0;
constexpr uint8_t kOutStrokePrecision = 3, kClipStrokePrecision = 2, kDraftQuality = 1;
constexpr uint8_t kFixedPitch = 1, kVariablePitch = 2, kModernFamily = 0x30;
// The largest em square that a request may ask for; glyph coordinates in 16.16 must stay in range.
constexpr int kMaxEm = 4096;
constexpr int kDefaultEm = 16;

struct CharSetLanguage {
    uint8_t char_set;
    const char* language;
};
constexpr CharSetLanguage kCharSetLanguages[] = {
    {128, "ja"}, {129, "ko"}, {134, "zh-cn"}, {136, "zh-tw"}, {161, "el"}, {162, "tr"}, {163, "vi"},
    {177, "he"}, {178, "ar"}, {186, "lt"},    {204, "ru"},    {222, "th"}, {238, "pl"},
};

const char* LanguageOf(uint8_t char_set) {
    for (const CharSetLanguage& entry : kCharSetLanguages)
        if (entry.char_set == char_set) return entry.language;
    return nullptr;
}

/// FreeType and fontconfig, for the whole process. Every use of a face holds the lock, since faces are shared.
std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) throw EFontError("The font engine cannot be started");
        return created;
    }();
    return library;
}

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

std::string StringOf(FcPattern* pattern, const char* object, int index = 0) {
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, index, &value) == FcResultMatch ? reinterpret_cast<char*>(value) : "";
}

int IntOf(FcPattern* pattern, const char* object, int fallback) {
    int value = 0;
    return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

int WeightOf(FcPattern* pattern) {
    return Round(FcWeightToOpenTypeDouble(IntOf(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR)));
}

bool ItalicOf(FcPattern* pattern) { return IntOf(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN; }

bool Supports(FcPattern* pattern, const char* language) {
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) != FcResultMatch) return false;
    return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
}

/// The one of the family's names that the request used, as the enumeration reports it.
std::string FamilyAsNamed(FcPattern* pattern, std::string_view requested) {
    for (int i = 0;; ++i) {
        const std::string family = StringOf(pattern, FC_FAMILY, i);
        if (family.empty()) return StringOf(pattern, FC_FAMILY);
        if (SameText(family, requested)) return family;
    }
}

struct MatchKey {
    std::string face_name;
    bool bold;
    bool italic;
    uint8_t char_set;
    auto operator<=>(const MatchKey&) const = default;
};

struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
};

FaceFile MatchFace(const MatchKey& key) {
    Pattern pattern(FcPatternCreate());
    if (!key.face_name.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(key.face_name.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    if (const char* language = LanguageOf(key.char_set))
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) throw EFontError("No installed font can stand in for \"" + key.face_name + "\"");
    FaceFile face{StringOf(match.get(), FC_FILE), IntOf(match.get(), FC_INDEX, 0), StringOf(match.get(), FC_FAMILY)};
    if (face.path.empty()) throw EFontError("No installed font can stand in for \"" + key.face_name + "\"");
    return face;
}

}  // namespace

namespace {

std::optional<TLogFont> ListInstalledFont(const std::string& name, std::string_view face_name, uint8_t char_set) {
    Pattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_LANG, FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    if (fonts == nullptr) return std::nullopt;
    // The order of a listing is the file system's; the regular face of the family comes first, as the system's
    // own enumeration gives it.
    FcPattern* first = nullptr;
    const auto distance = [](FcPattern* font) { return std::abs(WeightOf(font) - 400) + 1000 * ItalicOf(font); };
    for (int i = 0; i < fonts->nfont; ++i)
        if (first == nullptr || distance(fonts->fonts[i]) < distance(first) ||
            (distance(fonts->fonts[i]) == distance(first) &&
             StringOf(fonts->fonts[i], FC_FILE) < StringOf(first, FC_FILE)))
            first = fonts->fonts[i];
    std::optional<TLogFont> found;
    if (first != nullptr) {
        TLogFont& font = found.emplace();
        font.FaceName = FamilyAsNamed(first, face_name);
        font.Weight = WeightOf(first) >= kBoldWeight ? 700 : 400;
        font.Italic = ItalicOf(first);
        const char* language = LanguageOf(char_set);
        font.CharSet = language != nullptr && Supports(first, language) ? char_set : kAnsiCharSet;
        font.OutPrecision = kOutStrokePrecision;
        font.ClipPrecision = kClipStrokePrecision;
        font.Quality = kDraftQuality;
        font.PitchAndFamily =
            IntOf(first, FC_SPACING, FC_PROPORTIONAL) == FC_MONO ? kFixedPitch | kModernFamily : kVariablePitch;
    }
    FcFontSetDestroy(fonts);
    return found;
}

}  // namespace

std::optional<TLogFont> FindInstalledFont(std::string_view face_name, uint8_t char_set) {
    if (face_name.empty()) return std::nullopt;
    const std::lock_guard lock(FontLock());
    // Fonts are not installed while a movie is built, and a listing takes long.
    static std::map<std::pair<std::string, uint8_t>, std::optional<TLogFont>> listed;
    const std::string name(face_name);
    const auto key = std::make_pair(name, char_set);
    auto known = listed.find(key);
    if (known == listed.end()) known = listed.emplace(key, ListInstalledFont(name, face_name, char_set)).first;
    return known->second;
}

/// A face file opened at one em size, with what has been measured of it.
struct TInstalledFont::Face {
    Face(const FaceFile& file, int em) : family(file.family) {
        if (FT_New_Face(Library(), file.path.c_str(), file.index, &face) != 0)
            throw EFontError("The font file \"" + file.path + "\" cannot be read");
        if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) {
            FT_Done_Face(face);
            throw EFontError("The font file \"" + file.path + "\" has no outlines");
        }
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
            symbol = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
        // What the face itself is: the match reports the style that the request asked for when it can be made.
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        bold = os2 != nullptr ? os2->usWeightClass >= kBoldWeight : (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    }
    ~Face() { FT_Done_Face(face); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    FT_UInt GlyphIndex(char16_t code) const {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        // Symbol fonts keep their characters in a private range.
        return index == 0 && symbol && code < 0x100 ? FT_Get_Char_Index(face, 0xF000 + code) : index;
    }

    /// The glyph in the face's slot, made bold or slanted as asked.
    FT_GlyphSlot Load(char16_t code, bool embolden, bool oblique) const {
        if (FT_Load_Glyph(face, GlyphIndex(code), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            throw EFontError("The font \"" + family + "\" has a damaged glyph for U+" + IntToHex(code, 4));
        if (oblique) FT_GlyphSlot_Oblique(face->glyph);
        if (embolden) FT_GlyphSlot_Embolden(face->glyph);
        return face->glyph;
    }

    FT_Face face = nullptr;
    std::string family;
    bool bold = false, italic = false;
    bool symbol = false;
    std::unordered_map<uint32_t, int> advances;
    /// The lowest character that each glyph draws, listed on first use.
    std::optional<std::unordered_map<FT_UInt, char16_t>> characters;
};

namespace {

std::map<MatchKey, FaceFile>& Matches() {
    static std::map<MatchKey, FaceFile> matches;
    return matches;
}

int EmOf(const TLogFont& request) {
    if (request.Height < 0) return std::min(-static_cast<int64_t>(request.Height), int64_t{kMaxEm});
    return request.Height == 0 ? kDefaultEm : std::min(request.Height, kMaxEm);
}

int Scaled(FT_Face face, int64_t units) {
    return Round(double(units) * face->size->metrics.y_ppem / face->units_per_EM);
}

}  // namespace

TInstalledFont::TInstalledFont(const TLogFont& request) {
    const std::lock_guard lock(FontLock());
    const MatchKey key{request.FaceName, request.Weight >= kBoldWeight, request.Italic != 0, request.CharSet};
    auto match = Matches().find(key);
    if (match == Matches().end()) match = Matches().emplace(key, MatchFace(key)).first;
    const FaceFile& file = match->second;
    int em = EmOf(request);
    if (request.Height > 0) {
        // A positive height is that of a line: the em square is what is left of it.
        const auto line = std::make_shared<Face>(file, kMaxEm);
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(line->face, FT_SFNT_OS2));
        const int64_t units = os2 && os2->usWinAscent + os2->usWinDescent > 0
                                  ? int64_t{os2->usWinAscent} + os2->usWinDescent
                                  : int64_t{line->face->ascender} - line->face->descender;
        em = std::clamp(Round(double(request.Height) * line->face->units_per_EM / std::max<int64_t>(units, 1)), 1,
                        kMaxEm);
    }
    // Faces stay open once opened, with what has been measured of them: a movie measures its texts one by one.
    static std::map<std::tuple<std::string, int, int>, std::shared_ptr<Face>> open_faces;
    std::shared_ptr<Face>& open = open_faces[{file.path, file.index, em}];
    if (!open) open = std::make_shared<Face>(file, em);
    face_ = open;
    embolden_ = request.Weight >= kBoldWeight && !face_->bold;
    oblique_ = request.Italic != 0 && !face_->italic;
}

TInstalledFont::~TInstalledFont() {
    const std::lock_guard lock(FontLock());
    face_.reset();
}

const std::string& TInstalledFont::FamilyName() const { return face_->family; }

TTextMetrics TInstalledFont::GetTextMetrics() const {
    const std::lock_guard lock(FontLock());
    FT_Face face = face_->face;
    TTextMetrics metrics;
    const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool windows_metrics = os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0;
    metrics.Ascent = Scaled(face, windows_metrics ? os2->usWinAscent : face->ascender);
    metrics.Descent = Scaled(face, windows_metrics ? os2->usWinDescent : -face->descender);
    metrics.Height = metrics.Ascent + metrics.Descent;
    metrics.InternalLeading = std::max(0, metrics.Height - static_cast<int>(face->size->metrics.y_ppem));
    metrics.UnderlinePosition = Scaled(face, face->underline_position);
    metrics.UnderlineSize = std::max(1, Scaled(face, face->underline_thickness));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        metrics.StrikeOutPosition = Scaled(face, os2->yStrikeoutPosition);
        metrics.StrikeOutSize = Scaled(face, os2->yStrikeoutSize);
    } else {
        metrics.StrikeOutPosition = metrics.Ascent / 3;
        metrics.StrikeOutSize = metrics.UnderlineSize;
    }
    return metrics;
}

std::optional<char16_t> TInstalledFont::CharacterOfGlyph(uint32_t glyph) const {
    const std::lock_guard lock(FontLock());
    Face& face = *face_;
    if (!face.characters) {
        face.characters.emplace();
        FT_UInt index = 0;
        for (FT_ULong code = FT_Get_First_Char(face.face, &index); index != 0;
             code = FT_Get_Next_Char(face.face, code, &index)) {
            // Symbol fonts keep their characters in a private range, where the glyphs are looked up again.
            const FT_ULong character = face.symbol && code >= 0xF000 && code < 0xF100 ? code - 0xF000 : code;
            if (character <= 0xFFFF) face.characters->try_emplace(index, char16_t(character));
        }
    }
    const auto found = face.characters->find(glyph);
    if (found == face.characters->end()) return std::nullopt;
    return found->second;
}

int TInstalledFont::Advance(char16_t code) const {
    const std::lock_guard lock(FontLock());
    const uint32_t key = code | (uint32_t{embolden_} << 16) | (uint32_t{oblique_} << 17);
    const auto known = face_->advances.find(key);
    if (known != face_->advances.end()) return known->second;
    const FT_GlyphSlot slot = face_->Load(code, embolden_, oblique_);
    const int advance = Round(slot->advance.x / 64.0);
    face_->advances.emplace(key, advance);
    return advance;
}

namespace {

Fixed FixedOf(FT_Pos value) {
    // 26.6 pixels to 16.16.
    const int64_t fixed = int64_t{value} * 1024;
    if (!std::in_range<Fixed>(fixed)) throw EFontError("A glyph reaches too far for its outline to be drawn");
    return static_cast<Fixed>(fixed);
}
TFixedPoint FixedOf(const FT_Vector& point) { return {FixedOf(point.x), FixedOf(point.y)}; }

/// One contour as a polygon that starts on the curve, as the system's outline format has it.
TOutlinePolygon PolygonOf(const FT_Outline& outline, int first, int last) {
    const auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[i]); };
    const int count = last - first + 1;
    // The contour is walked from a point on the curve; one without any starts half way between its ends.
    int start = -1;
    for (int i = 0; i < count && start < 0; ++i)
        if (tag(first + i) == FT_CURVE_TAG_ON) start = i;
    TOutlinePolygon polygon;
    std::vector<std::pair<TFixedPoint, char>> points;
    for (int i = 0; i < count; ++i) {
        const int at = first + (std::max(start, 0) + i) % count;
        points.emplace_back(FixedOf(outline.points[at]), tag(at));
    }
    if (start < 0) {
        const TFixedPoint a = points.front().first, b = points.back().first;
        polygon.Start = {static_cast<Fixed>((int64_t{a.X} + b.X) / 2), static_cast<Fixed>((int64_t{a.Y} + b.Y) / 2)};
    } else {
        polygon.Start = points.front().first;
        points.erase(points.begin());
    }
    points.emplace_back(polygon.Start, FT_CURVE_TAG_ON);
    const auto curve_of = [&](TOutlineCurve::Kind kind) -> TOutlineCurve& {
        if (polygon.Curves.empty() || polygon.Curves.back().Type != kind) polygon.Curves.push_back({kind, {}});
        return polygon.Curves.back();
    };
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [point, kind] = points[i];
        if (kind == FT_CURVE_TAG_ON) {
            // The closing line back to the start is implied.
            if (i + 1 < points.size()) curve_of(TOutlineCurve::ckLines).Points.push_back(point);
        } else if (kind == FT_CURVE_TAG_CONIC) {
            TOutlineCurve& curve = polygon.Curves.emplace_back(TOutlineCurve{TOutlineCurve::ckQuadratic, {}});
            for (; points[i].second == FT_CURVE_TAG_CONIC; ++i) curve.Points.push_back(points[i].first);
            curve.Points.push_back(points[i].first);
            if (points[i].second != FT_CURVE_TAG_ON) throw EFontError("A glyph mixes curves of two kinds");
        } else {
            if (i + 2 >= points.size() || points[i + 1].second != FT_CURVE_TAG_CUBIC ||
                points[i + 2].second != FT_CURVE_TAG_ON)
                throw EFontError("A glyph has a cubic curve without its two control points");
            auto& cubic = curve_of(TOutlineCurve::ckCubic).Points;
            cubic.insert(cubic.end(), {point, points[i + 1].first, points[i + 2].first});
            i += 2;
        }
    }
    return polygon;
}

}  // namespace

std::vector<TOutlinePolygon> TInstalledFont::GlyphOutline(char16_t code) const {
    const std::lock_guard lock(FontLock());
    const FT_Outline& outline = face_->Load(code, embolden_, oblique_)->outline;
    std::vector<TOutlinePolygon> polygons;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        if (last < first || last >= outline.n_points)
            throw EFontError("A glyph of \"" + face_->family + "\" is damaged");
        polygons.push_back(PolygonOf(outline, first, last));
        first = last + 1;
    }
    return polygons;
}

TSize TInstalledFont::TextExtent(std::u16string_view text) const {
    int64_t width = 0;
    for (const char16_t code : text) width += Advance(code);
    return {static_cast<int>(std::min<int64_t>(width, INT32_MAX)), GetTextMetrics().Height};
}

}  // namespace reelpost::movie

#include <cmath>

#include "movie/canvas/flash_canvas.h"
#include "movie/canvas/record_fields.h"
#include "movie/flash_font.h"
#include "movie/flash_movie.h"
#include "movie/flash_text.h"
#include "movie/shape.h"
#include "platform/base/code_page.h"
#include "platform/graphics/emf_records.h"

namespace reelpost::movie {

namespace {

constexpr uint32_t kOpaqueYellow = 0xFF00FFFF;
constexpr int kAdvanced = 2;
/// A static text places its first line by a 16-bit offset in twips, which holds the ascent of a text this many
/// pixels high in any usual face, and an ascent of this many pixels in any face.
constexpr int kTallestText = 1000;
constexpr int kTallestAscent = 1500;
/// What a placement's matrix holds.
constexpr double kMostScale = 16383;
/// Glyph indexes of the usual faces run this far below the characters they draw: the guess for an index that the
/// face's own character map does not give.
constexpr char16_t kGlyphIndexOffset = 29;

ByteSpan Part(ByteSpan record, uint64_t offset, uint64_t size) {
    if (offset > record.size() || size > record.size() - offset) throw EReadError("Text outside its record");
    return record.subspan(offset, size);
}

std::u16string EightBitText(ByteSpan bytes) { return DecodeCodePage(AsText(bytes), kWindows1252); }

bool IsBlank(char16_t c) { return c <= u' '; }

}  // namespace

struct TFlashCanvas::TextRun {
    std::u16string Text;
    TPoint Reference;
    /// The reference point as the mapping gives it, not rounded to a pixel.
    DevicePoint Exact;
    int GraphicsMode = 1;
    /// Logical units, one a character; empty for the font's own.
    std::vector<int32_t> Advances;
    uint32_t Options = 0;
    int Width = 0;
    /// Relative to the reference point.
    TRect OptionsRect;
    TRect Bounds;
};

bool TFlashCanvas::ConvertTextRecord(const TObjMFRecord& entry, ByteReader&) {
    switch (entry.Type) {
        case EMR_EXTTEXTOUTW:
        case EMR_EXTTEXTOUTA:
            if (!in_path_) ExtTextRecord(entry, entry.Type == EMR_EXTTEXTOUTW);
            return true;
        case EMR_SMALLTEXTOUT: SmallTextRecord(entry); return true;
        default: return false;
    }
}

void TFlashCanvas::ExtTextRecord(const TObjMFRecord& entry, bool wide) {
    const ByteSpan record = entry.Record;
    ByteReader in(record);
    in.Skip(8);
    TextRun run;
    run.Bounds = WithinReach(ReadRectL(in));
    run.GraphicsMode = int(in.Read<uint32_t>());
    in.Skip(8);
    const TPoint reference = ReadPointL(in);
    const uint32_t count = in.Read<uint32_t>();
    const uint32_t text_offset = in.Read<uint32_t>();
    run.Options = in.Read<uint32_t>();
    const TRect rect = ReadRectL(in);
    const uint32_t dx_offset = in.Read<uint32_t>();
    if (wide) {
        ByteReader chars(Part(record, text_offset, uint64_t(count) * 2));
        run.Text.resize(count);
        for (char16_t& c : run.Text) c = chars.Read<uint16_t>();
        if ((run.Options & ETO_GLYPH_INDEX) != 0) run.Text = CharactersOfGlyphs(run.Text);
    } else {
        run.Text = EightBitText(Part(record, text_offset, count));
    }
    if (dx_offset != 0 && count != 0) {
        // With vertical advances each character has a pair, across and down.
        const int step = (run.Options & ETO_PDY) != 0 ? 2 : 1;
        ByteReader dx(Part(record, dx_offset, uint64_t(count) * 4 * step));
        run.Advances.resize(count);
        for (int32_t& advance : run.Advances) {
            advance = dx.Read<int32_t>();
            if (step == 2) dx.Skip(4);
        }
    }
    // Output of no characters still paints an opaque rectangle: that is how programs fill backgrounds.
    if (run.Text.empty()) {
        if ((run.Options & ETO_OPAQUE) != 0) FillBackgroundBox(rect);
        return;
    }
    const bool visible = std::ranges::any_of(run.Text, [](char16_t c) { return !IsBlank(c); });
    if (!visible && (run.Options & ETO_OPAQUE) == 0 && (text_align_ & TA_UPDATECP) == 0) return;
    SetTextReference(run, reference);
    if (!run.Advances.empty()) {
        int64_t sum = 0;
        for (int32_t advance : run.Advances) sum += advance;
        run.Width = LengthAlongAxis(int(std::clamp<int64_t>(sum, INT32_MIN / 2, INT32_MAX / 2)), false);
    }
    if (run.Options != 0 && MappingTurns()) {
        // The rectangle turns with the text, about the reference point.
        const auto across = [&](int x) { return LengthAlongAxis(x - reference.X, false); };
        const auto down = [&](int y) { return LengthAlongAxis(y - reference.Y, true); };
        run.OptionsRect = Normalized({across(rect.Left), down(rect.Top), across(rect.Right), down(rect.Bottom)});
    } else if (run.Options != 0) {
        const TRect device = RectToDevice(rect);
        run.OptionsRect = {device.Left - run.Reference.X, device.Top - run.Reference.Y, device.Right - run.Reference.X,
                           device.Bottom - run.Reference.Y};
    }
    ConvertText(run);
}

std::u16string TFlashCanvas::CharactersOfGlyphs(std::u16string_view glyphs) const {
    TLogFont request = ReferenceLogFont();
    request.Width = 0;
    // A face that stands in for the one named draws the glyphs of those indexes, as the player draws them.
    std::optional<TInstalledFont> face;
    if (std::abs(request.Height) <= 4095) face.emplace(request);
    std::u16string text;
    for (const char16_t glyph : glyphs) {
        const std::optional<char16_t> c = face ? face->CharacterOfGlyph(glyph) : std::nullopt;
        text.push_back(c.value_or(char16_t(glyph + kGlyphIndexOffset)));
    }
    return text;
}

void TFlashCanvas::FillBackgroundBox(const TRect& logical) {
    if (logical.Left == logical.Right || logical.Top == logical.Bottom) return;
    if (MarkedForRaster()) {
        drawn_by_reference_ = drawn_by_reference_.United(Normalized(RectToDevice(logical)).Inflated(1, 1));
        return;
    }
    TFlashShape* shape = nullptr;
    if (MappingTurns()) {
        shape = &movie_->AddShape();
        const auto corner = [](int x, int y, uint8_t type) { return PathPoint{double(x), double(y), type}; };
        TracePath(shape->Edges(),
                  {corner(logical.Left, logical.Top, PT_MOVETO), corner(logical.Right, logical.Top, PT_LINETO),
                   corner(logical.Right, logical.Bottom, PT_LINETO),
                   corner(logical.Left, logical.Bottom, PT_LINETO | PT_CLOSEFIGURE)},
                  nullptr);
        shape->CalcBounds();
    } else {
        shape = &movie_->AddRectangle(Normalized(RectToDevice(logical)));
    }
    shape->AddSolidFillRGB(swf::ColorToSWFRGB(bk_color_));
    Place(*shape);
}

void TFlashCanvas::SmallTextRecord(const TObjMFRecord& entry) {
    const ByteSpan record = entry.Record;
    ByteReader in(record);
    in.Skip(8);
    const TPoint reference = ReadPointL(in);
    const uint32_t count = in.Read<uint32_t>();
    const uint32_t options = in.Read<uint32_t>();
    TextRun run;
    run.GraphicsMode = int(in.Read<uint32_t>());
    if (count == 0) return;
    // The clipping rectangle comes first unless the options say there is none; 8-bit characters follow it.
    const size_t text_offset = (options & ETO_NO_RECT) != 0 ? 36 : 52;
    if ((options & ETO_SMALL_CHARS) != 0) {
        run.Text = EightBitText(Part(record, text_offset, count));
    } else {
        ByteReader chars(Part(record, text_offset, uint64_t(count) * 2));
        run.Text.resize(count);
        for (char16_t& c : run.Text) c = chars.Read<uint16_t>();
    }
    if ((options & ETO_GLYPH_INDEX) != 0) run.Text = CharactersOfGlyphs(run.Text);
    SetTextReference(run, reference);
    ConvertText(run);
}

void TFlashCanvas::SetTextReference(TextRun& run, TPoint logical) {
    if ((text_align_ & TA_UPDATECP) == 0) {
        run.Reference = ToDevice(logical);
        run.Exact = player_->ToDevice(logical.X, logical.Y);
        return;
    }
    // The text starts where the pen stands, which the reference device has moved on past it.
    run.Reference = position_;
    run.Exact = {double(position_.X), double(position_.Y)};
    position_ = ToDevice(player_->State().CurrentPosition);
}

void TFlashCanvas::ConvertText(const TextRun& run) {
    LoadCurrentFont();
    if (std::abs(log_font_.Height) > 4095) return;
    if (cached_font_ == nullptr) {
        TFlashFontList& fonts = movie_->Fonts();
        const bool bold = log_font_.Weight == 700, italic = log_font_.Italic != 0;
        TFlashFont* found = nullptr;
        for (uint16_t i = 0; i < fonts.Count() && found == nullptr; ++i) {
            TFlashFont& candidate = fonts.GetItem(i);
            if (candidate.Name == log_font_.FaceName && candidate.Bold == bold && candidate.Italic == italic)
                found = &candidate;
        }
        cached_font_ = found != nullptr ? found : &movie_->AddFont(log_font_, !embedded_fonts_);
        cached_font_->AddCharsW(run.Text);
    }
    TFlashFont& font = *cached_font_;
    const bool has_advances = !run.Advances.empty();
    int width = run.Width;
    bool per_character = false;
    if (!(run.Text.size() <= 1 && width != 0)) {
        const int measured = font.GetTextExtentW(run.Text).Width / 20;
        if (width == 0) width = measured;
        per_character = std::abs(measured - width) > 2 || (log_font_.Orientation != 0 && has_advances);
    }
    per_character = per_character && has_advances;

    // The bits of each axis stand apart from the others, the current position's among them.
    const uint32_t align = text_align_;
    int x0 = 0, y0 = 0;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y0 = -metrics_.Ascent;
    else if ((align & TA_BOTTOM) != 0)
        y0 = -metrics_.Height;
    if ((align & TA_CENTER) == TA_CENTER)
        x0 = -(width / 2);
    else if ((align & TA_RIGHT) != 0)
        x0 = -width;

    // A text's first line stands at its font's ascent below the text's top, where the reference device puts the
    // baseline: the text is placed at the alignment offsets themselves.
    TRect background;
    // Bounds that a writer left empty say nothing of where the text stands: its cell does.
    // Under a mapping that turns the text, the bounds are the box around the turned text, not its cell.
    const double mapping_angle = MappingAngle();
    const bool turned = log_font_.Escapement != 0 || mapping_angle != 0;
    if (turned || (run.Options == 0 && !has_advances) || !HasBounds(run.Bounds)) {
        background = {x0, y0, x0 + width, y0 + metrics_.Height};
    } else {
        background = {run.Bounds.Left - run.Reference.X, run.Bounds.Top - run.Reference.Y,
                      run.Bounds.Right - run.Reference.X, run.Bounds.Bottom - run.Reference.Y};
    }

    if (MarkedForRaster()) {
        // A raster operation combines the text with what lies below: it shows as the reference device drew it, in
        // its cell and options rectangle, turned any way about the reference point, and with room for overhangs.
        TRect cell = background.United((run.Options & ETO_OPAQUE) != 0 ? run.OptionsRect : TRect{});
        if (turned) {
            const int reach = int(std::ceil(std::hypot(std::max(std::abs(cell.Left), std::abs(cell.Right)),
                                                       std::max(std::abs(cell.Top), std::abs(cell.Bottom)))));
            cell = {-reach, -reach, reach, reach};
        }
        const int overhang = 2 + metrics_.Height / 4;
        drawn_by_reference_ =
            drawn_by_reference_.United(cell.Moved(run.Reference.X, run.Reference.Y).Inflated(overhang, overhang));
        return;
    }
    // Down the page the text stands between pixels where the mapping puts it, so that a fitted line keeps its place
    // to less than a pixel; along the line its first glyph starts on a whole pixel, where its stems show sharp.
    const auto place = [&](TFlashSprite& outer) {
        const int unit = movie_->UnitFactor();
        const double exact = run.Exact.Y;
        const int y = std::isfinite(exact) && std::abs(exact - run.Reference.Y) < 1 ? int(std::lround(exact * unit))
                                                                                    : run.Reference.Y * unit;
        swf::TSWFMatrix& matrix = PlaceIn(CurrentSprite(), outer).Tag().GetMatrix();
        // The mapping turns the text with its rectangles, clockwise on the device, where a placement turns the other
        // way.
        if (mapping_angle != 0) matrix.Rotate(-mapping_angle);
        matrix.SetTranslate(run.Reference.X * unit, y);
    };
    // What the text's sprite holds stands relative to its reference point: a text drawn again with all of it alike
    // is the same picture wherever it stands, and is placed again rather than made anew.
    std::string key;
    const auto note = [&key](auto... values) {
        (key.append(reinterpret_cast<const char*>(&values), sizeof values), ...);
    };
    const XForm& m = world_transform_;
    note(cached_font_, transparent_, bk_color_, text_color_, background, run.Options, run.OptionsRect, turned,
         per_character, width, x0, y0, log_font_.Height, log_font_.Width, log_font_.Escapement, log_font_.Orientation,
         log_font_.Underline, log_font_.StrikeOut, run.GraphicsMode, text_scale_, m.M11, m.M22, metrics_.Height,
         metrics_.Ascent, metrics_.UnderlineSize, metrics_.UnderlinePosition, metrics_.StrikeOutSize,
         metrics_.StrikeOutPosition, MappingFlips());
    if (per_character) {
        int64_t sum = 0;
        for (const int32_t advance : run.Advances) {
            note(LengthAlongAxis(advance, false),
                 LengthAlongAxis(int(std::clamp<int64_t>(sum, INT32_MIN / 2, INT32_MAX / 2)), false));
            sum += advance;
        }
    }
    key.append(reinterpret_cast<const char*>(run.Text.data()), run.Text.size() * sizeof(char16_t));
    if (const auto drawn = drawn_texts_.find(key); drawn != drawn_texts_.end()) {
        place(*drawn->second);
        return;
    }

    TFlashSprite& inner = movie_->AddSprite();
    TFlashSprite& outer = run.Options != 0 || turned ? movie_->AddSprite() : inner;
    if (!transparent_) {
        TFlashShape& shape = movie_->AddRectangle(background);
        shape.AddSolidFillRGB(swf::ColorToSWFRGB(bk_color_));
        PlaceIn(inner, shape, 1);
    }
    if (run.Options != 0) {
        TFlashShape& rect = movie_->AddRectangle(run.OptionsRect);
        if ((run.Options & ETO_OPAQUE) != 0) {
            rect.AddSolidFillRGB(swf::ColorToSWFRGB(bk_color_));
            PlaceIn(outer, rect, 3);
        }
        if ((run.Options & ETO_CLIPPED) != 0) {
            if (rect.Fill1Style() == 0) rect.AddSolidFill(kOpaqueYellow);
            PlaceIn(outer, rect, 4).SetClipDepth(5);
        }
    }
    const uint32_t ink = swf::ColorToSWFRGBA(text_color_, 255);
    const auto bar = [&](int thickness) {
        TFlashShape& shape = movie_->AddRectangle(0, 0, 10, std::max(thickness, 1));
        shape.AddSolidFill(ink);
        return &shape;
    };
    TFlashShape* strike = log_font_.StrikeOut != 0 ? bar(metrics_.StrikeOutSize) : nullptr;
    TFlashShape* underline = log_font_.Underline != 0 ? bar(metrics_.UnderlineSize) : nullptr;

    // A text taller than a static text holds is drawn smaller, and its placement enlarged by the rest.
    const int height = std::abs(log_font_.Height);
    const int parts = std::max((height + kTallestText - 1) / kTallestText,
                               (std::max(metrics_.Ascent, 0) + kTallestAscent - 1) / kTallestAscent);
    const int drawn_height = parts > 1 ? (height + parts - 1) / parts : height;
    const double enlarge = drawn_height > 0 ? double(height) / drawn_height : 1;
    const auto place_text = [&](std::u16string_view text, int box_width, double across) {
        const auto drawn = [&](int length) { return int(std::ceil(length / enlarge)); };
        TFlashPlaceObject* placement =
            &PlaceIn(inner, TextForString(text, {0, 0, drawn(box_width), drawn(metrics_.Height)}, drawn_height));
        if (across != 1 || enlarge != 1)
            placement->SetScale(float(std::min(across * enlarge, kMostScale)), float(enlarge));
        return placement;
    };
    // Angles turn counter-clockwise in logical units, which a mapping that flips an axis shows clockwise.
    const double turn = MappingFlips() ? -1 : 1;
    if (!per_character) {
        TFlashPlaceObject* placement =
            place_text(run.Text, width, log_font_.Width != 0 ? std::min(text_scale_, kMostScale) : 1);
        placement->SetPosition(x0, y0);
    } else {
        int64_t sum = 0;
        for (size_t k = 0; k < run.Text.size(); ++k) {
            const int advance = LengthAlongAxis(run.Advances[k], false);
            const XForm& m = world_transform_;
            double across = 1;
            if (std::abs(m.M11) != std::abs(m.M22) && m.M22 != 0)
                across = std::min(std::abs(double(m.M11) / m.M22), kMostScale);
            else if (log_font_.Width != 0)
                across = std::min(text_scale_, kMostScale);
            TFlashPlaceObject* placement = place_text(std::u16string_view(run.Text).substr(k, 1), advance, across);
            if (log_font_.Orientation != 0 && run.GraphicsMode == kAdvanced)
                placement->Rotate(turn * (log_font_.Orientation - log_font_.Escapement) / 10.0);
            placement->SetPosition(
                LengthAlongAxis(int(std::clamp<int64_t>(sum, INT32_MIN / 2, INT32_MAX / 2)), false) + x0, y0);
            sum += run.Advances[k];
        }
    }
    if (log_font_.Orientation == 0) {
        // A bar of ten pixels stretches to the text's width less one.
        const float stretch = float(std::clamp((width - 1) / 10.0, -kMostScale, kMostScale));
        if (underline != nullptr) {
            TFlashPlaceObject& placement = PlaceIn(inner, *underline);
            placement.SetScale(stretch, 1);
            placement.SetPosition(x0, metrics_.Ascent + y0 - metrics_.UnderlinePosition);
        }
        if (strike != nullptr) {
            TFlashPlaceObject& placement = PlaceIn(inner, *strike);
            placement.SetScale(stretch, 1);
            placement.SetPosition(x0, metrics_.Ascent + y0 - metrics_.StrikeOutPosition);
        }
    }
    if (&outer != &inner) {
        TFlashPlaceObject& placement = PlaceIn(outer, inner, 5);
        if (log_font_.Escapement != 0) placement.Rotate(turn * log_font_.Escapement / 10.0);
    }
    drawn_texts_.emplace(std::move(key), &outer);
    place(outer);
}

TFlashText& TFlashCanvas::TextForString(std::u16string_view text, const TRect& box, int height) {
    const uint32_t ink = swf::ColorToSWFRGBA(text_color_, 255);
    // Advances that run backwards give the text no width of its own; its first line starts at the top.
    const TRect rect{0, 0, std::max(box.Right, 0), std::max(box.Bottom, 0)};
    // A text character shows the same wherever it is placed: one of the same characters, font, colour, box and
    // height serves again.
    std::string key(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    for (const auto value : {int64_t(reinterpret_cast<uintptr_t>(cached_font_)), int64_t(ink), int64_t(rect.Right),
                             int64_t(rect.Bottom), int64_t(height)})
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    TFlashText*& made = drawn_strings_[key];
    if (made != nullptr) return *made;
    if (cached_font_->Device) {
        made = &movie_->AddDynamicText({}, text, ink, cached_font_, rect);
        made->AutoSize = true;
        made->NoSelect = true;
    } else {
        made = &movie_->AddText(text, ink, cached_font_, rect);
    }
    made->SetTextHeight(height);
    return *made;
}

}  // namespace reelpost::movie

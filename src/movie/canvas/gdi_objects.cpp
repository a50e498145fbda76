#include <cmath>

#include "movie/canvas/flash_canvas.h"
#include "movie/canvas/record_fields.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/shape.h"
#include "platform/base/text.h"

namespace reelpost::movie {

namespace {

constexpr uint32_t kStockBit = 0x80000000;
/// The binary raster operation that ands the pen with the destination.
constexpr int kMaskPen = 9;

/// The colour of a record as a BMP palette holds it: blue in the low byte.
uint32_t PaletteColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return GetBValue(rgb) | GetGValue(rgb) << 8 | GetRValue(rgb) << 16 | 0xFF000000u;
}

/// The dashes and gaps of the pen styles, in pixels.
struct DashStyle {
    uint32_t Style;
    std::array<uint8_t, 6> Items;
    uint8_t Count;
};
constexpr std::array kDashStyles{
    DashStyle{PS_DASH, {18, 6}, 2},
    DashStyle{PS_DOT, {3, 3}, 2},
    DashStyle{PS_DASHDOT, {9, 6, 3, 6}, 4},
    DashStyle{PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}, 6},
};

/// A user style longer than this is damaged.
constexpr size_t kMostDashes = 255;
/// How many times at most a user style whose lengths fall between pixels is written out.
constexpr size_t kMostRepeats = 16;
/// GDI's end caps and joins, as version 8's line styles number them.
constexpr uint8_t kRoundCap = 0, kNoCap = 1, kSquareCap = 2;
constexpr uint8_t kRoundJoin = 0, kBevelJoin = 1, kMiterJoin = 2;

uint8_t CapStyle(uint32_t cap) {
    return cap == PS_ENDCAP_FLAT ? kNoCap : cap == PS_ENDCAP_SQUARE ? kSquareCap : kRoundCap;
}
uint8_t JoinStyle(uint32_t join) {
    return join == PS_JOIN_BEVEL ? kBevelJoin : join == PS_JOIN_MITER ? kMiterJoin : kRoundJoin;
}

/// How much the mapping enlarges a length, on average over both axes.
double AreaScale(const TMetafilePlayer& player) {
    const DevicePoint origin = player.ToDevice(0, 0), x = player.ToDevice(1, 0), y = player.ToDevice(0, 1);
    const double scale = std::sqrt(std::abs((x.X - origin.X) * (y.Y - origin.Y) - (x.Y - origin.Y) * (y.X - origin.X)));
    return std::isfinite(scale) ? scale : 1;
}

/// A geometric pen's width in pixels: never below one, and within what a line style holds.
double PixelsAcross(double width) { return std::isfinite(width) ? std::clamp(width, 1.0, 3276.0) : 1; }

/// The pixels across that the platform's unsmoothed stroke covers. A stroke half a pixel off the points covers an
/// odd count of whole pixels around them, unless its width is an even count, which it covers exactly.
int CoveredPixels(double width) {
    const double whole = std::round(width);
    if (std::abs(width - whole) < 1e-6 && int64_t(whole) % 2 == 0) return int(whole);
    return 2 * int(std::floor(width / 2)) + 1;
}

/// The dashes and gaps of the pen, in pixels; none for a solid pen. A user style is mapped as the pen draws.
std::vector<uint8_t> DashesOf(const TGDIHandlePen& pen, double scale) {
    std::vector<uint8_t> lengths;
    if (pen.Style == PS_USERSTYLE) {
        // The platform draws a style of an odd count of lengths solid.
        if (pen.Dashes.size() % 2 != 0 || pen.Dashes.size() > kMostDashes) return {};
        std::vector<double> exact;
        double period = 0;
        for (const uint32_t dash : pen.Dashes) {
            const double length = std::isfinite(dash * scale) ? std::clamp(dash * scale, 1.0, 255.0) : 1;
            exact.push_back(length);
            period += length;
        }
        // Lengths that fall between pixels are rounded where they end, over as many repeats of the style as come
        // nearest a whole count of pixels, so that the dashes keep within half a pixel of the player's instead of
        // drifting by the rounding of each length.
        size_t repeats = 1;
        const auto off_pixel = [&](size_t n) { return std::abs(n * period - std::round(n * period)); };
        for (size_t n = 2; n <= std::min(kMostRepeats, kMostDashes / exact.size()); ++n)
            if (off_pixel(n) < off_pixel(repeats) - 1e-9) repeats = n;
        double end = 0;
        long drawn = 0;
        for (size_t repeat = 0; repeat < repeats; ++repeat) {
            for (const double length : exact) {
                end += length;
                const long entry = std::clamp(std::lround(end) - drawn, 1l, 255l);
                lengths.push_back(uint8_t(entry));
                drawn += entry;
            }
        }
        return lengths;
    }
    const auto dash = std::ranges::find(kDashStyles, pen.Style, &DashStyle::Style);
    if (dash != kDashStyles.end()) lengths.assign(dash->Items.begin(), dash->Items.begin() + dash->Count);
    return lengths;
}

/// The stock brushes that fill, by number.
std::optional<TColor> StockBrushColor(int number) {
    constexpr std::array<TColor, 5> kColors{0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    if (number < 0 || number >= int(kColors.size())) return std::nullopt;
    return kColors[number];
}

/// The BMP file around a bitmap header and its bits: a file header whose pixel offset follows the colour table.
void WriteBmpFile(TMemoryStream& stream, ByteSpan info, ByteSpan bits) {
    const Bytes zeros(10, 0);
    stream.WriteBytes(zeros);
    stream.WriteValue<uint32_t>(uint32_t(info.size() + 14));
    stream.WriteBytes(info);
    stream.WriteBytes(bits);
    stream.SetPosition(0);
}

void SetTwoColors(TBMPReader& bitmap, TColor zero, TColor one) {
    bitmap.SetPaletteEntry(0, PaletteColor(zero));
    bitmap.SetPaletteEntry(1, PaletteColor(one));
}

/// The background of a two-colour pattern whose background is left out. The image finds that entry by its
/// colour, so a background of the pattern's own colour must not take the pattern with it.
TColor SeeThroughColor(TColor background, TColor pattern) {
    const TColor rgb = ColorToRGB(background);
    return rgb == ColorToRGB(pattern) ? rgb ^ 1 : rgb;
}

/// An image of a palette bitmap in which the entries of one colour are transparent. The image compacts the
/// palette, so the entry is found by its colour.
TFlashImage& PaletteImage(TFlashMovie& movie, const TBMPReader& bitmap, std::optional<uint32_t> transparent) {
    TFlashImage& image = movie.AddImage({});
    image.LoadFromBitmap(bitmap);
    if (!transparent) return image;
    for (int index = 0; index < image.ColorCount(); ++index)
        if ((image.GetBitmap().PaletteEntry(index) & 0xFFFFFF) == (*transparent & 0xFFFFFF))
            image.SetAlphaIndex(index, 0);
    return image;
}

}  // namespace

TGDIHandlePen TGDIHandlePen::FromLogPen(uint32_t style, int32_t width_x, int32_t width_y, TColor color) {
    TGDIHandlePen pen;
    // The end cap and join bits say nothing of the line's dashes; a style the pen cannot have draws solid.
    pen.Style = style & PS_STYLE_MASK;
    if (pen.Style > PS_NULL) pen.Style = PS_SOLID;
    pen.WidthX = width_x;
    pen.WidthY = width_y;
    pen.Color = color;
    pen.EndCap = style & PS_ENDCAP_MASK;
    pen.Join = style & PS_JOIN_MASK;
    return pen;
}

TGDIHandlePen TGDIHandlePen::FromExtLogPen(uint32_t style, int32_t width, TColor color, uint32_t brush_style,
                                           std::vector<uint32_t> dashes) {
    TGDIHandlePen pen;
    pen.Style = style & PS_STYLE_MASK;
    if (pen.Style == PS_USERSTYLE && !dashes.empty())
        pen.Dashes = std::move(dashes);
    else if (pen.Style > PS_NULL)
        pen.Style = PS_SOLID;
    // A pen of no brush draws nothing.
    if (brush_style == BS_NULL) pen.Style = PS_NULL;
    pen.WidthX = width;
    pen.LogicalWidth = width;
    pen.Color = color;
    pen.Geometric = (style & PS_GEOMETRIC) != 0;
    pen.EndCap = style & PS_ENDCAP_MASK;
    pen.Join = style & PS_JOIN_MASK;
    return pen;
}

TGDIHandleDibBrush::TGDIHandleDibBrush(ByteSpan info, ByteSpan bits) : TGDIHandlePatternBrush(hkDibBrush) {
    WriteBmpFile(Stream, info, bits);
}

TGDIHandleMonoBrush::TGDIHandleMonoBrush(ByteSpan info, ByteSpan bits) : TGDIHandlePatternBrush(hkMonoBrush) {
    Bytes header(info.begin(), info.end());
    if (header.size() >= 16) Store<uint16_t>(header.data() + 14, 8);
    // Whatever the size of the record's bitmap, the picture holds the 8 by 8 pixels written below.
    if (header.size() >= 24) {
        Store<int32_t>(header.data() + 4, 8);
        Store<int32_t>(header.data() + 8, Load<int32_t>(header.data() + 8) < 0 ? -8 : 8);
        Store<uint32_t>(header.data() + 20, 64);
    }
    const Bytes zeros(10, 0);
    Stream.WriteBytes(zeros);
    Stream.WriteValue<uint32_t>(uint32_t(header.size() + 22));
    Stream.WriteBytes(header);
    Stream.WriteValue<uint32_t>(0xFFFFFFFF);
    Stream.WriteValue<uint32_t>(0);
    for (int row = 0; row < 8; ++row) {
        const uint8_t byte = size_t(row) * 4 < bits.size() ? bits[size_t(row) * 4] : 0;
        for (int bit = 7; bit >= 0; --bit) Stream.WriteByte(uint8_t(((byte >> bit) & 1) ^ 1));
    }
    Stream.SetPosition(0);
}

TGDIHandleFont::TGDIHandleFont(ByteSpan font) : TGDIHandleInfo(hkFont), LogFont(kSize, 0) {
    std::copy_n(font.begin(), std::min(font.size(), kSize), LogFont.begin());
}

void TFlashCanvas::StoreObject(uint32_t index, std::unique_ptr<TGDIHandleInfo> object) {
    // An index past the table that the header announced names no slot.
    if (index >= objects_.size()) return;
    objects_[index] = std::move(object);
}

void TFlashCanvas::CreateObject(uint32_t type, const TObjMFRecord& entry, ByteReader& in) {
    const uint32_t index = in.Read<uint32_t>();
    const ByteSpan record = entry.Record;
    const auto part = [&](uint32_t offset, uint32_t size) {
        if (offset > record.size() || size > record.size() - offset) throw EReadError("Record too short");
        return record.subspan(offset, size);
    };
    switch (type) {
        case EMR_CREATEPEN: {
            const uint32_t style = in.Read<uint32_t>();
            const TPoint width = ReadPointL(in);
            const TColor color = in.Read<uint32_t>();
            auto pen = std::make_unique<TGDIHandlePen>(TGDIHandlePen::FromLogPen(
                style, LengthAlongAxis(width.X, false), LengthAlongAxis(width.Y, true), color & 0xFFFFFF));
            // A plain pen wider than a unit is a geometric one.
            pen->LogicalWidth = width.X;
            pen->Geometric = width.X > 1;
            StoreObject(index, std::move(pen));
            break;
        }
        case EMR_EXTCREATEPEN: {
            in.Skip(16);
            const uint32_t style = in.Read<uint32_t>();
            const int32_t width = in.Read<int32_t>();
            const uint32_t brush_style = in.Read<uint32_t>();
            const TColor color = in.Read<uint32_t>();
            in.Skip(4);
            const uint32_t entries = in.Read<uint32_t>();
            std::vector<uint32_t> dashes;
            if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
                in.Require(entries, 4);
                for (uint32_t i = 0; i < entries; ++i) dashes.push_back(in.Read<uint32_t>());
            }
            auto pen = std::make_unique<TGDIHandlePen>(
                TGDIHandlePen::FromExtLogPen(style, width, color & 0xFFFFFF, brush_style, std::move(dashes)));
            pen->WidthX = LengthAlongAxis(pen->WidthX, false);
            StoreObject(index, std::move(pen));
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            uint32_t style = in.Read<uint32_t>();
            const TColor color = in.Read<uint32_t>();
            const uint32_t hatch = in.Read<uint32_t>();
            // A hatch of no known kind fills solid, as the platform draws it.
            if (style == BS_HATCHED && hatch > HS_DIAGCROSS) style = BS_SOLID;
            StoreObject(index, std::make_unique<TGDIHandleBrush>(style, color & 0xFFFFFF, hatch));
            break;
        }
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            in.Skip(4);
            const uint32_t off_bmi = in.Read<uint32_t>(), cb_bmi = in.Read<uint32_t>();
            const uint32_t off_bits = in.Read<uint32_t>(), cb_bits = in.Read<uint32_t>();
            const ByteSpan info = part(off_bmi, cb_bmi), bits = part(off_bits, cb_bits);
            if (type == EMR_CREATEMONOBRUSH)
                StoreObject(index, std::make_unique<TGDIHandleMonoBrush>(info, bits));
            else
                StoreObject(index, std::make_unique<TGDIHandleDibBrush>(info, bits));
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: StoreObject(index, std::make_unique<TGDIHandleFont>(in.ReadRest())); break;
    }
}

void TFlashCanvas::SelectObject(uint32_t handle) {
    if ((handle & kStockBit) != 0) {
        const int n = int(handle & 0xFF);
        if ((n >= 0 && n <= 5) || n == 18) {
            selected_brush_ = -n;
        } else if ((n >= 6 && n <= 8) || n == 19) {
            selected_pen_ = -n;
        } else if ((n >= 10 && n <= 14) || n == 16 || n == 17) {
            selected_font_ = -n;
            cached_font_ = nullptr;
        }
        return;
    }
    const TGDIHandleInfo* object = TableObject(handle);
    if (object == nullptr) return;
    switch (object->HandleKind) {
        case TGDIHandleInfo::hkPen: selected_pen_ = int32_t(handle); break;
        case TGDIHandleInfo::hkBrush:
        case TGDIHandleInfo::hkMonoBrush: selected_brush_ = int32_t(handle); break;
        case TGDIHandleInfo::hkFont:
            selected_font_ = int32_t(handle);
            cached_font_ = nullptr;
            break;
        case TGDIHandleInfo::hkDibBrush:
            previous_brush_ = selected_brush_;
            selected_brush_ = int32_t(handle);
            break;
    }
}

void TFlashCanvas::DeleteObject(uint32_t index) {
    const TGDIHandleInfo* object = TableObject(index);
    if (object == nullptr) return;
    const int32_t selection = int32_t(index);
    if (object->HandleKind == TGDIHandleInfo::hkPen && selected_pen_ == selection) selected_pen_ = -1;
    if (object->HandleKind == TGDIHandleInfo::hkBrush && selected_brush_ == selection) selected_brush_ = -1;
    if (object->HandleKind == TGDIHandleInfo::hkFont && selected_font_ == selection) selected_font_ = -1;
    objects_[index].reset();
}

void TFlashCanvas::ApplyStyles(TFlashShape& shape, bool with_line, bool with_fill) {
    if (with_fill) ApplyFill(shape);
    if (with_line) ApplyLine(shape);
}

std::optional<TColor> TFlashCanvas::PreviousBrushColor() const {
    if (previous_brush_ < 1) return StockBrushColor(previous_brush_ == -1 ? 1 : -previous_brush_);
    const auto* brush = dynamic_cast<const TGDIHandleBrush*>(TableObject(uint32_t(previous_brush_)));
    if (brush == nullptr) return std::nullopt;
    return brush->Color;
}

void TFlashCanvas::ApplyFill(TFlashShape& shape) {
    if (selected_brush_ < 1) {
        // After a deletion nothing is selected, which reads as the light grey stock brush.
        if (const auto color = StockBrushColor(selected_brush_ == -1 ? 1 : -selected_brush_))
            shape.AddSolidFillRGB(swf::ColorToSWFRGB(*color));
        return;
    }
    if (uint32_t(selected_brush_) >= objects_.size()) return;
    TGDIHandleInfo* object = objects_[uint32_t(selected_brush_)].get();
    if (object == nullptr) return;
    const float tile_x = float(1 / scale_x_), tile_y = float(1 / scale_y_);
    swf::TSWFImageFill* pattern = nullptr;
    switch (object->HandleKind) {
        case TGDIHandleInfo::hkBrush: {
            const auto& brush = static_cast<const TGDIHandleBrush&>(*object);
            if (brush.Style == BS_SOLID)
                shape.AddSolidFillRGB(swf::ColorToSWFRGB(brush.Color));
            else if (brush.Style == BS_HATCHED)
                pattern = &shape.AddImageFill(HatchImage(brush), 2, tile_x, tile_y);
            else if (brush.Style != BS_NULL)
                pattern = &shape.AddImageFill(BrushImage(brush), 2, tile_x, tile_y);
            break;
        }
        case TGDIHandleInfo::hkMonoBrush:
            pattern =
                &shape.AddImageFill(MonoBrushImage(static_cast<TGDIHandleMonoBrush&>(*object)), 2, tile_x, tile_y);
            break;
        case TGDIHandleInfo::hkDibBrush: {
            auto& brush = static_cast<TGDIHandleDibBrush&>(*object);
            if ((Options & coPatternMasks) != 0 && extended_seen_ && in_marked_region_) {
                const TColor color = PreviousBrushColor().value_or(clWhite);
                shape.AddSolidFill(swf::ColorToSWFRGBA(color, PatternAlpha(brush)));
            } else {
                pattern = &shape.AddImageFill(DibBrushImage(brush), 2, tile_x, tile_y);
            }
            break;
        }
        default: break;
    }
    // The platform lays a brush's pattern from the brush origin on the device, not from the figure's corner, in
    // whole pixels that a smoothed fill would spread over their neighbours. Laid a twip back, no edge between two
    // pattern pixels falls exactly on a point that a player samples, however much larger it shows the stage, and a
    // smoothed fill spreads each pixel by no more than a twip.
    if (pattern != nullptr) {
        if (movie_->Version() >= 8) pattern->FillType = swf::kHardTileBitmapFill;
        const int unit = movie_->UnitFactor();
        const TPoint origin = ToDevice(player_->State().BrushOrg);
        const swf::TSWFMatrixRec& laid = pattern->Matrix.GetRec();
        const TRect& corner = shape.Bounds().GetRect();
        pattern->Matrix.SetTranslate(laid.TranslateX - corner.Left + origin.X * unit - 1,
                                     laid.TranslateY - corner.Top + origin.Y * unit - 1);
    }
}

void TFlashCanvas::ShortenForRoundEnds(std::vector<uint8_t>& dashes, int width) {
    // Older players end every dash round, half the width past each end. Alone, each dash is drawn a width shorter
    // and starts half a width on; under gaps of the background, whose round ends cover as much of the dashes, the
    // gaps are drawn a width shorter and start half a width back.
    const int unit = movie_->UnitFactor();
    dash_start_.Along = (transparent_ ? width : -width) * unit / 2;
    for (size_t i = 0; i + 1 < dashes.size(); i += 2) {
        uint8_t& shortened = transparent_ ? dashes[i] : dashes[i + 1];
        uint8_t& lengthened = transparent_ ? dashes[i + 1] : dashes[i];
        const int cut = std::min(width, shortened - 1);
        shortened = uint8_t(shortened - cut);
        lengthened = uint8_t(std::min(lengthened + cut, 255));
    }
}

void TFlashCanvas::ApplyLine(TFlashShape& shape) {
    pending_outline_.Shape = nullptr;
    dash_start_.Shape = nullptr;
    if (selected_pen_ < 1) {
        const int number = -selected_pen_;
        if (number == 6 || number == 7) shape.SetLineStyleRGB(1, swf::ColorToSWFRGB(number == 6 ? clWhite : clBlack));
        return;
    }
    const auto* pen = dynamic_cast<const TGDIHandlePen*>(TableObject(uint32_t(selected_pen_)));
    if (pen == nullptr || pen->Style == PS_NULL) return;
    const double scale = AreaScale(*player_);
    const double width = pen->Geometric ? PixelsAcross(pen->LogicalWidth * scale) : 1;
    std::vector<uint8_t> dashes = DashesOf(*pen, scale);
    // The dashes of a cosmetic pen end on their last pixel.
    const uint8_t cap = pen->Geometric ? CapStyle(pen->EndCap) : dashes.empty() ? kRoundCap : kNoCap;
    const uint8_t join = pen->Geometric ? JoinStyle(pen->Join) : kRoundJoin;
    const swf::TSWFRGBRec color = swf::ColorToSWFRGB(pen->Color);
    if ((cap != kRoundCap || join != kRoundJoin) && movie_->Version() >= 8) {
        auto style = std::make_unique<swf::TSWFLineStyle2>();
        style->Width = uint16_t(CoveredPixels(width) * movie_->UnitFactor());
        style->Color.SetRGB(color);
        style->StartCapStyle = style->EndCapStyle = cap;
        style->JoinStyle = join;
        style->MiterLimitFactor = player_->State().MiterLimit;
        shape.AddLineStyle(std::move(style));
        shape.ExtendedTag = true;
    } else {
        shape.SetLineStyleRGB(uint16_t(CoveredPixels(width)), color);
    }
    // Players below version 8 draw every line with round ends and bends, and a miter is drawn as a bevel by some
    // of version 8: those strokes become filled pieces when their shape is complete.
    if (pen->Geometric && dashes.empty() && (cap != kRoundCap || join != kRoundJoin) &&
        (movie_->Version() < 8 || join == kMiterJoin))
        pending_outline_ = {
            &shape,
            {double(CoveredPixels(width) * movie_->UnitFactor()), cap, join, player_->State().MiterLimit},
            swf::SWFRGBToRGBA(255, color)};
    if (dashes.empty()) return;
    dash_start_ = {&shape, 0};
    if (cap == kNoCap && movie_->Version() < 8) ShortenForRoundEnds(dashes, CoveredPixels(width));
    TFlashLineStyle& pattern = shape.DashPattern();
    pattern.SetCount(uint8_t(dashes.size()));
    for (size_t i = 0; i < dashes.size(); ++i) pattern.SetItem(int(i), dashes[i]);
    if (!transparent_) shape.GapColor().SetRGB(swf::ColorToSWFRGB(bk_color_));
    // A drawing shows wherever the movie does: on its whole stage, and beyond it where a box of another shape shows
    // the stage scaled. Dashes are drawn as far as a stage's size beyond it and the drawing's frame, and a dash
    // reaching in by less than the width of its line; those further away are passed over.
    const int unit = movie_->UnitFactor();
    const TRect stage = movie_->FrameRect().United(
        {output_.Left * unit, output_.Top * unit, output_.Right * unit, output_.Bottom * unit});
    const int64_t margin = int64_t{CoveredPixels(width) + 2} * unit + std::max(stage.Width(), stage.Height());
    const auto widened = [&](int64_t side, int64_t by) {
        return int(std::clamp<int64_t>(side + by, INT32_MIN, INT32_MAX));
    };
    shape.SeenArea = TRect{widened(stage.Left, -margin), widened(stage.Top, -margin), widened(stage.Right, margin),
                           widened(stage.Bottom, margin)};
}

TFlashImage& TFlashCanvas::ImageFromBitmap(const TBMPReader& bitmap) {
    TFlashImage& image = movie_->AddImage({});
    image.LoadFromBitmap(bitmap);
    return image;
}

TFlashImage& TFlashCanvas::HatchImage(const TGDIHandleBrush& brush) {
    // The platform draws the hatch in white on black; the lit pixels take the brush's colour.
    TBitmap drawn(8, 8, pf24bit);
    drawn.Canvas().Brush.Color = clBlack;
    drawn.Canvas().FillRect({0, 0, 8, 8});
    drawn.Canvas().Brush.Color = clWhite;
    drawn.Canvas().Brush.Style = TBrushStyle(bsHorizontal + std::min<uint32_t>(brush.Hatch, HS_DIAGCROSS));
    drawn.Canvas().FillRect({0, 0, 9, 9});
    const TColor background = transparent_ ? SeeThroughColor(bk_color_, brush.Color) : bk_color_;
    TBMPReader bitmap;
    bitmap.SetSize(8, -8, 1);
    SetTwoColors(bitmap, background, brush.Color);
    for (int y = 0; y < 8; ++y) {
        const uint8_t* row = drawn.ScanLine(y);
        for (int x = 0; x < 8; ++x) bitmap.SetPixelIndex(bitmap.RowFromTop(y), x, row[x * 3] != 0 ? 1 : 0);
    }
    return PaletteImage(*movie_, bitmap, transparent_ ? std::optional(PaletteColor(background)) : std::nullopt);
}

TFlashImage& TFlashCanvas::BrushImage(const TGDIHandleBrush& brush) {
    TBMPReader bitmap;
    bitmap.SetSize(8, -8, 24);
    bitmap.FillColor(PaletteColor(brush.Color) & 0xFFFFFF);
    return ImageFromBitmap(bitmap);
}

TFlashImage& TFlashCanvas::MonoBrushImage(TGDIHandleMonoBrush& brush) {
    if (brush.Image == nullptr) {
        TBMPReader bitmap;
        brush.Stream.SetPosition(0);
        bitmap.LoadFromStream(brush.Stream);
        const MetafileState& state = player_->State();
        const bool see_through = state.BkMode == TRANSPARENT;
        const TColor background = see_through ? SeeThroughColor(state.BkColor, state.TextColor) : state.BkColor;
        SetTwoColors(bitmap, background, state.TextColor);
        brush.Image =
            &PaletteImage(*movie_, bitmap, see_through ? std::optional(PaletteColor(background)) : std::nullopt);
    }
    return *brush.Image;
}

TFlashImage& TFlashCanvas::DibBrushImage(TGDIHandleDibBrush& brush) {
    if (brush.Image == nullptr) {
        TBMPReader bitmap;
        brush.Stream.SetPosition(0);
        bitmap.LoadFromStream(brush.Stream);
        const int rop2 = player_->State().Rop2;
        std::optional<uint32_t> transparent;
        if (bitmap.BitCount() == 1) {
            for (int index = 0; index < 2; ++index)
                if ((bitmap.PaletteEntry(index) & 0xFFFFFF) == 0 && rop2 == kMaskPen)
                    bitmap.SetPaletteEntry(index, PaletteColor(PreviousBrushColor().value_or(clBlack)));
            if (rop2 == kMaskPen || rop2 == R2_COPYPEN) transparent = 0xFFFFFF;
        } else if (bitmap.BitCount() == 32) {
            bitmap.SetAlpha(255);
        }
        brush.Image = &PaletteImage(*movie_, bitmap, transparent);
    }
    return *brush.Image;
}

uint8_t TFlashCanvas::PatternAlpha(const TGDIHandleDibBrush& brush) const {
    TBMPReader pattern;
    TMemoryStream stream(Bytes(brush.Stream.Data().begin(), brush.Stream.Data().end()));
    try {
        pattern.LoadFromStream(stream);
    } catch (const Exception&) {
        return 255;
    }
    int set = 0;
    for (int row = 0; row < std::min(8, pattern.RowCount()); ++row)
        for (int column = 0; column < std::min(8, pattern.Width()); ++column)
            set += pattern.BitCount() <= 8 && pattern.GetPixelIndex(row, column) == 1;
    return uint8_t(255 - std::lround(set / 64.0 * 255));
}

TLogFont TFlashCanvas::ReferenceLogFont() const {
    const LogFont& font = player_->State().Font;
    TLogFont record;
    // A mapping that turns the y axis up leaves the font upright and of its size; one that turns the axes turns
    // the text, of the size along them. A size is the scaled length, not the distance between two rounded points.
    const int height = std::abs(SizeAlongAxis(int(std::min<int64_t>(std::abs(int64_t(font.Height)), INT32_MAX)), true));
    record.Height = -height;
    // The width is logical like the height; it is compared with widths measured on the device.
    record.Width = std::abs(SizeAlongAxis(int(std::min<int64_t>(std::abs(int64_t(font.Width)), INT32_MAX)), false));
    record.Escapement = font.Escapement;
    record.Orientation = font.Orientation;
    record.Weight = font.Weight;
    record.Italic = font.Italic ? 1 : 0;
    record.Underline = font.Underline ? 1 : 0;
    record.StrikeOut = font.StrikeOut ? 1 : 0;
    record.CharSet = font.CharSet;
    record.OutPrecision = font.OutPrecision;
    if ((record.OutPrecision & 0xF) == 1 || (record.OutPrecision & 0xF) == 6)
        record.OutPrecision = uint8_t((record.OutPrecision & 0xF0) | 4);
    record.ClipPrecision = font.ClipPrecision;
    record.Quality = font.Quality;
    record.PitchAndFamily = font.PitchAndFamily;
    record.FaceName = ToUtf8(font.FaceName);
    if (font.Height > 0 && height <= 4095) {
        // A positive height is that of the cell, ascent and descent together: the characters take what the face
        // leaves of it.
        TLogFont cell = record;
        cell.Height = height;
        cell.Width = 0;
        const TTextMetrics metrics = TInstalledFont(cell).GetTextMetrics();
        if (metrics.Height > 0) record.Height = -std::max(1, metrics.Height - metrics.InternalLeading);
    }
    return record;
}

void TFlashCanvas::LoadCurrentFont() {
    const TLogFont record = ReferenceLogFont();
    log_font_ = record;
    text_scale_ = 1;
    if (std::abs(record.Height) > 4095) return;
    TLogFont unstretched = record;
    unstretched.Width = 0;
    const TInstalledFont installed(unstretched);
    metrics_ = installed.GetTextMetrics();
    average_width_ = installed.Advance(u'x');
    if (metrics_.Height == 0) {
        // A face without outline metrics gets metrics of its size.
        metrics_.Height = std::abs(record.Height);
        metrics_.Ascent = std::abs(record.Height);
        metrics_.StrikeOutSize = metrics_.UnderlineSize = 1;
        metrics_.StrikeOutPosition = metrics_.Height / 2;
        metrics_.UnderlinePosition = metrics_.Height / 10;
    }
    if (record.Width != 0 && average_width_ > 0) text_scale_ = std::abs(record.Width) / double(average_width_);
}

}  // namespace reelpost::movie

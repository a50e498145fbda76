#include <cmath>
#include <cstring>
#include <string_view>

#include "movie/canvas/flash_canvas.h"
#include "movie/canvas/record_fields.h"
#include "movie/flash_image.h"
#include "movie/flash_movie.h"
#include "movie/shape.h"
#include "platform/base/zlib_stream.h"
#include "platform/graphics/raster_operation.h"

namespace reelpost::movie {

namespace {

enum RasterOperation : uint32_t {
    kBlackness = 0x00000042,
    kNotSourceCopy = 0x00330008,
    kDestinationInvert = 0x00550009,
    kPatternInvert = 0x005A0049,
    kSourceInvert = 0x00660046,
    kSourceAnd = 0x008800C6,
    kPatternAndDestination = 0x00A000C9,
    kSourceCopy = 0x00CC0020,
    kSourcePaint = 0x00EE0086,
    kPatternCopy = 0x00F00021,
    kPatternPaint = 0x00FB0A09,
    kWhiteness = 0x00FF0062,
};

/// The blend modes that stand for raster operations.
enum BlendMode : uint8_t { kNormal = 1, kLighten = 5, kDarken = 6, kDifference = 7, kInvert = 10 };

/// A picture larger than this on a side is not made.
constexpr int kMostSide = 8192;

BlendMode BlendFor(uint32_t rop) {
    switch (rop) {
        case kDestinationInvert: return kInvert;
        case kPatternInvert:
        case kSourceInvert: return kDifference;
        case kSourceAnd:
        case kPatternAndDestination: return kDarken;
        case kSourcePaint:
        case kPatternPaint: return kLighten;
        default: return kNormal;
    }
}

bool FillsFromBrush(uint32_t rop) {
    return rop == kPatternInvert || rop == kPatternAndDestination || rop == kPatternCopy || rop == kPatternPaint;
}

ByteSpan Part(ByteSpan record, uint64_t offset, uint64_t size) {
    if (offset > record.size() || size > record.size() - offset) throw EReadError("Bitmap outside its record");
    return record.subspan(offset, size);
}

/// A BMP file in memory: its header, then the bitmap header with its colours, then the pixels.
TMemoryStream BmpFile(ByteSpan info, ByteSpan bits) {
    TMemoryStream stream;
    stream.WriteValue<uint16_t>(0x4D42);
    stream.WriteValue<uint32_t>(uint32_t(14 + info.size() + bits.size()));
    stream.WriteValue<uint32_t>(0);
    stream.WriteValue<uint32_t>(uint32_t(14 + info.size()));
    stream.WriteBytes(info);
    stream.WriteBytes(bits);
    stream.SetPosition(0);
    return stream;
}

bool TooLarge(int width, int height) { return std::abs(width) > kMostSide || std::abs(height) > kMostSide; }

TColor ColorOf(TBGR pixel) { return RGB(pixel.Red, pixel.Green, pixel.Blue); }

}  // namespace

bool TFlashCanvas::ConvertPictureRecord(const TObjMFRecord& entry, ByteReader&) {
    switch (entry.Type) {
        case EMR_BITBLT: BitBlt(entry); return true;
        case EMR_STRETCHBLT:
        case EMR_STRETCHDIBITS:
        case EMR_ALPHABLEND: StretchBlt(entry); return true;
        case EMR_MASKBLT: MaskBlt(entry); return true;
        case EMR_FILLRGN: FillRgn(entry); return true;
        default: return false;
    }
}

bool TFlashCanvas::MarkedForRaster() const {
    return (Options & coRasterFallback) != 0 && records_[current_].RasterFallback && reference_.has_value();
}

std::unique_ptr<TBMPReader> TFlashCanvas::RecordBitmap(ByteSpan record, uint32_t off_bmi, uint32_t cb_bmi,
                                                       uint32_t off_bits, uint32_t cb_bits) const {
    if (cb_bits == 0) return nullptr;
    // The pixels are no more than the record holds; compressed ones are decoded as a BMP file's are.
    TMemoryStream file = BmpFile(Part(record, off_bmi, cb_bmi), Part(record, off_bits, cb_bits));
    auto bitmap = std::make_unique<TBMPReader>();
    bitmap->LoadFromStream(file);
    if (TooLarge(bitmap->Width(), bitmap->RowCount())) return nullptr;
    return bitmap;
}

std::unique_ptr<TBMPReader> TFlashCanvas::CopyFromReference(const TRect& device) const {
    const TRect r = Normalized(device);
    if (!reference_ || r.Width() <= 0 || r.Height() <= 0 || TooLarge(r.Width(), r.Height())) return nullptr;
    auto part = std::make_unique<TBMPReader>();
    part->SetSize(r.Width(), r.Height(), 24);
    // Only the pixels under the rectangle are read.
    const TRect inside = r.Intersected(reference_->Bounds());
    if (inside.IsEmpty()) return part;
    for (int y = inside.Top; y < inside.Bottom; ++y)
        std::memcpy(part->ScanLine(part->RowFromTop(y - r.Top)) + size_t(inside.Left - r.Left) * 3,
                    reference_->ScanLine(y) + size_t(inside.Left) * 3, size_t(inside.Width()) * 3);
    return part;
}

TFlashImage& TFlashCanvas::ImageFromReference(const TRect& device) {
    std::unique_ptr<TBMPReader> part = CopyFromReference(device);
    if (!part) {
        part = std::make_unique<TBMPReader>();
        part->SetSize(1, 1, 24);
        part->FillColor(0xFFFFFF);
    }
    return CutImage(*part);
}

namespace {

/// A digest of a 24-bit picture's size and pixels.
uint64_t PixelDigest(const TBMPReader& picture) {
    uint64_t digest = std::hash<uint64_t>{}(uint64_t(picture.Width()) << 32 | uint32_t(picture.Height()));
    for (int row = 0; row < picture.RowCount(); ++row) {
        const std::string_view pixels(reinterpret_cast<const char*>(picture.ScanLine(row)),
                                      size_t(picture.Width()) * 3);
        digest = (digest ^ std::hash<std::string_view>{}(pixels)) * 0x100000001B3ull;
    }
    return digest;
}

/// Whether the image's packed pixels are those of the 24-bit picture; they are unpacked a row at a time.
bool SamePixels(TFlashImage& image, const TBMPReader& picture) {
    if (image.Format() != TFlashImage::lf24Bit || image.Width() != picture.Width() ||
        image.Height() != picture.RowCount())
        return false;
    TStream& data = image.GetDataStream();
    data.SetPosition(0);
    InflateStream packed(data);
    std::vector<uint8_t> row(size_t(picture.Width()) * 4);
    for (int y = 0; y < picture.RowCount(); ++y) {
        if (packed.Read(row.data(), row.size()) != row.size()) return false;
        const uint8_t* pixel = picture.ScanLine(picture.RowFromTop(y));
        for (size_t x = 0; x < row.size(); x += 4, pixel += 3)
            if (row[x + 1] != pixel[2] || row[x + 2] != pixel[1] || row[x + 3] != pixel[0]) return false;
    }
    return true;
}

}  // namespace

TFlashImage& TFlashCanvas::CutImage(const TBMPReader& part) {
    const uint64_t digest = PixelDigest(part);
    for (auto [at, end] = cut_images_.equal_range(digest); at != end; ++at) {
        if (SamePixels(*at->second, part)) return *at->second;
    }
    TFlashImage& image = ImageFromBitmap(part);
    image.MakeLosslessData();
    cut_images_.emplace(digest, &image);
    return image;
}

void TFlashCanvas::BitBlt(const TObjMFRecord& entry) {
    const ByteSpan r = entry.Record;
    ByteReader in(r);
    in.Skip(24);
    const TPoint at = ReadPointL(in);
    const int32_t cx = in.Read<int32_t>(), cy = in.Read<int32_t>();
    const std::optional<TurnedPicture> turned = TurnedDestination(at.X, at.Y, cx, cy);
    TRect device = turned ? turned->Device : RectToDevice({at.X, at.Y, at.X + cx, at.Y + cy});
    if (device.Height() == 0) ++device.Bottom;
    if (entry.Mark == TObjMFRecord::rmRegionStart || entry.Mark == TObjMFRecord::rmRegionEnd) {
        in_marked_region_ = entry.Mark == TObjMFRecord::rmRegionStart;
        return;
    }
    if (entry.Mark == TObjMFRecord::rmMaskedFill) {
        TFlashShape& rect = movie_->AddRectangle(device);
        ApplyStyles(rect, false, true);
        PlaceIn(CurrentSprite(), rect).GetColorTransform().SetAddA(MaskAlpha());
        return;
    }
    const uint32_t rop = LoadLE<uint32_t>(r, 40);
    const TColor background = LoadLE<uint32_t>(r, 76) & 0xFFFFFF;
    std::unique_ptr<TBMPReader> source = MarkedForRaster()
                                             ? CopyFromReference(device)
                                             : RecordBitmap(r, LoadLE<uint32_t>(r, 84), LoadLE<uint32_t>(r, 88),
                                                            LoadLE<uint32_t>(r, 92), LoadLE<uint32_t>(r, 96));
    TFlashPlaceObject& placement = BltToShape(source.get(), device, background, rop);
    if (turned) TurnIntoPlace(placement, *turned);
}

void TFlashCanvas::StretchBlt(const TObjMFRecord& entry) {
    const ByteSpan r = entry.Record;
    const bool dib = entry.Type == EMR_STRETCHDIBITS;
    const int32_t x = LoadLE<int32_t>(r, 24), y = LoadLE<int32_t>(r, 28);
    const int32_t cx = LoadLE<int32_t>(r, dib ? 72 : 32), cy = LoadLE<int32_t>(r, dib ? 76 : 36);
    if (r.size() < (dib ? 80u : 108u)) return;
    const std::optional<TurnedPicture> turned = TurnedDestination(x, y, cx, cy);
    TRect device = turned ? turned->Device : RectToDevice({x, y, x + cx, y + cy});
    if (dib) device = Normalized(device);
    if (device.Height() == 0) ++device.Bottom;
    const uint32_t rop = LoadLE<uint32_t>(r, dib ? 68 : 40);
    const TColor color = dib ? clBlack : LoadLE<uint32_t>(r, 76) & 0xFFFFFF;
    const int32_t x_src = LoadLE<int32_t>(r, dib ? 32 : 44), y_src = LoadLE<int32_t>(r, dib ? 36 : 48);
    const int32_t cx_src = LoadLE<int32_t>(r, dib ? 40 : 100), cy_src = LoadLE<int32_t>(r, dib ? 44 : 104);
    std::unique_ptr<TBMPReader> source;
    if (MarkedForRaster()) {
        source = CopyFromReference(device);
    } else {
        const uint32_t base = dib ? 48 : 84;
        source = RecordBitmap(r, LoadLE<uint32_t>(r, base), LoadLE<uint32_t>(r, base + 4),
                              LoadLE<uint32_t>(r, base + 8), LoadLE<uint32_t>(r, base + 12));
        // Only the part of the bitmap that the record names is drawn.
        int64_t span_x = int64_t(cx_src) - x_src, span_y = int64_t(cy_src) - y_src;
        if (dib) span_x = std::abs(span_x), span_y = std::abs(span_y);
        if (source && entry.Type != EMR_ALPHABLEND && (span_x < source->Width() || span_y < source->RowCount()) &&
            cx_src > 0 && cy_src > 0 && !TooLarge(cx_src, cy_src)) {
            auto cropped = std::make_unique<TBMPReader>();
            cropped->SetSize(cx_src, cy_src, source->BitCount() == 0 ? 32 : source->BitCount());
            for (int i = 0; i < (source->BitCount() <= 8 ? 1 << source->BitCount() : 0); ++i)
                cropped->SetPaletteEntry(i, source->PaletteEntry(i));
            cropped->CopyRect(*source, 0, 0, x_src, y_src, cx_src, cy_src);
            source = std::move(cropped);
        }
    }
    TFlashPlaceObject& placement = BltToShape(source.get(), device, color, rop, entry.Type == EMR_ALPHABLEND);
    if (turned) {
        TurnIntoPlace(placement, *turned);
    } else if (dib && !MarkedForRaster()) {
        // A picture cut from what the platform drew is mirrored already.
        const int dx = LengthToDevice(cx, false), dy = LengthToDevice(cy, true);
        if (dx < 0 || dy < 0) {
            // A mirrored destination flips the picture within its rectangle, whose edges lie where it is drawn.
            placement.SetScale(dx < 0 ? -1.0f : 1.0f, dy < 0 ? -1.0f : 1.0f);
            if (dx < 0) placement.SetX(device.Left + device.Right);
            if (dy < 0) placement.SetY(device.Top + device.Bottom);
        }
    }
}

std::optional<TFlashCanvas::TurnedPicture> TFlashCanvas::TurnedDestination(int x, int y, int cx, int cy) const {
    if (!MappingTurns()) return std::nullopt;
    const DevicePoint corners[] = {player_->ToDevice(x, y), player_->ToDevice(double(x) + cx, y),
                                   player_->ToDevice(x, double(y) + cy),
                                   player_->ToDevice(double(x) + cx, double(y) + cy)};
    if (MarkedForRaster()) {
        // The platform drew the picture turned: all of the box around it is cut out.
        double left = corners[0].X, top = corners[0].Y, right = left, bottom = top;
        for (const DevicePoint& p : corners) {
            left = std::min(left, p.X), top = std::min(top, p.Y);
            right = std::max(right, p.X), bottom = std::max(bottom, p.Y);
        }
        const auto pixel = [](double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); };
        TurnedPicture cut;
        cut.Device = {pixel(left), pixel(top), pixel(right), pixel(bottom)};
        cut.Turns = false;
        return cut;
    }
    TurnedPicture turned;
    turned.Origin = corners[0];
    turned.Across = {corners[1].X - corners[0].X, corners[1].Y - corners[0].Y};
    turned.Down = {corners[2].X - corners[0].X, corners[2].Y - corners[0].Y};
    const auto length = [](DevicePoint v) {
        return int(std::clamp(std::lround(std::hypot(v.X, v.Y)), 1L, long(INT32_MAX / 64)));
    };
    turned.Device = {0, 0, length(turned.Across), length(turned.Down)};
    return turned;
}

void TFlashCanvas::TurnIntoPlace(TFlashPlaceObject& placement, const TurnedPicture& turned) const {
    if (!turned.Turns) return;
    const double width = turned.Device.Width(), height = turned.Device.Height();
    swf::TSWFMatrix& matrix = placement.Tag().GetMatrix();
    matrix.SetScale(float(turned.Across.X / width), float(turned.Down.Y / height));
    matrix.SetSkew(float(turned.Down.X / height), float(turned.Across.Y / width));
    const int factor = movie_->UnitFactor();
    const auto twips = [&](double v) { return int(std::lround(std::clamp(v * factor, -1e9, 1e9))); };
    matrix.SetTranslate(twips(turned.Origin.X), twips(turned.Origin.Y));
}

TFlashPlaceObject& TFlashCanvas::BltToShape(TBMPReader* source, const TRect& device, TColor color, uint32_t rop,
                                            bool blends) {
    // Pixels taken from the reference device are what the operation left there: they are copied as they are.
    if (source != nullptr && MarkedForRaster()) rop = kSourceCopy;
    if (rop == kBlackness) color = clBlack;
    if (rop == kWhiteness) color = clWhite;
    bool picture = false;
    bool own_alpha = false;
    if (source != nullptr) {
        if (source->Width() == 1 && source->RowCount() == 1) {
            color = ColorOf(source->GetPixelColor(0, 0));
        } else {
            picture = true;
            if (rop == kNotSourceCopy) {
                TBMPReader inverted;
                inverted.SetSize(source->Width(), source->Height(), 24);
                for (int row = 0; row < source->RowCount(); ++row)
                    for (int column = 0; column < source->Width(); ++column) {
                        const TBGR pixel = source->GetPixelColor(row, column);
                        inverted.SetPixelColor(
                            row, column, PackBGR({uint8_t(~pixel.Blue), uint8_t(~pixel.Green), uint8_t(~pixel.Red)}));
                    }
                *source = inverted;
                rop = kSourceCopy;
            } else if (rop == kSourcePaint && source->BitCount() == 32) {
                source->SetAlphaNonBlack(255);
                own_alpha = true;
            } else if (source->BitCount() == 32 && (!blends || !source->HasAlpha())) {
                source->SetAlpha(255);
            } else if (source->BitCount() == 32) {
                own_alpha = true;
            }
        }
    }
    TFlashShape& rect = movie_->AddRectangle(device);
    current_shape_ = &rect;
    if (MarkedForRaster() && picture && source->BitCount() == 24) {
        FillWithPicture(rect, CutImage(*source));
        return PlaceIn(CurrentSprite(), rect);
    }
    if (MarkedForRaster() && picture) {
        FillWithPicture(rect, ImageFromBitmap(*source));
        return PlaceIn(CurrentSprite(), rect);
    }
    if (FillsFromBrush(rop)) {
        // Hatched brushes fill with their background here, as the transfer paints every pixel.
        const bool kept = transparent_;
        transparent_ = false;
        ApplyStyles(rect, false, true);
        transparent_ = kept;
    } else if (picture) {
        TFlashImage& image = ImageFromBitmap(*source);
        if (own_alpha) image.SetAlphaFromBitmap(image.GetBitmap());
        FillWithPicture(rect, image);
    } else {
        rect.AddSolidFillRGB(swf::ColorToSWFRGB(color));
    }
    TFlashPlaceObject& placement = PlaceIn(CurrentSprite(), rect);
    if (const BlendMode blend = BlendFor(rop); blend > kNormal) placement.SetBlendMode(blend);
    return placement;
}

void TFlashCanvas::MaskBlt(const TObjMFRecord& entry) {
    const ByteSpan r = entry.Record;
    if (r.size() < 128) return;
    const int32_t x = LoadLE<int32_t>(r, 24), y = LoadLE<int32_t>(r, 28);
    const int32_t cx = LoadLE<int32_t>(r, 32), cy = LoadLE<int32_t>(r, 36);
    const uint32_t cb_bits = LoadLE<uint32_t>(r, 96);
    if (cx <= 0 || cy <= 0 || TooLarge(cx, cy) || cb_bits == 0) return;
    const ByteSpan info = Part(r, LoadLE<uint32_t>(r, 84), LoadLE<uint32_t>(r, 88));
    TMemoryStream file = BmpFile(info, Part(r, LoadLE<uint32_t>(r, 92), cb_bits));
    TBMPReader loaded;
    loaded.LoadFromStream(file);
    // The picture becomes 32 bits, transparent but where the mask lets it through.
    TBMPReader picture;
    picture.SetSize(cx, -cy, 32);
    for (int i = 0; i < cy; ++i)
        for (int j = 0; j < cx; ++j) {
            const bool inside = j < loaded.Width() && i < loaded.RowCount();
            const TBGR pixel = inside ? loaded.GetPixelColor(loaded.RowFromTop(i), j) : TBGR{};
            picture.SetPixelColor(i, j, PackBGR(pixel));
            picture.ScanLine(i)[j * 4 + 3] = 0;
        }
    const uint32_t cb_mask = LoadLE<uint32_t>(r, 124);
    const ByteSpan mask_info = Part(r, LoadLE<uint32_t>(r, 112), std::min<uint32_t>(LoadLE<uint32_t>(r, 116), 40));
    const int32_t mask_height = mask_info.size() >= 12 ? std::abs(LoadLE<int32_t>(mask_info, 8)) : 0;
    const ByteSpan mask = Part(r, LoadLE<uint32_t>(r, 120), cb_mask);
    const bool bottom_up = mask_info.size() >= 12 && LoadLE<int32_t>(mask_info, 8) > 0;
    const size_t row_length = mask_height > 0 ? cb_mask / size_t(mask_height) : 0;
    for (int i = 0; i < cy; ++i)
        for (int j = 0; j < cx; ++j) {
            if (i >= mask_height) continue;
            const size_t mask_row = size_t(bottom_up ? mask_height - 1 - i : i);
            const size_t at = mask_row * row_length + size_t(j) / 8;
            const bool clear = at < mask.size() && size_t(j) / 8 < row_length && ((mask[at] >> (7 - j % 8)) & 1) == 0;
            if (clear) picture.ScanLine(i)[j * 4 + 3] = 255;
        }
    TFlashImage& image = ImageFromBitmap(picture);
    image.SetAlphaFromBitmap(picture);
    std::optional<TurnedPicture> turned = TurnedDestination(x, y, cx, cy);
    // The masked picture is drawn from the record alone, never cut from what the platform drew.
    if (turned && !turned->Turns) turned.reset();
    TFlashShape& rect = movie_->AddRectangle(turned ? turned->Device : RectToDevice({x, y, x + cx, y + cy}));
    FillWithPicture(rect, image);
    TFlashPlaceObject& placement = PlaceIn(CurrentSprite(), rect);
    if (turned) TurnIntoPlace(placement, *turned);
}

void TFlashCanvas::FillRgn(const TObjMFRecord& entry) {
    const ByteSpan r = entry.Record;
    const uint32_t size = LoadLE<uint32_t>(r, 24);
    const uint32_t brush = LoadLE<uint32_t>(r, 28);
    ByteReader region(Part(r, 32, size));
    region.Skip(8);
    const uint32_t count = region.Read<uint32_t>();
    region.Skip(20);
    region.Require(count, 16);
    // The region's rectangles are logical, as a figure's points are.
    std::vector<TRect> rects(count);
    for (TRect& rect : rects) rect = WithinReach(Normalized(ReadRectL(region)));
    // The region shows in the record's brush; a hollow brush paints nothing.
    TColor color = bk_color_;
    bool patterned = false;
    if ((brush & 0x80000000u) != 0) {
        constexpr std::array<TColor, 5> kStock{0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        if (brush == NULL_BRUSH) return;
        if ((brush & 0xFF) < kStock.size()) color = kStock[brush & 0xFF];
    } else if (const TGDIHandleInfo* object = TableObject(brush)) {
        const auto* plain = dynamic_cast<const TGDIHandleBrush*>(object);
        if (plain != nullptr && plain->Style == BS_NULL) return;
        if (plain != nullptr && plain->Style == BS_SOLID)
            color = plain->Color;
        else
            patterned = plain != nullptr || object->HandleKind == TGDIHandleInfo::hkMonoBrush ||
                        object->HandleKind == TGDIHandleInfo::hkDibBrush;
    }
    if (MappingTurns() || patterned) {
        FillRectsAsShape(rects, color, patterned ? std::optional(int32_t(brush)) : std::nullopt);
        return;
    }
    TRect bounds;
    for (TRect& rect : rects) bounds = bounds.United(rect = Normalized(RectToDevice(rect)));
    if (bounds.Width() <= 0 || bounds.Height() <= 0 || TooLarge(bounds.Width(), bounds.Height())) return;
    TBMPReader picture;
    picture.SetSize(bounds.Width(), -bounds.Height(), 8);
    picture.SetPaletteEntry(0, 0);
    // Rectangles that overlap are set once, so that the picture costs its pixels however many rectangles cover them.
    const TRegion covered = RegionOfRects(rects);
    for (const TRect& rect : covered.Rects()) {
        for (int yy = std::max(rect.Top, bounds.Top); yy < std::min(rect.Bottom, bounds.Bottom); ++yy)
            for (int xx = std::max(rect.Left, bounds.Left); xx < std::min(rect.Right, bounds.Right); ++xx)
                picture.SetPixelIndex(yy - bounds.Top, xx - bounds.Left, 1);
    }
    const TColor rgb = ColorToRGB(color);
    picture.SetPaletteEntry(1, 0xFF000000u | GetBValue(rgb) | GetGValue(rgb) << 8 | GetRValue(rgb) << 16);
    TFlashImage& image = movie_->AddImage({});
    image.LoadFromBitmap(picture);
    // The palette shrinks to the entries in use; the one without alpha is the outside.
    for (int index = 0; index < image.ColorCount(); ++index)
        if (image.GetBitmap().PaletteEntry(index) >> 24 == 0) image.SetAlphaIndex(index, 0);
    TFlashShape& rect = movie_->AddRectangle(bounds);
    FillWithPicture(rect, image);
    Place(rect);
}

void TFlashCanvas::FillRectsAsShape(const std::vector<TRect>& rects, TColor color, std::optional<int32_t> brush) {
    // A mapping that turns the axes turns each rectangle into a parallelogram, which is drawn as an outline.
    std::vector<PathPoint> corners;
    corners.reserve(4 * rects.size());
    for (const TRect& r : rects) {
        const auto corner = [](int x, int y, uint8_t type) { return PathPoint{double(x), double(y), type}; };
        corners.push_back(corner(r.Left, r.Top, PT_MOVETO));
        corners.push_back(corner(r.Right, r.Top, PT_LINETO));
        corners.push_back(corner(r.Right, r.Bottom, PT_LINETO));
        corners.push_back(corner(r.Left, r.Bottom, PT_LINETO | PT_CLOSEFIGURE));
    }
    if (corners.empty()) return;
    TFlashShape& shape = movie_->AddShape();
    TracePath(shape.Edges(), corners, nullptr);
    shape.CalcBounds();
    if (brush) {
        // A patterned brush is laid as a figure's fill is, from the brush origin.
        const int32_t selected = std::exchange(selected_brush_, *brush);
        ApplyFill(shape);
        selected_brush_ = selected;
    } else {
        shape.AddSolidFillRGB(swf::ColorToSWFRGB(color));
    }
    Place(shape);
}

void TFlashCanvas::FillWithPicture(TFlashShape& shape, TFlashImage& image) const {
    swf::TSWFImageFill& fill = shape.AddImageFill(image, 1, 1, 1);
    // Nothing changes the picture any more: until the movie is written, its packed pixels stand for it.
    image.FreeBitmap();
    // Players before version 8 know no fill that keeps the pixels hard.
    if (movie_->Version() >= 8) fill.FillType = swf::kHardClipBitmapFill;
}

int TFlashCanvas::MaskAlpha() const {
    for (size_t i = current_; i-- > 0;) {
        const TObjMFRecord& entry = records_[i];
        if (entry.Type != EMR_CREATEDIBPATTERNBRUSHPT) continue;
        const auto* brush = dynamic_cast<const TGDIHandleDibBrush*>(TableObject(LoadLE<uint32_t>(entry.Record, 8)));
        if (brush == nullptr) return 0;
        return -int(255 - PatternAlpha(*brush));
    }
    return 0;
}

}  // namespace reelpost::movie

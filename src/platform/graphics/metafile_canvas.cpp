#include "platform/graphics/metafile_canvas.h"

#include <QImage>
#include <cmath>

#include "platform/base/rounding.h"
#include "platform/graphics/metafile_player.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {
namespace {

constexpr uint32_t kPenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
constexpr int kPenModes[] = {R2_COPYPEN, 4, 6, 7, 10, 9, 15};

/// The hatch of each hatched brush style, from `bsHorizontal` on.
constexpr uint32_t kHatchOf[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};

TRect FrameOf(TSize size) {
    return {0, 0, MulDiv(size.Width, 2540, kPixelsPerInch) - 1, MulDiv(size.Height, 2540, kPixelsPerInch) - 1};
}

/// A bitmap's header and pixels as a record carries them: 24-bit rows, bottom up.
void WriteDib(ByteWriter& out, const TBitmap& bitmap) {
    const int width = bitmap.Width(), height = bitmap.Height();
    const uint32_t stride = uint32_t((width * 3 + 3) / 4 * 4);
    out.Write<uint32_t>(40);
    out.Write<int32_t>(width);
    out.Write<int32_t>(height);
    out.Write<uint16_t>(1);
    out.Write<uint16_t>(24);
    out.Write<uint32_t>(0);
    out.Write<uint32_t>(stride * uint32_t(height));
    out.Write<int32_t>(3780);
    out.Write<int32_t>(3780);
    out.Write<uint32_t>(0);
    out.Write<uint32_t>(0);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = height - 1; y >= 0; --y) {
        bitmap.ReadArgb(0, y, row);
        for (const uint32_t argb : row) {
            out.Write<uint8_t>(uint8_t(argb));
            out.Write<uint8_t>(uint8_t(argb >> 8));
            out.Write<uint8_t>(uint8_t(argb >> 16));
        }
        out.WriteZeros(stride - uint32_t(width) * 3);
    }
}

}  // namespace

LogFont ToLogFont(const TFont& font) {
    LogFont logical;
    logical.Height = font.Height == 0 ? -MulDiv(9, kPixelsPerInch, 72) : font.Height;
    logical.Weight = font.Style.Has(fsBold) ? 700 : 400;
    logical.Italic = font.Style.Has(fsItalic);
    logical.Underline = font.Style.Has(fsUnderline);
    logical.StrikeOut = font.Style.Has(fsStrikeOut);
    logical.CharSet = 1;  // the default character set
    logical.FaceName = font.Name.empty() ? u"DejaVu Sans" : font.Name.substr(0, 31);
    return logical;
}

TMetafileCanvas::TMetafileCanvas(TSize size) : size_{std::max(size.Width, 1), std::max(size.Height, 1)} { Reset(); }

TMetafileCanvas::~TMetafileCanvas() = default;

void TMetafileCanvas::Reset() {
    CanvasState::operator=(CanvasState{});
    Font.Color = clBlack;
    // The follower plays the records on a header of the same frame, at one pixel a pixel.
    EmfWriter header;
    follower_metafile_ = std::make_unique<TMetafile>(header.Finish(FrameOf(size_), 1));
    follower_ = std::make_unique<TMetafilePlayer>(*follower_metafile_, nullptr, TRect{0, 0, size_.Width, size_.Height});
    used_objects_.assign(1, true);
    pen_object_ = brush_object_ = font_object_ = 0;
    ForgetRecordedState();
}

void TMetafileCanvas::ForgetRecordedState() {
    recorded_pen_.reset();
    recorded_brush_.reset();
    recorded_pattern_text_.reset();
    recorded_font_.reset();
    recorded_rop2_.reset();
    recorded_text_color_.reset();
    recorded_bk_color_.reset();
    recorded_bk_mode_.reset();
}

TMetafile TMetafileCanvas::Finish() {
    TMetafile metafile(writer_.Finish(FrameOf(size_), uint16_t(std::min<size_t>(used_objects_.size(), 0xFFFF))));
    Reset();
    return metafile;
}

void TMetafileCanvas::Emit(uint32_t type, std::initializer_list<int32_t> fields) {
    writer_.Add(type, fields);
    follower_->PlayRecord(writer_.LastRecord());
}

ByteWriter& TMetafileCanvas::Begin(uint32_t type, const TRect& bounds) {
    ByteWriter& out = writer_.Begin(type);
    if (type != EMR_EXTCREATEFONTINDIRECTW && type != EMR_CREATEDIBPATTERNBRUSHPT && type != EMR_GDICOMMENT &&
        type != EMR_EXTSELECTCLIPRGN)
        writer_.WriteRect(bounds);
    return out;
}

void TMetafileCanvas::End() {
    writer_.End();
    follower_->PlayRecord(writer_.LastRecord());
}

void TMetafileCanvas::IncludeLogical(std::span<const TPoint> points, int margin) {
    for (const TPoint p : points) {
        const TPoint d = follower_->ToDevicePixel(p);
        writer_.IncludeBounds({d.X - margin, d.Y - margin, d.X + margin, d.Y + margin});
    }
}

// Mapping and state.

void TMetafileCanvas::SetMapMode(int mode) { Emit(EMR_SETMAPMODE, {mode}); }
void TMetafileCanvas::SetWindowOrg(TPoint o) { Emit(EMR_SETWINDOWORGEX, {o.X, o.Y}); }
void TMetafileCanvas::SetWindowExt(TSize e) { Emit(EMR_SETWINDOWEXTEX, {e.Width, e.Height}); }
void TMetafileCanvas::SetViewportOrg(TPoint o) { Emit(EMR_SETVIEWPORTORGEX, {o.X, o.Y}); }
void TMetafileCanvas::SetViewportExt(TSize e) { Emit(EMR_SETVIEWPORTEXTEX, {e.Width, e.Height}); }

void TMetafileCanvas::SetWorldTransform(const XForm& x) {
    ByteWriter& out = writer_.Begin(EMR_SETWORLDTRANSFORM);
    for (const float v : {x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy}) out.Write<float>(v);
    End();
}

void TMetafileCanvas::ModifyWorldTransform(const XForm& x, EmfTransformMode mode) {
    ByteWriter& out = writer_.Begin(EMR_MODIFYWORLDTRANSFORM);
    for (const float v : {x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy}) out.Write<float>(v);
    out.Write<uint32_t>(mode);
    End();
}

void TMetafileCanvas::SaveDC() { Emit(EMR_SAVEDC, {}); }

void TMetafileCanvas::RestoreDC(int which) {
    Emit(EMR_RESTOREDC, {which});
    // The restored state selects what it selected then; the next drawing records its tools again.
    ForgetRecordedState();
}

void TMetafileCanvas::SetBkMode(EmfBackgroundMode mode) {
    Emit(EMR_SETBKMODE, {mode});
    recorded_bk_mode_ = mode;
}

void TMetafileCanvas::SetBkColor(TColor color) {
    Emit(EMR_SETBKCOLOR, {int32_t(color & 0xFFFFFF)});
    recorded_bk_color_ = color;
}

void TMetafileCanvas::SetTextColor(TColor color) {
    Emit(EMR_SETTEXTCOLOR, {int32_t(color & 0xFFFFFF)});
    recorded_text_color_ = color;
}

void TMetafileCanvas::SetTextAlign(uint32_t align) { Emit(EMR_SETTEXTALIGN, {int32_t(align)}); }
void TMetafileCanvas::SetPolyFillMode(EmfPolyFillMode mode) { Emit(EMR_SETPOLYFILLMODE, {mode}); }
void TMetafileCanvas::SetArcDirection(EmfArcDirection direction) { Emit(EMR_SETARCDIRECTION, {direction}); }

// Objects.

uint32_t TMetafileCanvas::NewObject() {
    for (size_t i = 1; i < used_objects_.size(); ++i) {
        if (!used_objects_[i]) {
            used_objects_[i] = true;
            return uint32_t(i);
        }
    }
    used_objects_.push_back(true);
    return uint32_t(used_objects_.size() - 1);
}

void TMetafileCanvas::SelectPen() {
    if (recorded_pen_ == Pen) return;
    const uint32_t index = NewObject();
    const uint32_t style = kPenStyles[Pen.Style];
    Emit(EMR_CREATEPEN, {int32_t(index), int32_t(style), Pen.Width, 0, int32_t(ColorToRGB(Pen.Color))});
    Emit(EMR_SELECTOBJECT, {int32_t(index)});
    if (pen_object_) {
        Emit(EMR_DELETEOBJECT, {int32_t(pen_object_)});
        used_objects_[pen_object_] = false;
    }
    pen_object_ = index;
    recorded_pen_ = Pen;
}

void TMetafileCanvas::SelectBrush() {
    const bool pattern = Brush.Style == bsPattern;
    if (recorded_brush_ == Brush && (!pattern || recorded_pattern_text_ == Font.Color)) return;
    const uint32_t index = NewObject();
    if (pattern) {
        // Eight rows of one bit, bottom up; bit 0 takes the font's colour and bit 1 the brush's.
        ByteWriter& out = writer_.Begin(EMR_CREATEDIBPATTERNBRUSHPT);
        constexpr uint32_t kInfo = 40 + 8, kFixed = 32;
        out.Write<uint32_t>(index);
        out.Write<uint32_t>(0);  // RGB colours
        out.Write<uint32_t>(kFixed);
        out.Write<uint32_t>(kInfo);
        out.Write<uint32_t>(kFixed + kInfo);
        out.Write<uint32_t>(32);
        out.Write<uint32_t>(40);
        out.Write<int32_t>(8);
        out.Write<int32_t>(8);
        out.Write<uint16_t>(1);
        out.Write<uint16_t>(1);
        out.WriteZeros(24);
        for (const TColor color : {ColorToRGB(Font.Color), ColorToRGB(Brush.Color)}) {
            out.Write<uint8_t>(GetBValue(color));
            out.Write<uint8_t>(GetGValue(color));
            out.Write<uint8_t>(GetRValue(color));
            out.Write<uint8_t>(0);
        }
        for (int y = 7; y >= 0; --y) {
            out.Write<uint8_t>(Brush.Pattern[size_t(y)]);
            out.WriteZeros(3);
        }
        End();
        recorded_pattern_text_ = Font.Color;
    } else {
        const bool hatched = Brush.Style >= bsHorizontal && Brush.Style <= bsDiagCross;
        const uint32_t style = Brush.Style == bsClear ? BS_NULL : hatched ? BS_HATCHED : BS_SOLID;
        const uint32_t hatch = hatched ? kHatchOf[Brush.Style - bsHorizontal] : 0;
        Emit(EMR_CREATEBRUSHINDIRECT,
             {int32_t(index), int32_t(style), int32_t(ColorToRGB(Brush.Color)), int32_t(hatch)});
    }
    Emit(EMR_SELECTOBJECT, {int32_t(index)});
    if (brush_object_) {
        Emit(EMR_DELETEOBJECT, {int32_t(brush_object_)});
        used_objects_[brush_object_] = false;
    }
    brush_object_ = index;
    recorded_brush_ = Brush;
}

void TMetafileCanvas::SelectFont() {
    const LogFont font = LogicalFont.value_or(ToLogFont(Font));
    if (recorded_font_ == font) return;
    const uint32_t index = NewObject();
    ByteWriter& out = writer_.Begin(EMR_EXTCREATEFONTINDIRECTW);
    out.Write<uint32_t>(index);
    for (const int v : {font.Height, font.Width, font.Escapement, font.Orientation, font.Weight}) out.Write<int32_t>(v);
    for (const uint8_t v : {uint8_t(font.Italic), uint8_t(font.Underline), uint8_t(font.StrikeOut), font.CharSet,
                            font.OutPrecision, font.ClipPrecision, font.Quality, font.PitchAndFamily})
        out.Write<uint8_t>(v);
    for (size_t i = 0; i < 32; ++i) out.Write<uint16_t>(i < font.FaceName.size() ? font.FaceName[i] : 0);
    End();
    Emit(EMR_SELECTOBJECT, {int32_t(index)});
    if (font_object_) {
        Emit(EMR_DELETEOBJECT, {int32_t(font_object_)});
        used_objects_[font_object_] = false;
    }
    font_object_ = index;
    recorded_font_ = font;
}

void TMetafileCanvas::PrepareDrawing(bool pen, bool brush) {
    if (pen) {
        SelectPen();
        const int rop = kPenModes[Pen.Mode];
        if (recorded_rop2_ != rop) {
            Emit(EMR_SETROP2, {rop});
            recorded_rop2_ = rop;
        }
    }
    if (brush) {
        SelectBrush();
        // Hatches show the background colour between their lines only in the opaque mode; the canvas leaves
        // them alone.
        if (Brush.Style >= bsHorizontal && Brush.Style <= bsDiagCross && recorded_bk_mode_ != TRANSPARENT)
            SetBkMode(TRANSPARENT);
        if (Brush.Style == bsPattern && recorded_text_color_ != Font.Color) SetTextColor(Font.Color);
    }
}

// Drawing.

void TMetafileCanvas::Poly(uint32_t type, std::span<const TPoint> points) {
    const bool fills = type == EMR_POLYGON;
    PrepareDrawing(true, fills);
    IncludeLogical(points, Pen.Width);
    ByteWriter& out = Begin(type);
    out.Write<uint32_t>(uint32_t(points.size()));
    for (const TPoint p : points) {
        out.Write<int32_t>(p.X);
        out.Write<int32_t>(p.Y);
    }
    End();
}

void TMetafileCanvas::MoveTo(int x, int y) {
    Emit(EMR_MOVETOEX, {x, y});
    PenPos = {x, y};
}

void TMetafileCanvas::LineTo(int x, int y) {
    PrepareDrawing(true, false);
    const TPoint ends[] = {PenPos, {x, y}};
    IncludeLogical(ends, Pen.Width);
    Emit(EMR_LINETO, {x, y});
    PenPos = {x, y};
}

void TMetafileCanvas::Polyline(std::span<const TPoint> points) { Poly(EMR_POLYLINE, points); }
void TMetafileCanvas::PolyBezier(std::span<const TPoint> points) { Poly(EMR_POLYBEZIER, points); }
void TMetafileCanvas::Polygon(std::span<const TPoint> points) { Poly(EMR_POLYGON, points); }

void TMetafileCanvas::PolylineTo(std::span<const TPoint> points) {
    const TPoint from[] = {PenPos};
    IncludeLogical(from, Pen.Width);
    Poly(EMR_POLYLINETO, points);
    if (!points.empty()) PenPos = points.back();
}

void TMetafileCanvas::PolyBezierTo(std::span<const TPoint> points) {
    const TPoint from[] = {PenPos};
    IncludeLogical(from, Pen.Width);
    Poly(EMR_POLYBEZIERTO, points);
    if (points.size() >= 3) PenPos = points[points.size() / 3 * 3 - 1];
}

void TMetafileCanvas::PolyPolygon(std::span<const std::vector<TPoint>> polygons) {
    PrepareDrawing(true, true);
    uint32_t total = 0;
    for (const auto& polygon : polygons) {
        total += uint32_t(polygon.size());
        IncludeLogical(polygon, Pen.Width);
    }
    ByteWriter& out = Begin(EMR_POLYPOLYGON);
    out.Write<uint32_t>(uint32_t(polygons.size()));
    out.Write<uint32_t>(total);
    for (const auto& polygon : polygons) out.Write<uint32_t>(uint32_t(polygon.size()));
    for (const auto& polygon : polygons) {
        for (const TPoint p : polygon) {
            out.Write<int32_t>(p.X);
            out.Write<int32_t>(p.Y);
        }
    }
    End();
}

void TMetafileCanvas::Rectangle(const TRect& r) {
    PrepareDrawing(true, true);
    const TPoint corners[] = {r.TopLeft(), r.BottomRight(), {r.Left, r.Bottom}, {r.Right, r.Top}};
    IncludeLogical(corners, Pen.Width);
    Emit(EMR_RECTANGLE, {r.Left, r.Top, r.Right, r.Bottom});
}

void TMetafileCanvas::RoundRect(const TRect& r, int corner_width, int corner_height) {
    PrepareDrawing(true, true);
    const TPoint corners[] = {r.TopLeft(), r.BottomRight(), {r.Left, r.Bottom}, {r.Right, r.Top}};
    IncludeLogical(corners, Pen.Width);
    Emit(EMR_ROUNDRECT, {r.Left, r.Top, r.Right, r.Bottom, corner_width, corner_height});
}

void TMetafileCanvas::Ellipse(const TRect& r) {
    PrepareDrawing(true, true);
    const TPoint corners[] = {r.TopLeft(), r.BottomRight(), {r.Left, r.Bottom}, {r.Right, r.Top}};
    IncludeLogical(corners, Pen.Width);
    Emit(EMR_ELLIPSE, {r.Left, r.Top, r.Right, r.Bottom});
}

void TMetafileCanvas::ArcRecord(uint32_t type, const TRect& r, TPoint start, TPoint end, bool fills) {
    PrepareDrawing(true, fills);
    const TPoint corners[] = {r.TopLeft(), r.BottomRight(), {r.Left, r.Bottom}, {r.Right, r.Top}};
    IncludeLogical(corners, Pen.Width);
    Emit(type, {r.Left, r.Top, r.Right, r.Bottom, start.X, start.Y, end.X, end.Y});
}

void TMetafileCanvas::Arc(const TRect& r, TPoint start, TPoint end) { ArcRecord(EMR_ARC, r, start, end, false); }
void TMetafileCanvas::Chord(const TRect& r, TPoint start, TPoint end) { ArcRecord(EMR_CHORD, r, start, end, true); }
void TMetafileCanvas::Pie(const TRect& r, TPoint start, TPoint end) { ArcRecord(EMR_PIE, r, start, end, true); }

void TMetafileCanvas::ArcTo(const TRect& r, TPoint start, TPoint end) {
    const TPoint from[] = {PenPos};
    IncludeLogical(from, Pen.Width);
    ArcRecord(EMR_ARCTO, r, start, end, false);
    PenPos = follower_->State().CurrentPosition;
}

void TMetafileCanvas::AngleArc(TPoint center, int radius, float start_degrees, float sweep_degrees) {
    PrepareDrawing(true, false);
    const TPoint box[] = {PenPos, center - TPoint{radius, radius}, center + TPoint{radius, radius}};
    IncludeLogical(box, Pen.Width);
    ByteWriter& out = writer_.Begin(EMR_ANGLEARC);
    out.Write<int32_t>(center.X);
    out.Write<int32_t>(center.Y);
    out.Write<uint32_t>(uint32_t(std::max(radius, 0)));
    out.Write<float>(start_degrees);
    out.Write<float>(sweep_degrees);
    End();
    PenPos = follower_->State().CurrentPosition;
}

void TMetafileCanvas::SetPixel(int x, int y, TColor color) {
    const TPoint at[] = {{x, y}};
    IncludeLogical(at);
    Emit(EMR_SETPIXELV, {x, y, int32_t(ColorToRGB(color))});
}

void TMetafileCanvas::FillRect(const TRect& rect) {
    // A rectangle without an outline.
    const TPen pen = Pen;
    Pen.Style = psClear;
    Rectangle(rect);
    Pen = pen;
}

void TMetafileCanvas::TextOut(int x, int y, std::u16string_view text) {
    // As on a screen canvas: over the brush's colour when it is solid.
    if (Brush.Style == bsSolid) {
        if (recorded_bk_mode_ != OPAQUE) SetBkMode(OPAQUE);
        if (recorded_bk_color_ != Brush.Color) SetBkColor(ColorToRGB(Brush.Color));
    } else if (recorded_bk_mode_ != TRANSPARENT) {
        SetBkMode(TRANSPARENT);
    }
    ExtTextOut(x, y, 0, {}, text);
}

void TMetafileCanvas::ExtTextOut(int x, int y, uint32_t options, const TRect& rect, std::u16string_view text,
                                 std::span<const int> advances) {
    SelectFont();
    if (recorded_text_color_ != ColorToRGB(Font.Color)) SetTextColor(ColorToRGB(Font.Color));
    const LogFont& font = *recorded_font_;
    const int height = std::abs(font.Height) + 2;
    const int width = int(std::min<size_t>(text.size(), 1 << 16)) * height;
    const TPoint extent[] = {{x - width, y - height}, {x + width, y + height}};
    IncludeLogical(extent);
    const uint32_t count = uint32_t(text.size());
    constexpr uint32_t kFixed = 76;
    const uint32_t string_bytes = (count * 2 + 3) / 4 * 4;
    const bool has_dx = !advances.empty();
    ByteWriter& out = Begin(EMR_EXTTEXTOUTW);
    out.Write<uint32_t>(1);  // compatible graphics mode
    out.Write<float>(1);
    out.Write<float>(1);
    out.Write<int32_t>(x);
    out.Write<int32_t>(y);
    out.Write<uint32_t>(count);
    out.Write<uint32_t>(kFixed);
    out.Write<uint32_t>(options);
    writer_.WriteRect(rect);
    out.Write<uint32_t>(has_dx ? kFixed + string_bytes : 0);
    for (const char16_t c : text) out.Write<uint16_t>(c);
    out.WriteZeros(string_bytes - count * 2);
    if (has_dx)
        for (uint32_t i = 0; i < count; ++i) out.Write<int32_t>(i < advances.size() ? advances[i] : 0);
    End();
}

void TMetafileCanvas::StretchDraw(const TRect& rect, const TBitmap& bitmap, uint32_t rop) {
    if (bitmap.Empty()) return;
    const TPoint corners[] = {rect.TopLeft(), rect.BottomRight(), {rect.Left, rect.Bottom}, {rect.Right, rect.Top}};
    IncludeLogical(corners);
    constexpr uint32_t kFixed = 80;
    const uint32_t bits = uint32_t((bitmap.Width() * 3 + 3) / 4 * 4) * uint32_t(bitmap.Height());
    ByteWriter& out = Begin(EMR_STRETCHDIBITS);
    for (const int v : {rect.Left, rect.Top, 0, 0, bitmap.Width(), bitmap.Height()}) out.Write<int32_t>(v);
    out.Write<uint32_t>(kFixed);
    out.Write<uint32_t>(40);
    out.Write<uint32_t>(kFixed + 40);
    out.Write<uint32_t>(bits);
    out.Write<uint32_t>(0);  // RGB colours
    out.Write<uint32_t>(rop);
    out.Write<int32_t>(rect.Width());
    out.Write<int32_t>(rect.Height());
    WriteDib(out, bitmap);
    End();
}

void TMetafileCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) return StretchDraw(rect, *bitmap);
    const TRect box = rect.Normalized();
    if (graphic.Empty() || box.IsEmpty()) return;
    TBitmap picture(box.Width(), box.Height(), pf24bit);
    picture.Canvas().FillRect(picture.Bounds());
    graphic.Draw(picture.Canvas(), picture.Bounds());
    StretchDraw(rect, picture);
}

void TMetafileCanvas::Draw(int x, int y, const TGraphic& graphic) {
    StretchDraw(TRect::At({x, y}, {graphic.Width(), graphic.Height()}), graphic);
}

void TMetafileCanvas::CopyRect(const TRect& target, const TBitmap& source, const TRect& source_rect) {
    constexpr uint32_t kOperations[] = {SRCCOPY, 0x00330008, DSTINVERT, SRCINVERT, SRCAND, SRCPAINT};
    const TRect part = source_rect.Normalized().Intersected(source.Bounds());
    if (part.IsEmpty()) return;
    TBitmap copy(part.Width(), part.Height(), pf24bit);
    std::vector<uint32_t> row(static_cast<size_t>(part.Width()));
    for (int y = 0; y < part.Height(); ++y) {
        source.ReadArgb(part.Left, part.Top + y, row);
        copy.WriteArgb(0, y, row);
    }
    StretchDraw(target, copy, kOperations[CopyMode]);
}

void TMetafileCanvas::FrameRect(const TRect& rect) {
    const TRect box = rect.Normalized();
    if (box.IsEmpty()) return;
    PrepareDrawing(false, true);
    const TPoint corners[] = {box.TopLeft(), box.BottomRight()};
    IncludeLogical(corners);
    ByteWriter& out = Begin(EMR_FRAMERGN);
    out.Write<uint32_t>(48);
    out.Write<uint32_t>(brush_object_);
    out.Write<int32_t>(1);
    out.Write<int32_t>(1);
    for (const uint32_t v : {32u, 1u, 1u, 16u}) out.Write<uint32_t>(v);
    writer_.WriteRect(box);
    writer_.WriteRect(box);
    End();
}

void TMetafileCanvas::InvertRect(const TRect& rect) {
    const TRect box = rect.Normalized();
    const TPoint corners[] = {box.TopLeft(), box.BottomRight()};
    IncludeLogical(corners);
    ByteWriter& out = Begin(EMR_BITBLT);
    for (const int v : {box.Left, box.Top, box.Width(), box.Height()}) out.Write<int32_t>(v);
    out.Write<uint32_t>(DSTINVERT);
    out.WriteZeros(8);    // the source's corner
    out.Write<float>(1);  // its transform
    out.Write<float>(0);
    out.Write<float>(0);
    out.Write<float>(1);
    out.Write<float>(0);
    out.Write<float>(0);
    out.WriteZeros(24);  // background, usage and no bitmap
    End();
}

void TMetafileCanvas::TextRect(const TRect& rect, int x, int y, std::u16string_view text) {
    uint32_t options = ETO_CLIPPED;
    if (Brush.Style == bsSolid) {
        options |= ETO_OPAQUE;
        if (recorded_bk_color_ != ColorToRGB(Brush.Color)) SetBkColor(ColorToRGB(Brush.Color));
    }
    if (recorded_bk_mode_ != TRANSPARENT) SetBkMode(TRANSPARENT);
    ExtTextOut(x, y, options, rect, text);
}

TSize TMetafileCanvas::TextExtent(std::u16string_view text) const {
    TCanvas measuring;
    measuring.Font = Font;
    return measuring.TextExtent(text);
}

TTextMetrics TMetafileCanvas::TextMetrics() const {
    TCanvas measuring;
    measuring.Font = Font;
    return measuring.TextMetrics();
}

// Paths and clipping.

void TMetafileCanvas::BeginPath() { Emit(EMR_BEGINPATH, {}); }
void TMetafileCanvas::EndPath() { Emit(EMR_ENDPATH, {}); }
void TMetafileCanvas::CloseFigure() { Emit(EMR_CLOSEFIGURE, {}); }
void TMetafileCanvas::AbortPath() { Emit(EMR_ABORTPATH, {}); }

namespace {

/// The bounds of the path that the follower holds, in logical units.
std::vector<TPoint> PathCorners(const MetafileState& state) {
    std::vector<TPoint> corners;
    for (const PathPoint& p : state.Path) corners.push_back({int(std::floor(p.X)), int(std::floor(p.Y))});
    return corners;
}

}  // namespace

void TMetafileCanvas::PathRecord(uint32_t type, bool pen, bool brush) {
    PrepareDrawing(pen, brush);
    IncludeLogical(PathCorners(follower_->State()), pen ? Pen.Width : 0);
    Begin(type);
    End();
}

void TMetafileCanvas::FillPath() { PathRecord(EMR_FILLPATH, false, true); }
void TMetafileCanvas::StrokePath() { PathRecord(EMR_STROKEPATH, true, false); }
void TMetafileCanvas::StrokeAndFillPath() { PathRecord(EMR_STROKEANDFILLPATH, true, true); }

void TMetafileCanvas::SelectClipPath(EmfRegionMode mode) { Emit(EMR_SELECTCLIPPATH, {mode}); }

void TMetafileCanvas::IntersectClipRect(const TRect& r) {
    Emit(EMR_INTERSECTCLIPRECT, {r.Left, r.Top, r.Right, r.Bottom});
}

void TMetafileCanvas::ExcludeClipRect(const TRect& r) { Emit(EMR_EXCLUDECLIPRECT, {r.Left, r.Top, r.Right, r.Bottom}); }

void TMetafileCanvas::SelectClipRegion(const std::optional<TRegion>& region, EmfRegionMode mode) {
    if (!region) {
        Emit(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
        return;
    }
    const std::span<const TRect> rects = region->Rects();
    ByteWriter& out = Begin(EMR_EXTSELECTCLIPRGN);
    out.Write<uint32_t>(uint32_t(32 + rects.size() * 16));
    out.Write<uint32_t>(mode);
    out.Write<uint32_t>(32);
    out.Write<uint32_t>(1);
    out.Write<uint32_t>(uint32_t(rects.size()));
    out.Write<uint32_t>(uint32_t(rects.size() * 16));
    writer_.WriteRect(region->Bounds());
    for (const TRect& r : rects) writer_.WriteRect(r);
    End();
}

void TMetafileCanvas::Comment(ByteSpan data) {
    ByteWriter& out = Begin(EMR_GDICOMMENT);
    out.Write<uint32_t>(uint32_t(data.size()));
    out.WriteBytes(data);
    End();
}

}  // namespace reelpost::inline platform

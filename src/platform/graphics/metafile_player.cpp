// Reading the records and following the drawing state; the drawing itself is in metafile_drawing.cpp.

#include "platform/graphics/metafile_player.h"

#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <numbers>

#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_fields.h"
#include "platform/graphics/metafile_dib.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/graphics/raster_operation.h"

namespace reelpost::inline platform {
namespace {

/// Saved states that a metafile may stack; a deeper one is damaged.
constexpr size_t kMaxSavedStates = 1024;
/// Object indexes beyond this are refused, whatever the header claims.
constexpr uint32_t kMaxObjects = 1 << 16;

std::vector<QPointF> ReadPoints(ByteReader& in, uint32_t count, bool small) {
    in.Require(count, small ? 4 : 8);
    std::vector<QPointF> points(count);
    for (QPointF& p : points) {
        if (small) {
            const int16_t x = in.Read<int16_t>();
            p = QPointF(x, in.Read<int16_t>());
        } else {
            const int32_t x = in.Read<int32_t>();
            p = QPointF(x, in.Read<int32_t>());
        }
    }
    return points;
}

XForm ReadXForm(ByteReader& in) {
    XForm x;
    x.M11 = in.Read<float>();
    x.M12 = in.Read<float>();
    x.M21 = in.Read<float>();
    x.M22 = in.Read<float>();
    x.Dx = in.Read<float>();
    x.Dy = in.Read<float>();
    return x;
}

bool IsFinite(const XForm& x) {
    for (const float v : {x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy})
        if (!std::isfinite(v)) return false;
    return true;
}

QTransform ToQTransform(const XForm& x) { return QTransform(x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy); }

LogFont ReadLogFont(ByteReader& in) {
    LogFont font;
    font.Height = in.Read<int32_t>();
    font.Width = in.Read<int32_t>();
    font.Escapement = in.Read<int32_t>();
    font.Orientation = in.Read<int32_t>();
    font.Weight = in.Read<int32_t>();
    font.Italic = in.Read<uint8_t>() != 0;
    font.Underline = in.Read<uint8_t>() != 0;
    font.StrikeOut = in.Read<uint8_t>() != 0;
    font.CharSet = in.Read<uint8_t>();
    font.OutPrecision = in.Read<uint8_t>();
    font.ClipPrecision = in.Read<uint8_t>();
    font.Quality = in.Read<uint8_t>();
    font.PitchAndFamily = in.Read<uint8_t>();
    for (int i = 0; i < 32; ++i) {
        const char16_t c = char16_t(in.Read<uint16_t>());
        if (c == 0) break;
        font.FaceName.push_back(c);
    }
    return font;
}

/// The stock objects a metafile may select by number.
std::optional<MetafileObject> StockObject(uint32_t handle) {
    auto brush = [](uint32_t style, TColor color) { return MetafileObject(LogBrush{.Style = style, .Color = color}); };
    switch (handle) {
        case WHITE_BRUSH: return brush(BS_SOLID, clWhite);
        case LTGRAY_BRUSH: return brush(BS_SOLID, RGB(192, 192, 192));
        case GRAY_BRUSH: return brush(BS_SOLID, RGB(128, 128, 128));
        case DKGRAY_BRUSH: return brush(BS_SOLID, RGB(64, 64, 64));
        case BLACK_BRUSH: return brush(BS_SOLID, clBlack);
        case NULL_BRUSH: return brush(BS_NULL, clBlack);
        case DC_BRUSH: return brush(BS_SOLID, clWhite);
        case WHITE_PEN: return MetafileObject(LogPen{.Color = clWhite});
        case BLACK_PEN:
        case DC_PEN: return MetafileObject(LogPen{});
        case NULL_PEN: return MetafileObject(LogPen{.Style = PS_NULL});
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT: return MetafileObject(LogFont{.Height = 16, .FaceName = u"Courier New"});
        case ANSI_VAR_FONT:
        case DEFAULT_GUI_FONT: return MetafileObject(LogFont{.Height = -11, .FaceName = u"Arial"});
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT: return MetafileObject(LogFont{.Height = 16, .Weight = 700, .FaceName = u"Arial"});
        case DEFAULT_PALETTE: return MetafileObject(LogPalette{});
        default: return std::nullopt;
    }
}

/// The extents that a fixed mapping mode gives, for a device of the header's size.
std::pair<TSize, TSize> FixedExtents(int mode, const EmfHeader& header) {
    const TSize mm = header.Millimeters;
    const TSize device{header.Device.Width, -header.Device.Height};
    switch (mode) {
        case MM_LOMETRIC: return {{mm.Width * 10, mm.Height * 10}, device};
        case MM_HIMETRIC: return {{mm.Width * 100, mm.Height * 100}, device};
        case MM_LOENGLISH: return {{MulDiv(mm.Width, 1000, 254), MulDiv(mm.Height, 1000, 254)}, device};
        case MM_HIENGLISH: return {{MulDiv(mm.Width, 10000, 254), MulDiv(mm.Height, 10000, 254)}, device};
        case MM_TWIPS: return {{MulDiv(mm.Width, 14400, 254), MulDiv(mm.Height, 14400, 254)}, device};
        default: return {{1, 1}, {1, 1}};
    }
}

/// The polygon cut to a rectangle around the surface, so that whole numbers hold it and the region's scan stays
/// short. The rectangle is convex, so cutting at one side after another keeps the shape within it.
QPolygonF CutToReach(const QPolygonF& polygon, const TRect& reach) {
    struct Side {
        bool vertical;
        double at;
        bool keep_below;
    };
    const Side kSides[] = {{true, double(reach.Left), false},
                           {true, double(reach.Right), true},
                           {false, double(reach.Top), false},
                           {false, double(reach.Bottom), true}};
    QPolygonF cut;
    for (const QPointF& p : polygon) cut << QPointF(std::isfinite(p.x()) ? p.x() : 0, std::isfinite(p.y()) ? p.y() : 0);
    for (const Side& side : kSides) {
        const auto value = [&](const QPointF& p) { return side.vertical ? p.x() : p.y(); };
        const auto inside = [&](const QPointF& p) {
            return side.keep_below ? value(p) <= side.at : value(p) >= side.at;
        };
        QPolygonF kept;
        for (qsizetype i = 0; i < cut.size(); ++i) {
            const QPointF a = cut[i], b = cut[(i + 1) % cut.size()];
            if (inside(a)) kept << a;
            if (inside(a) != inside(b)) {
                const double t = (side.at - value(a)) / (value(b) - value(a));
                kept << a + (b - a) * t;
            }
        }
        cut = kept;
    }
    return cut;
}

/// The pixels within `reach` that a polygon in the target's pixels covers.
TRegion AreaOf(const QPolygonF& device, Qt::FillRule rule, const TRect& reach) {
    return ToRegion(QRegion(CutToReach(device, reach).toPolygon(), rule));
}

TRegion AreaOf(const QPainterPath& device, const TRect& reach) {
    return AreaOf(device.toFillPolygon(), device.fillRule(), reach);
}

}  // namespace

XForm XForm::Then(const XForm& n) const {
    return {M11 * n.M11 + M12 * n.M21, M11 * n.M12 + M12 * n.M22,      M21 * n.M11 + M22 * n.M21,
            M21 * n.M12 + M22 * n.M22, Dx * n.M11 + Dy * n.M21 + n.Dx, Dx * n.M12 + Dy * n.M22 + n.Dy};
}

TRegion ReadRegionData(ByteSpan data) {
    ByteReader in(data);
    in.Skip(4);  // header size
    if (in.Read<uint32_t>() != 1) return {};
    const uint32_t count = in.Read<uint32_t>();
    in.Skip(4);
    ReadRect(in);  // bounds
    in.Require(count, 16);
    std::vector<TRect> rects;
    for (uint32_t i = 0; i < count; ++i) {
        const TRect r = ReadRect(in).Normalized();
        if (!r.IsEmpty()) rects.push_back(r);
    }
    return RegionOfRects(rects);
}

TMetafilePlayer::TMetafilePlayer(const TMetafile& metafile, TCanvas* target, const TRect& destination)
    : metafile_(metafile), target_(target), destination_(destination) {
    const EmfHeader& h = metafile.Header();
    objects_.resize(std::min<uint32_t>(std::max<uint32_t>(h.Handles, 1), kMaxObjects));
    // The frame, in the reference device's pixels, is fitted to the destination.
    const double px_x = double(h.Device.Width) / (h.Millimeters.Width * 100.0);
    const double px_y = double(h.Device.Height) / (h.Millimeters.Height * 100.0);
    // The frame's size in whole pixels of the reference device.
    const double frame_w = std::max(1.0, std::round(metafile.MMWidth() * px_x));
    const double frame_h = std::max(1.0, std::round(metafile.MMHeight() * px_y));
    fit_[0] = destination.Width() / frame_w;
    fit_[1] = destination.Left - h.Frame.Left * px_x * fit_[0];
    fit_[2] = destination.Height() / frame_h;
    fit_[3] = destination.Top - h.Frame.Top * px_y * fit_[2];
    UpdateTransform();
}

TMetafilePlayer::~TMetafilePlayer() = default;

bool TMetafilePlayer::PlayNext() {
    if (position_ >= metafile_.RecordCount()) return false;
    PlayRecord(metafile_.Record(position_++));
    return true;
}

void TMetafilePlayer::PlayAll() {
    while (PlayNext()) {
    }
}

void TMetafilePlayer::PlayRecord(ByteSpan record) {
    if (record.size() < 8) return;
    const uint32_t type = Load<uint32_t>(record.data(), std::endian::little);
    last_type_ = type;
    try {
        Dispatch(type, record);
    } catch (const EReadError&) {
        // A record too short for what it claims changes nothing more.
    }
}

const MetafileObject* TMetafilePlayer::Object(uint32_t index) const {
    return index < objects_.size() && !std::holds_alternative<std::monostate>(objects_[index]) ? &objects_[index]
                                                                                               : nullptr;
}

QTransform TMetafilePlayer::PageTransform() const {
    const MetafileState& s = state_;
    double sx = double(s.ViewportExt.Width) / (s.WindowExt.Width ? s.WindowExt.Width : 1);
    double sy = double(s.ViewportExt.Height) / (s.WindowExt.Height ? s.WindowExt.Height : 1);
    if (s.MapMode == MM_ISOTROPIC) {
        const double scale = std::min(std::abs(sx), std::abs(sy));
        sx = std::copysign(scale, sx);
        sy = std::copysign(scale, sy);
    }
    return QTransform(sx, 0, 0, sy, s.ViewportOrg.X - s.WindowOrg.X * sx, s.ViewportOrg.Y - s.WindowOrg.Y * sy);
}

QTransform TMetafilePlayer::DeviceTransform() const {
    return QTransform(transform_[0], transform_[1], transform_[2], transform_[3], transform_[4], transform_[5]);
}

void TMetafilePlayer::UpdateTransform() {
    const QTransform fit(fit_[0], 0, 0, fit_[2], fit_[1], fit_[3]);
    const QTransform t = ToQTransform(state_.WorldTransform) * PageTransform() * fit;
    const double values[6] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (const double v : values)
        if (!std::isfinite(v)) return;
    std::copy(std::begin(values), std::end(values), transform_);
}

DevicePoint TMetafilePlayer::ToDevice(double x, double y) const {
    return {transform_[0] * x + transform_[2] * y + transform_[4],
            transform_[1] * x + transform_[3] * y + transform_[5]};
}

TPoint TMetafilePlayer::ToDevicePixel(TPoint logical) const {
    const DevicePoint p = ToDevice(logical.X, logical.Y);
    return {RoundClamped(p.X), RoundClamped(p.Y)};
}

double TMetafilePlayer::LengthToDevice(double length, bool vertical) const {
    const DevicePoint a = ToDevice(0, 0);
    const DevicePoint b = vertical ? ToDevice(0, length) : ToDevice(length, 0);
    return vertical ? b.Y - a.Y : b.X - a.X;
}

void TMetafilePlayer::SetMapMode(int mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
    const int previous = state_.MapMode;
    state_.MapMode = mode;
    if (mode == MM_TEXT) {
        state_.WindowExt = state_.ViewportExt = {1, 1};
    } else if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
        std::tie(state_.WindowExt, state_.ViewportExt) = FixedExtents(mode, metafile_.Header());
    } else if (mode == MM_ISOTROPIC && previous != MM_ISOTROPIC && previous != MM_ANISOTROPIC) {
        // An isotropic mode starts from metric units, as its devices expect.
        std::tie(state_.WindowExt, state_.ViewportExt) = FixedExtents(MM_LOMETRIC, metafile_.Header());
    }
    UpdateTransform();
}

void TMetafilePlayer::StoreObject(uint32_t index, MetafileObject object) {
    if (index == 0 || index >= objects_.size()) return;
    objects_[index] = std::move(object);
}

void TMetafilePlayer::SelectObject(uint32_t handle) {
    const MetafileObject* object = nullptr;
    std::optional<MetafileObject> stock;
    if (handle & 0x80000000) {
        stock = StockObject(handle);
        if (stock) object = &*stock;
    } else {
        object = Object(handle);
    }
    if (!object) return;
    if (const auto* pen = std::get_if<LogPen>(object)) {
        state_.Pen = *pen;
        state_.SelectedPen = handle;
    } else if (const auto* brush = std::get_if<LogBrush>(object)) {
        state_.Brush = *brush;
        state_.SelectedBrush = handle;
    } else if (const auto* font = std::get_if<LogFont>(object)) {
        state_.Font = *font;
        state_.SelectedFont = handle;
    } else if (std::holds_alternative<LogPalette>(*object)) {
        state_.SelectedPalette = handle;
    }
}

void TMetafilePlayer::DeleteObject(uint32_t index) {
    if (index == 0 || index >= objects_.size()) return;
    objects_[index] = std::monostate{};
}

void TMetafilePlayer::SaveState() {
    if (saved_.size() >= kMaxSavedStates) return;
    saved_.push_back(state_);
}

void TMetafilePlayer::RestoreState(int which) {
    // Negative counts back from the latest; positive names a saved state from the first.
    const int64_t count = int64_t(saved_.size());
    const int64_t index = which < 0 ? count + which : int64_t(which) - 1;
    if (index < 0 || index >= count) return;
    state_ = saved_[size_t(index)];
    saved_.resize(size_t(index));
    UpdateTransform();
}

TRect TMetafilePlayer::Reach() const {
    const TRect surface = target_ ? target_->ClipRect().United(destination_) : destination_;
    return surface.Inflated(16, 16);
}

void TMetafilePlayer::CombineClip(const TRegion& region, int mode) {
    const TRegion whole = target_ ? TRegion(target_->ClipRect()).United(destination_) : TRegion(destination_);
    const TRegion current = state_.Clip ? *state_.Clip : whole;
    switch (mode) {
        case RGN_AND: state_.Clip = current.Intersected(region); break;
        case RGN_OR: state_.Clip = current.United(region); break;
        case RGN_XOR: state_.Clip = current.Subtracted(region).United(region.Subtracted(current)); break;
        case RGN_DIFF: state_.Clip = current.Subtracted(region); break;
        case RGN_COPY: state_.Clip = region; break;
        default: break;
    }
}

void TMetafilePlayer::Dispatch(uint32_t type, ByteSpan record) {
    ByteReader in(record);
    in.Skip(8);
    MetafileState& s = state_;
    switch (type) {
        case EMR_HEADER:
        case EMR_EOF:
        case EMR_SETMAPPERFLAGS:
        case EMR_SETCOLORADJUSTMENT:
        case EMR_SETMETARGN:
        case EMR_SETICMMODE:
        case EMR_SETLAYOUT:
        case EMR_REALIZEPALETTE:
        case EMR_SETPALETTEENTRIES:
        case EMR_RESIZEPALETTE: break;

        case EMR_GDICOMMENT: {
            const uint32_t size = in.Read<uint32_t>();
            if (size >= 4 && in.Remaining() >= 4 && in.ReadText(4) == "EMF+") extended_seen_ = true;
            break;
        }

        // Mapping.
        case EMR_SETMAPMODE: SetMapMode(in.Read<int32_t>()); break;
        case EMR_SETWINDOWEXTEX:
        case EMR_SETVIEWPORTEXTEX: {
            const TSize size = ReadSize(in);
            if (size.Width == 0 || size.Height == 0) break;
            if (s.MapMode != MM_ISOTROPIC && s.MapMode != MM_ANISOTROPIC) break;
            (type == EMR_SETWINDOWEXTEX ? s.WindowExt : s.ViewportExt) = size;
            UpdateTransform();
            break;
        }
        case EMR_SETWINDOWORGEX:
            s.WindowOrg = ReadPoint(in);
            UpdateTransform();
            break;
        case EMR_SETVIEWPORTORGEX:
            s.ViewportOrg = ReadPoint(in);
            UpdateTransform();
            break;
        case EMR_SCALEVIEWPORTEXTEX:
        case EMR_SCALEWINDOWEXTEX: {
            const int x_num = in.Read<int32_t>(), x_denom = in.Read<int32_t>();
            const int y_num = in.Read<int32_t>(), y_denom = in.Read<int32_t>();
            if (x_denom == 0 || y_denom == 0) break;
            if (s.MapMode != MM_ISOTROPIC && s.MapMode != MM_ANISOTROPIC) break;
            TSize& ext = type == EMR_SCALEWINDOWEXTEX ? s.WindowExt : s.ViewportExt;
            const int64_t width = int64_t(ext.Width) * x_num / x_denom, height = int64_t(ext.Height) * y_num / y_denom;
            if (width == 0 || height == 0 || !std::in_range<int>(width) || !std::in_range<int>(height)) break;
            const TSize scaled{int(width), int(height)};
            ext = scaled;
            UpdateTransform();
            break;
        }
        case EMR_SETWORLDTRANSFORM: {
            const XForm x = ReadXForm(in);
            if (!IsFinite(x)) break;
            s.WorldTransform = x;
            UpdateTransform();
            break;
        }
        case EMR_MODIFYWORLDTRANSFORM: {
            const XForm x = ReadXForm(in);
            const uint32_t mode = in.Read<uint32_t>();
            if (!IsFinite(x)) break;
            if (mode == MWT_IDENTITY)
                s.WorldTransform = {};
            else if (mode == MWT_LEFTMULTIPLY)
                s.WorldTransform = x.Then(s.WorldTransform);
            else if (mode == MWT_RIGHTMULTIPLY)
                s.WorldTransform = s.WorldTransform.Then(x);
            else if (mode == MWT_SET)
                s.WorldTransform = x;
            UpdateTransform();
            break;
        }
        case EMR_SETBRUSHORGEX: s.BrushOrg = ReadPoint(in); break;

        // Plain state.
        case EMR_SETBKMODE: s.BkMode = in.Read<int32_t>() == TRANSPARENT ? TRANSPARENT : OPAQUE; break;
        case EMR_SETPOLYFILLMODE: s.PolyFillMode = in.Read<int32_t>() == WINDING ? WINDING : ALTERNATE; break;
        case EMR_SETROP2: {
            const int rop = in.Read<int32_t>();
            if (rop >= 1 && rop <= 16) s.Rop2 = rop;
            break;
        }
        case EMR_SETSTRETCHBLTMODE: s.StretchMode = in.Read<int32_t>(); break;
        case EMR_SETTEXTALIGN: s.TextAlign = in.Read<uint32_t>(); break;
        case EMR_SETTEXTCOLOR: s.TextColor = in.Read<uint32_t>() & 0xFFFFFF; break;
        case EMR_SETBKCOLOR: s.BkColor = in.Read<uint32_t>() & 0xFFFFFF; break;
        case EMR_SETARCDIRECTION:
            s.ArcDirection = in.Read<int32_t>() == AD_CLOCKWISE ? AD_CLOCKWISE : AD_COUNTERCLOCKWISE;
            break;
        case EMR_SETMITERLIMIT: {
            const uint32_t bits = in.Read<uint32_t>();
            // Stored as a float by some writers and as an integer by others.
            const float as_float = std::bit_cast<float>(bits);
            s.MiterLimit = bits < 0x10000 ? float(bits) : std::isfinite(as_float) ? as_float : s.MiterLimit;
            break;
        }
        case EMR_SAVEDC: SaveState(); break;
        case EMR_RESTOREDC: RestoreState(in.Read<int32_t>()); break;

        // Objects.
        case EMR_SELECTOBJECT: SelectObject(in.Read<uint32_t>()); break;
        case EMR_DELETEOBJECT: DeleteObject(in.Read<uint32_t>()); break;
        case EMR_SELECTPALETTE: SelectObject(in.Read<uint32_t>()); break;
        case EMR_CREATEPEN: {
            const uint32_t index = in.Read<uint32_t>();
            LogPen pen;
            pen.Style = in.Read<uint32_t>();
            pen.Width = ReadPoint(in).X;
            pen.Color = in.Read<uint32_t>() & 0xFFFFFF;
            StoreObject(index, pen);
            break;
        }
        case EMR_EXTCREATEPEN: {
            const uint32_t index = in.Read<uint32_t>();
            in.Skip(16);  // the bitmap of a pattern pen, which draws as its colour here
            LogPen pen;
            pen.Style = in.Read<uint32_t>();
            pen.Width = int(in.Read<uint32_t>());
            in.Skip(4);  // brush style
            pen.Color = in.Read<uint32_t>() & 0xFFFFFF;
            in.Skip(4);  // hatch
            const uint32_t entries = in.Read<uint32_t>();
            if ((pen.Style & PS_STYLE_MASK) == PS_USERSTYLE) {
                in.Require(entries, 4);
                for (uint32_t i = 0; i < entries; ++i) pen.Dashes.push_back(in.Read<uint32_t>());
            }
            if (!(pen.Style & PS_GEOMETRIC) && pen.Width > 1) pen.Width = 1;
            StoreObject(index, pen);
            break;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            const uint32_t index = in.Read<uint32_t>();
            LogBrush brush;
            brush.Style = in.Read<uint32_t>();
            brush.Color = in.Read<uint32_t>() & 0xFFFFFF;
            brush.Hatch = in.Read<uint32_t>();
            if (brush.Style != BS_SOLID && brush.Style != BS_NULL && brush.Style != BS_HATCHED) brush.Style = BS_SOLID;
            if (brush.Style == BS_HATCHED && brush.Hatch > HS_DIAGCROSS) brush.Style = BS_SOLID;
            StoreObject(index, brush);
            break;
        }
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT: {
            const uint32_t index = in.Read<uint32_t>();
            in.Skip(4);  // colour usage
            const uint32_t off_bmi = in.Read<uint32_t>(), cb_bmi = in.Read<uint32_t>();
            const uint32_t off_bits = in.Read<uint32_t>(), cb_bits = in.Read<uint32_t>();
            const QImage image = ReadRecordDib(record, off_bmi, cb_bmi, off_bits, cb_bits);
            if (image.isNull()) break;
            LogBrush brush;
            brush.Style = BS_DIBPATTERNPT;
            auto bitmap = std::make_shared<TBitmap>();
            AssignQImage(*bitmap, image);
            brush.Pattern = std::move(bitmap);
            brush.MonochromePattern = type == EMR_CREATEMONOBRUSH;
            StoreObject(index, brush);
            break;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            const uint32_t index = in.Read<uint32_t>();
            StoreObject(index, ReadLogFont(in));
            break;
        }
        case EMR_CREATEPALETTE: {
            const uint32_t index = in.Read<uint32_t>();
            in.Skip(2);
            const uint16_t count = in.Read<uint16_t>();
            in.Require(count, 4);
            LogPalette palette;
            for (uint16_t i = 0; i < count; ++i) palette.Colors.push_back(in.Read<uint32_t>() & 0xFFFFFF);
            StoreObject(index, std::move(palette));
            break;
        }

        // Clipping.
        case EMR_EXCLUDECLIPRECT:
        case EMR_INTERSECTCLIPRECT: {
            const TRect r = ReadRect(in);
            QPolygonF corners;
            for (const TPoint p : {r.TopLeft(), TPoint{r.Right, r.Top}, r.BottomRight(), TPoint{r.Left, r.Bottom}}) {
                const DevicePoint d = ToDevice(p.X, p.Y);
                corners << QPointF(d.X, d.Y);
            }
            CombineClip(AreaOf(corners, Qt::OddEvenFill, Reach()), type == EMR_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
            break;
        }
        case EMR_OFFSETCLIPRGN: {
            const TPoint offset = ReadPoint(in);
            if (!s.Clip) break;
            const double dx = LengthToDevice(offset.X, false), dy = LengthToDevice(offset.Y, true);
            s.Clip = s.Clip->Moved(std::clamp(RoundClamped(dx), -1 << 20, 1 << 20),
                                   std::clamp(RoundClamped(dy), -1 << 20, 1 << 20));
            break;
        }
        case EMR_EXTSELECTCLIPRGN: {
            const uint32_t size = in.Read<uint32_t>();
            const int mode = in.Read<int32_t>();
            if (size == 0) {
                if (mode == RGN_COPY) s.Clip.reset();
                break;
            }
            // The region is in the reference device's pixels.
            const TRegion device = ReadRegionData(in.ReadBytes(size));
            std::vector<TRect> mapped;
            const QTransform fit(fit_[0], 0, 0, fit_[2], fit_[1], fit_[3]);
            for (const TRect& r : device.Rects()) {
                const QRectF box = fit.mapRect(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)));
                mapped.push_back({RoundClamped(box.left()), RoundClamped(box.top()), RoundClamped(box.right()),
                                  RoundClamped(box.bottom())});
            }
            CombineClip(RegionOfRects(mapped), mode);
            break;
        }
        case EMR_SELECTCLIPPATH: {
            const int mode = in.Read<int32_t>();
            if (!s.PathClosed) break;
            QPainterPath path = DeviceTransform().map(CurrentPath());
            path.setFillRule(s.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
            CombineClip(AreaOf(path, Reach()), mode);
            EndPathUse();
            break;
        }

        // Paths.
        case EMR_BEGINPATH:
            s.Path.clear();
            s.PathOpen = true;
            s.PathClosed = false;
            new_figure_ = true;
            break;
        case EMR_ENDPATH:
            if (!s.PathOpen) break;
            s.PathOpen = false;
            s.PathClosed = true;
            break;
        case EMR_ABORTPATH: EndPathUse(); break;
        case EMR_CLOSEFIGURE:
            if (s.PathOpen && !s.Path.empty() && !new_figure_) {
                s.Path.back().Type |= PT_CLOSEFIGURE;
                new_figure_ = true;
            }
            break;
        case EMR_FLATTENPATH:
        case EMR_WIDENPATH:
            // The path keeps its curves: whoever fills or strokes it flattens them as it must.
            break;
        case EMR_FILLPATH:
        case EMR_STROKEANDFILLPATH:
        case EMR_STROKEPATH: {
            if (!s.PathClosed) break;
            QPainterPath path = DeviceTransform().map(CurrentPath());
            path.setFillRule(s.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
            Render(path, type != EMR_STROKEPATH, type != EMR_FILLPATH);
            EndPathUse();
            break;
        }

        // Lines and curves.
        case EMR_MOVETOEX:
            s.CurrentPosition = ReadPoint(in);
            new_figure_ = true;
            break;
        case EMR_LINETO: {
            const TPoint to = ReadPoint(in);
            QPainterPath path(QPointF(s.CurrentPosition.X, s.CurrentPosition.Y));
            path.lineTo(to.X, to.Y);
            ContinueFigure(path);
            s.CurrentPosition = to;
            break;
        }
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
        case EMR_POLYGON:
        case EMR_POLYGON16:
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16:
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16: {
            const bool small = type >= EMR_POLYBEZIER16;
            in.Skip(16);  // bounds
            const std::vector<QPointF> points = ReadPoints(in, in.Read<uint32_t>(), small);
            if (points.empty()) break;
            const bool bezier = type == EMR_POLYBEZIER || type == EMR_POLYBEZIER16 || type == EMR_POLYBEZIERTO ||
                                type == EMR_POLYBEZIERTO16;
            const bool to = type == EMR_POLYLINETO || type == EMR_POLYLINETO16 || type == EMR_POLYBEZIERTO ||
                            type == EMR_POLYBEZIERTO16;
            // The "to" forms start from the current position and move it to their last point.
            QPainterPath path(to ? QPointF(s.CurrentPosition.X, s.CurrentPosition.Y) : points[0]);
            const size_t first = to ? 0 : 1;
            if (bezier) {
                for (size_t i = first; i + 2 < points.size(); i += 3)
                    path.cubicTo(points[i], points[i + 1], points[i + 2]);
            } else {
                for (size_t i = first; i < points.size(); ++i) path.lineTo(points[i]);
            }
            if (to) {
                const QPointF end = path.currentPosition();
                s.CurrentPosition = {RoundClamped(end.x()), RoundClamped(end.y())};
                ContinueFigure(path);
            } else {
                const bool polygon = type == EMR_POLYGON || type == EMR_POLYGON16;
                if (polygon) path.closeSubpath();
                Figure(path, polygon, polygon, true);
            }
            break;
        }
        case EMR_POLYPOLYLINE:
        case EMR_POLYPOLYLINE16:
        case EMR_POLYPOLYGON:
        case EMR_POLYPOLYGON16: {
            const bool small = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
            const bool polygon = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
            in.Skip(16);
            const uint32_t figures = in.Read<uint32_t>();
            const uint32_t total = in.Read<uint32_t>();
            in.Require(figures, 4);
            std::vector<uint32_t> counts(figures);
            uint64_t sum = 0;
            for (uint32_t& count : counts) sum += count = in.Read<uint32_t>();
            if (sum != total) break;
            const std::vector<QPointF> points = ReadPoints(in, total, small);
            QPainterPath path;
            size_t next = 0;
            for (const uint32_t count : counts) {
                if (count == 0) continue;
                path.moveTo(points[next]);
                for (uint32_t i = 1; i < count; ++i) path.lineTo(points[next + i]);
                if (polygon) path.closeSubpath();
                next += count;
            }
            Figure(path, polygon, polygon, true);
            break;
        }
        case EMR_POLYDRAW:
        case EMR_POLYDRAW16: {
            in.Skip(16);
            const uint32_t count = in.Read<uint32_t>();
            const std::vector<QPointF> points = ReadPoints(in, count, type == EMR_POLYDRAW16);
            const ByteSpan kinds = in.ReadBytes(count);
            QPainterPath path(QPointF(s.CurrentPosition.X, s.CurrentPosition.Y));
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t kind = kinds[i] & ~PT_CLOSEFIGURE;
                if (kind == PT_MOVETO) {
                    path.moveTo(points[i]);
                } else if (kind == PT_LINETO) {
                    path.lineTo(points[i]);
                } else if (kind == PT_BEZIERTO && i + 2 < count) {
                    path.cubicTo(points[i], points[i + 1], points[i + 2]);
                    i += 2;
                }
                if (kinds[std::min(i, count - 1)] & PT_CLOSEFIGURE) path.closeSubpath();
            }
            const QPointF end = path.currentPosition();
            s.CurrentPosition = {RoundClamped(end.x()), RoundClamped(end.y())};
            ContinueFigure(path);
            break;
        }

        // Shapes.
        case EMR_RECTANGLE:
        case EMR_ELLIPSE:
        case EMR_ROUNDRECT: {
            const TRect r = ReadRect(in);
            const QRectF box = QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
            QPainterPath path;
            if (type == EMR_RECTANGLE) {
                path.addRect(box);
            } else if (type == EMR_ELLIPSE) {
                path.addEllipse(box);
            } else {
                const TSize corner = ReadSize(in);
                path.addRoundedRect(box, std::abs(corner.Width) / 2.0, std::abs(corner.Height) / 2.0);
            }
            Figure(path, true, true, true);
            break;
        }
        case EMR_ARC:
        case EMR_ARCTO:
        case EMR_CHORD:
        case EMR_PIE: {
            const TRect r = ReadRect(in);
            const TPoint start = ReadPoint(in), end = ReadPoint(in);
            const QRectF box = QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
            if (box.width() <= 0 || box.height() <= 0) break;
            const QPointF c = box.center();
            auto angle = [&](TPoint p) {
                return std::atan2(-(p.Y - c.y()) / box.height(), (p.X - c.x()) / box.width()) * 180 / std::numbers::pi;
            };
            const double a0 = angle(start);
            double sweep = std::fmod(angle(end) - a0 + 720, 360);
            if (sweep == 0) sweep = 360;
            // Counter-clockwise on the device unless the direction says otherwise; a flipping mapping turns it.
            const bool flipped = DeviceTransform().determinant() < 0;
            if ((s.ArcDirection == AD_CLOCKWISE) != flipped) sweep -= 360;
            if (sweep == 0) sweep = -360;
            QPainterPath path;
            if (type == EMR_PIE) {
                path.moveTo(c);
                path.arcTo(box, a0, sweep);
                path.closeSubpath();
                Figure(path, true, true, true);
            } else if (type == EMR_CHORD) {
                path.arcMoveTo(box, a0);
                path.arcTo(box, a0, sweep);
                path.closeSubpath();
                Figure(path, true, true, true);
            } else if (type == EMR_ARCTO) {
                path.moveTo(s.CurrentPosition.X, s.CurrentPosition.Y);
                path.arcTo(box, a0, sweep);
                const QPointF last = path.currentPosition();
                s.CurrentPosition = {RoundClamped(last.x()), RoundClamped(last.y())};
                ContinueFigure(path);
            } else {
                path.arcMoveTo(box, a0);
                path.arcTo(box, a0, sweep);
                Figure(path, false, false, true);
            }
            break;
        }
        case EMR_ANGLEARC: {
            const TPoint center = ReadPoint(in);
            const double radius = in.Read<uint32_t>();
            const double start = in.Read<float>(), sweep = in.Read<float>();
            if (!std::isfinite(start) || !std::isfinite(sweep)) break;
            const QRectF box(center.X - radius, center.Y - radius, 2 * radius, 2 * radius);
            QPainterPath path(QPointF(s.CurrentPosition.X, s.CurrentPosition.Y));
            path.arcTo(box, start, std::clamp(sweep, -3600.0, 3600.0));
            const QPointF last = path.currentPosition();
            s.CurrentPosition = {RoundClamped(last.x()), RoundClamped(last.y())};
            ContinueFigure(path);
            break;
        }
        case EMR_SETPIXELV: {
            const TPoint at = ReadPoint(in);
            SetPixel(at, in.Read<uint32_t>() & 0xFFFFFF);
            break;
        }
        case EMR_EXTFLOODFILL: {
            const TPoint at = ReadPoint(in);
            const TColor color = in.Read<uint32_t>() & 0xFFFFFF;
            FloodFill(at, color, in.Read<uint32_t>());
            break;
        }

        // Regions, whose rectangles are logical.
        case EMR_FILLRGN:
        case EMR_FRAMERGN:
        case EMR_INVERTRGN:
        case EMR_PAINTRGN: {
            in.Skip(16);
            const uint32_t size = in.Read<uint32_t>();
            uint32_t brush_index = 0;
            TSize stroke{1, 1};
            if (type == EMR_FILLRGN || type == EMR_FRAMERGN) brush_index = in.Read<uint32_t>();
            if (type == EMR_FRAMERGN) stroke = ReadSize(in);
            const TRegion logical = ReadRegionData(in.ReadBytes(size));
            QPainterPath path;
            for (const TRect& r : logical.Rects())
                path.addRect(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)));
            path.setFillRule(Qt::WindingFill);
            const TRegion device = AreaOf(DeviceTransform().map(path), Reach());
            LogBrush brush = s.Brush;
            if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
                std::optional<MetafileObject> stock = StockObject(brush_index);
                const MetafileObject* object =
                    brush_index & 0x80000000 ? (stock ? &*stock : nullptr) : Object(brush_index);
                const auto* chosen = object ? std::get_if<LogBrush>(object) : nullptr;
                if (!chosen) break;
                brush = *chosen;
            }
            if (type == EMR_INVERTRGN) {
                InvertRegion(device);
            } else if (type == EMR_FRAMERGN) {
                const int w = std::clamp(RoundClamped(std::abs(LengthToDevice(stroke.Width, false))), 1, 1 << 16);
                const int h = std::clamp(RoundClamped(std::abs(LengthToDevice(stroke.Height, true))), 1, 1 << 16);
                const TRegion inner = device.Moved(w, 0)
                                          .Intersected(device.Moved(-w, 0))
                                          .Intersected(device.Moved(0, h))
                                          .Intersected(device.Moved(0, -h));
                FillRegion(device.Subtracted(inner), brush);
            } else {
                FillRegion(device, brush);
            }
            break;
        }

        // Text and bitmaps.
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW: DrawText(record, type == EMR_EXTTEXTOUTW, 36); break;
        case EMR_POLYTEXTOUTA:
        case EMR_POLYTEXTOUTW: {
            in.Skip(16 + 4 + 8);  // bounds, graphics mode, scales
            const uint32_t count = in.Read<uint32_t>();
            // Each entry is a text as the single text record holds it, its offsets counted from the record.
            constexpr size_t kEntry = 40;
            in.Require(count, kEntry);
            for (uint32_t i = 0; i < count; ++i) DrawText(record, type == EMR_POLYTEXTOUTW, in.Position() + i * kEntry);
            break;
        }
        case EMR_SMALLTEXTOUT: DrawSmallText(record); break;
        case EMR_BITBLT:
        case EMR_STRETCHBLT:
        case EMR_MASKBLT:
        case EMR_PLGBLT:
        case EMR_STRETCHDIBITS:
        case EMR_SETDIBITSTODEVICE:
        case EMR_ALPHABLEND:
        case EMR_TRANSPARENTBLT: BlockTransfer(record, type); break;
        case EMR_GRADIENTFILL: GradientFill(record); break;
        default: break;
    }
}

}  // namespace reelpost::inline platform

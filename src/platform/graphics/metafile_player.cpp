// Reading the records and following the mapping and the plain state. Objects, clips, paths and figures are in
// metafile_objects.cpp and metafile_figures.cpp, the drawing itself in metafile_drawing.cpp.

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
    last_figure_.clear();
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
    const double sx = double(s.ViewportExt.Width) / (s.WindowExt.Width ? s.WindowExt.Width : 1);
    const double sy = double(s.ViewportExt.Height) / (s.WindowExt.Height ? s.WindowExt.Height : 1);
    return QTransform(sx, 0, 0, sy, s.ViewportOrg.X - s.WindowOrg.X * sx, s.ViewportOrg.Y - s.WindowOrg.Y * sy);
}

QTransform TMetafilePlayer::DeviceTransform() const {
    return QTransform(transform_[0], transform_[1], transform_[2], transform_[3], transform_[4], transform_[5]);
}

void TMetafilePlayer::FixIsotropic() {
    MetafileState& s = state_;
    if (s.MapMode != MM_ISOTROPIC || !s.WindowExt.Width || !s.WindowExt.Height) return;
    // A logical unit spans as many millimetres across as down: the viewport's longer side gives way.
    const EmfHeader& h = metafile_.Header();
    const double across =
        std::abs(double(s.ViewportExt.Width) * h.Millimeters.Width / (double(h.Device.Width) * s.WindowExt.Width));
    const double down =
        std::abs(double(s.ViewportExt.Height) * h.Millimeters.Height / (double(h.Device.Height) * s.WindowExt.Height));
    if (across == down || across == 0 || down == 0) return;
    int& side = across > down ? s.ViewportExt.Width : s.ViewportExt.Height;
    const int least = side < 0 ? -1 : 1;
    side = RoundClamped(side * (across > down ? down / across : across / down));
    if (side == 0) side = least;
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
    FixIsotropic();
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
    const TRegion current = state_.OwnClip ? *state_.OwnClip : whole;
    switch (mode) {
        case RGN_AND: state_.OwnClip = current.Intersected(region); break;
        case RGN_OR: state_.OwnClip = current.United(region); break;
        case RGN_XOR: state_.OwnClip = current.Subtracted(region).United(region.Subtracted(current)); break;
        case RGN_DIFF: state_.OwnClip = current.Subtracted(region); break;
        case RGN_COPY: state_.OwnClip = region; break;
        default: return;
    }
    BoundClip();
}

void TMetafilePlayer::BoundClip() {
    state_.Clip = state_.MetaClip && state_.OwnClip ? state_.OwnClip->Intersected(*state_.MetaClip)
                  : state_.OwnClip                  ? state_.OwnClip
                                                    : state_.MetaClip;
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
        case EMR_SETICMMODE:
        case EMR_SETLAYOUT:
        case EMR_REALIZEPALETTE:
        case EMR_SETPALETTEENTRIES:
        case EMR_RESIZEPALETTE: break;
        case EMR_SETMETARGN:
            // The clip becomes the meta region, and no clip is left within it.
            s.MetaClip = s.Clip;
            s.OwnClip.reset();
            break;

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
            FixIsotropic();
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
            FixIsotropic();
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
        case EMR_SETTEXTCOLOR: s.TextColor = ColorOf(in.Read<uint32_t>()); break;
        case EMR_SETBKCOLOR: s.BkColor = ColorOf(in.Read<uint32_t>()); break;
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
        default:
            if (!PlayObjectRecord(type, in, record) && !PlayClipOrPathRecord(type, in)) PlayFigureRecord(type, in);
            break;
    }
}

}  // namespace reelpost::inline platform

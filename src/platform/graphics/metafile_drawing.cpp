// The player's drawing: figures, paths, regions, text and block transfers, in the target's pixels.

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/base/byte_reader.h"
#include "platform/base/code_page.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/emf_fields.h"
#include "platform/graphics/metafile_dib.h"
#include "platform/graphics/metafile_player.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/graphics/raster_operation.h"

namespace reelpost::inline platform {
namespace {

/// Text longer than this is damaged.
constexpr uint32_t kMaxTextLength = 1 << 16;
/// Glyphs taller than this in pixels are not drawn: nothing of them would fit on a surface.
constexpr double kMaxGlyphPixels = 16384;
/// A broken line that reaches further than this is drawn whole, since its dashes alone would take too long.
constexpr double kMaxDashedExtent = 1 << 16;

/// The composition that stands for each binary raster operation, from R2_BLACK (1) to R2_WHITE (16).
constexpr QPainter::CompositionMode kRop2Modes[] = {
    QPainter::CompositionMode_SourceOver,       QPainter::RasterOp_NotSourceAndNotDestination,
    QPainter::RasterOp_NotSourceAndDestination, QPainter::RasterOp_NotSource,
    QPainter::RasterOp_SourceAndNotDestination, QPainter::RasterOp_NotDestination,
    QPainter::RasterOp_SourceXorDestination,    QPainter::RasterOp_NotSourceOrNotDestination,
    QPainter::RasterOp_SourceAndDestination,    QPainter::RasterOp_NotSourceXorDestination,
    QPainter::CompositionMode_Destination,      QPainter::RasterOp_NotSourceOrDestination,
    QPainter::CompositionMode_SourceOver,       QPainter::RasterOp_SourceOrNotDestination,
    QPainter::RasterOp_SourceOrDestination,     QPainter::CompositionMode_SourceOver,
};

QColor Opaque(TColor color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

/// The colour that a binary raster operation of a fixed result paints with; none for the others.
std::optional<QColor> FixedRopColor(int rop2) {
    if (rop2 == 1) return QColor(Qt::black);
    if (rop2 == 16) return QColor(Qt::white);
    return std::nullopt;
}

/// Cosmetic dashes in pixels, as the format's screen draws them.
QList<qreal> DashPattern(uint32_t style) {
    switch (style & PS_STYLE_MASK) {
        case PS_DASH: return {18, 6};
        case PS_DOT: return {3, 3};
        case PS_DASHDOT: return {9, 6, 3, 6};
        case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
        default: return {};
    }
}

void ApplyPathToFigure(std::vector<PathPoint>& out, const QPainterPath& path, bool& new_figure, bool continuing) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        uint8_t kind = PT_LINETO;
        if (e.isMoveTo()) {
            // A figure that goes on from the current position continues the last one.
            if (continuing && i == 0 && !new_figure) continue;
            kind = PT_MOVETO;
        } else if (e.isCurveTo() || e.type == QPainterPath::CurveToDataElement) {
            kind = PT_BEZIERTO;
        }
        out.push_back({e.x, e.y, kind});
        new_figure = false;
    }
}

/// The figure as a figure of a path of its own, after those that the points hold.
void AppendFigure(std::vector<PathPoint>& out, const QPainterPath& logical, bool closed) {
    bool new_figure = true;
    ApplyPathToFigure(out, logical, new_figure, /*continuing=*/false);
    if (closed && !out.empty()) out.back().Type |= PT_CLOSEFIGURE;
}

}  // namespace

// Figures and paths.

void TMetafilePlayer::Figure(const QPainterPath& logical, bool closed, bool fill, bool stroke) {
    if (state_.PathOpen) return AppendToPath(logical, closed);
    AppendFigure(last_figure_, logical, closed);
    QPainterPath device = DeviceTransform().map(logical);
    device.setFillRule(state_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    Render(device, fill, stroke);
}

void TMetafilePlayer::ContinueFigure(const QPainterPath& logical) {
    if (state_.PathOpen) {
        ApplyPathToFigure(state_.Path, logical, new_figure_, /*continuing=*/true);
        return;
    }
    AppendFigure(last_figure_, logical, false);
    Render(DeviceTransform().map(logical), false, true);
}

void TMetafilePlayer::AppendToPath(const QPainterPath& logical, bool closed) {
    AppendFigure(state_.Path, logical, closed);
    new_figure_ = true;
}

QPainterPath TMetafilePlayer::CurrentPath() const {
    QPainterPath path;
    const std::vector<PathPoint>& points = state_.Path;
    for (size_t i = 0; i < points.size(); ++i) {
        const PathPoint& p = points[i];
        const uint8_t kind = p.Type & ~PT_CLOSEFIGURE;
        if (kind == PT_MOVETO) {
            path.moveTo(p.X, p.Y);
        } else if (kind == PT_BEZIERTO && i + 2 < points.size()) {
            path.cubicTo(p.X, p.Y, points[i + 1].X, points[i + 1].Y, points[i + 2].X, points[i + 2].Y);
            i += 2;
        } else {
            path.lineTo(p.X, p.Y);
        }
        if (points[i].Type & PT_CLOSEFIGURE) path.closeSubpath();
    }
    return path;
}

void TMetafilePlayer::EndPathUse() {
    state_.Path.clear();
    state_.PathOpen = false;
    state_.PathClosed = false;
    new_figure_ = true;
}

// Drawing.

namespace {

/// Lends a painter on the target, clipped to the state's region, with the raster operation in force.
template <typename Draw>
void PaintOn(TCanvas* target, const MetafileState& state, Draw draw) {
    if (!target || state.Rop2 == 11) return;
    if (state.Clip && state.Clip->IsEmpty()) return;
    target->Paint(target->ClipRect(), [&](QPainter& painter) {
        if (state.Clip) painter.setClipRegion(ToQRegion(*state.Clip), Qt::IntersectClip);
        painter.setCompositionMode(kRop2Modes[state.Rop2 - 1]);
        draw(painter);
    });
}

/// The pixels that a painter fills of a path that is one rectangle along the axes; none for any other path. The
/// painter takes the corners to a 64th of a pixel and fills the pixels whose middles are at or right of and below the
/// top left corner, and left of and above the bottom right one.
std::optional<TRect> PixelBox(const QPainterPath& device) {
    if (device.elementCount() != 5 || !device.elementAt(0).isMoveTo()) return std::nullopt;
    std::array<QPointF, 5> corners;
    for (int i = 0; i < 5; ++i) {
        const QPainterPath::Element e = device.elementAt(i);
        corners[size_t(i)] = e;
        // Beyond this the painter's fixed point no longer holds the corners as they are.
        if (!(std::abs(e.x) <= 1 << 20 && std::abs(e.y) <= 1 << 20)) return std::nullopt;
        if (i == 0) continue;
        const QPointF from = corners[size_t(i - 1)];
        if (!e.isLineTo() || (from.x() != e.x && from.y() != e.y)) return std::nullopt;
    }
    // Each corner joined to the next along an axis, and opposite corners apart along both, make a rectangle.
    const auto apart = [&](size_t a, size_t b) {
        return corners[a].x() != corners[b].x() && corners[a].y() != corners[b].y();
    };
    if (corners[4].x() != corners[0].x() || corners[4].y() != corners[0].y() || !apart(0, 2) || !apart(1, 3))
        return std::nullopt;
    const auto [left, right] = std::minmax({corners[0].x(), corners[2].x()});
    const auto [top, bottom] = std::minmax({corners[0].y(), corners[2].y()});
    const auto edge = [](double at) { return int(std::floor(std::round(at * 64) / 64 + 0.5)); };
    return TRect{edge(left), edge(top), edge(right), edge(bottom)};
}

/// Combines a solid colour with the target's pixels within `area` under a binary raster operation, clipped as
/// `PaintOn` clips, straight on the pixels where they allow it. False where the target must be painted instead.
bool CombineOnPixels(TCanvas* target, const MetafileState& state, TRegion area, TColor color, int rop2) {
    TBitmap* bitmap = target ? target->Bitmap() : nullptr;
    if (!bitmap || bitmap->PixelFormat() != pf24bit || target->Scale() != 1) return false;
    if (state.Rop2 == 11) return true;
    if (state.Clip) area = area.Intersected(*state.Clip);
    area = area.Moved(-target->WindowOrigin.X, -target->WindowOrigin.Y);
    if (target->ClipRegion) area = area.Intersected(*target->ClipRegion);
    return ApplyBinaryRop(*bitmap, area, color, rop2);
}

/// The operation and colour that a painter fills a solid colour with under the state's raster operation.
int FillingRop(int rop2) { return rop2 == 1 || rop2 == 16 ? R2_COPYPEN : rop2; }

}  // namespace

void TMetafilePlayer::Render(const QPainterPath& device, bool fill, bool stroke) {
    const MetafileState& s = state_;
    const std::optional<QColor> fixed = FixedRopColor(s.Rop2);
    // A rectangle of one colour is combined with the pixels it covers, as a painter would, without one.
    if (fill && !s.Brush.IsNull() && (fixed || s.Brush.Style == BS_SOLID)) {
        const std::optional<TRect> box = PixelBox(device);
        if (box && CombineOnPixels(target_, s, *box, fixed ? ToColor(*fixed) : s.Brush.Color, FillingRop(s.Rop2)))
            fill = false;
    }
    PaintOn(target_, s, [&](QPainter& painter) {
        if (fill && !s.Brush.IsNull()) {
            const QBrush brush = MakeBrush(s.Brush, s.TextColor, s.BkColor, s.BkMode == OPAQUE);
            painter.setBrushOrigin(RoundClamped(ToDevice(s.BrushOrg.X, s.BrushOrg.Y).X),
                                   RoundClamped(ToDevice(s.BrushOrg.X, s.BrushOrg.Y).Y));
            painter.fillPath(device, fixed ? QBrush(*fixed) : brush);
        }
        if (stroke && !s.Pen.IsNull()) {
            // A line at a whole coordinate covers the pixels that start there, as on the format's screens.
            const QPainterPath outline = device.translated(0.5, 0.5);
            const double scale = std::sqrt(std::abs(DeviceTransform().determinant()));
            const bool geometric = (s.Pen.Style & PS_GEOMETRIC) || s.Pen.Width > 1;
            // A pen wider than any surface draws as one just wider than that.
            const double width = geometric && std::isfinite(s.Pen.Width * scale)
                                     ? std::clamp(s.Pen.Width * scale, 1.0, kMaxDashedExtent)
                                     : 1.0;
            QPen pen(fixed ? *fixed : Opaque(s.Pen.Color));
            pen.setWidthF(width);
            pen.setCosmetic(!geometric);
            const uint32_t cap = s.Pen.Style & PS_ENDCAP_MASK, join = s.Pen.Style & PS_JOIN_MASK;
            pen.setCapStyle(cap == PS_ENDCAP_FLAT     ? Qt::FlatCap
                            : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                      : Qt::RoundCap);
            pen.setJoinStyle(join == PS_JOIN_MITER   ? Qt::MiterJoin
                             : join == PS_JOIN_BEVEL ? Qt::BevelJoin
                                                     : Qt::RoundJoin);
            pen.setMiterLimit(s.MiterLimit);
            QList<qreal> dashes = DashPattern(s.Pen.Style);
            if ((s.Pen.Style & PS_STYLE_MASK) == PS_USERSTYLE)
                for (const uint32_t d : s.Pen.Dashes)
                    dashes.push_back(std::isfinite(d * scale) ? std::clamp(d * scale, 1.0, kMaxDashedExtent) : 1.0);
            const QRectF extent = outline.controlPointRect();
            if (extent.width() > kMaxDashedExtent || extent.height() > kMaxDashedExtent) dashes.clear();
            if (dashes.size() % 2 == 0 && !dashes.empty()) {
                for (qreal& d : dashes) d /= width;
                pen.setDashPattern(dashes);
                // The gaps of a broken line show the background in the opaque mode.
                if (s.BkMode == OPAQUE && !geometric) {
                    QPen gaps(Opaque(s.BkColor), width);
                    gaps.setCosmetic(true);
                    painter.strokePath(outline, gaps);
                }
            }
            painter.strokePath(outline, pen);
        }
    });
}

void TMetafilePlayer::FillRegion(const TRegion& region, const LogBrush& brush) {
    const MetafileState& s = state_;
    if (brush.Style == BS_SOLID && CombineOnPixels(target_, s, region, brush.Color, FillingRop(s.Rop2))) return;
    PaintOn(target_, s, [&](QPainter& painter) {
        painter.setClipRegion(ToQRegion(region), Qt::IntersectClip);
        painter.setBrushOrigin(RoundClamped(ToDevice(s.BrushOrg.X, s.BrushOrg.Y).X),
                               RoundClamped(ToDevice(s.BrushOrg.X, s.BrushOrg.Y).Y));
        painter.fillRect(ToQRect(region.Bounds()), MakeBrush(brush, s.TextColor, s.BkColor, s.BkMode == OPAQUE));
    });
}

void TMetafilePlayer::InvertRegion(const TRegion& region) {
    MetafileState inverting = state_;
    inverting.Rop2 = 6;  // not the destination
    if (CombineOnPixels(target_, inverting, region, clWhite, inverting.Rop2)) return;
    PaintOn(target_, inverting, [&](QPainter& painter) {
        painter.setClipRegion(ToQRegion(region), Qt::IntersectClip);
        painter.fillRect(ToQRect(region.Bounds()), Qt::white);
    });
}

void TMetafilePlayer::SetPixel(TPoint logical, TColor color) {
    if (state_.PathOpen) return;
    const DevicePoint p = ToDevice(logical.X, logical.Y);
    MetafileState copy = state_;
    copy.Rop2 = R2_COPYPEN;
    PaintOn(target_, copy, [&](QPainter& painter) {
        painter.fillRect(QRectF(std::floor(p.X), std::floor(p.Y), 1, 1), Opaque(color));
    });
}

void TMetafilePlayer::FloodFill(TPoint logical, TColor color, uint32_t mode) {
    TBitmap* bitmap = target_ ? target_->Bitmap() : nullptr;
    if (!bitmap || state_.PathOpen) return;
    const TPoint seed = ToDevicePixel(logical) - target_->WindowOrigin;
    const TRect area = state_.Clip ? state_.Clip->Bounds()
                                         .Moved(-target_->WindowOrigin.X, -target_->WindowOrigin.Y)
                                         .Intersected(bitmap->Bounds())
                                   : bitmap->Bounds();
    const TRegion fill = FloodRegion(*bitmap, area, seed, color, /*surface=*/mode == 1);
    FillRegion(fill.Moved(target_->WindowOrigin.X, target_->WindowOrigin.Y), state_.Brush);
}

// Text.

namespace {

QFont MakeFont(const LogFont& logical, double pixel_height) {
    QFont font = ToQFont(TFont{.Name = logical.FaceName.empty() ? u"Arial" : logical.FaceName});
    font.setPixelSize(std::max(1, int(std::lround(std::abs(pixel_height)))));
    if (pixel_height > 0) {
        // A positive height is that of the cell, ascent and descent together.
        const QFontMetricsF metrics(font);
        if (metrics.height() > 0)
            font.setPixelSize(std::max(1, int(std::lround(pixel_height * font.pixelSize() / metrics.height()))));
    }
    font.setWeight(QFont::Weight(std::clamp(logical.Weight ? logical.Weight : 400, 1, 1000)));
    font.setItalic(logical.Italic);
    font.setUnderline(logical.Underline);
    font.setStrikeOut(logical.StrikeOut);
    font.setKerning(false);
    return font;
}

/// From the font's table of maximum profile; none when it lacks one.
uint32_t GlyphCount(const QRawFont& font) {
    const QByteArray table = font.fontTable("maxp");
    if (table.size() < 6) return 0;
    return uint32_t(uint8_t(table[4])) << 8 | uint8_t(table[5]);
}

}  // namespace

void TMetafilePlayer::DrawText(ByteSpan record, bool wide, size_t text_offset) {
    ByteReader in(record);
    in.Seek(8);
    in.Skip(16);  // bounds
    in.Skip(4);   // graphics mode
    const float x_scale = in.Read<float>(), y_scale = in.Read<float>();
    (void)x_scale;
    (void)y_scale;
    in.Seek(text_offset);
    const TPoint reference = ReadPoint(in);
    const uint32_t count = in.Read<uint32_t>();
    const uint32_t string_offset = in.Read<uint32_t>();
    const uint32_t options = in.Read<uint32_t>();
    const TRect rect = ReadRect(in);
    const uint32_t dx_offset = in.Read<uint32_t>();
    if (count > kMaxTextLength) return;

    ByteReader text(record);
    text.Seek(string_offset);
    std::u16string chars;
    if (wide) {
        text.Require(count, 2);
        for (uint32_t i = 0; i < count; ++i) chars.push_back(char16_t(text.Read<uint16_t>()));
    } else {
        chars = DecodeCodePage(text.ReadText(count), kWindows1252);
    }
    std::vector<double> advances;
    if (dx_offset) {
        const int per_char = options & ETO_PDY ? 2 : 1;
        ByteReader dx(record);
        dx.Seek(dx_offset);
        dx.Require(uint64_t(count) * per_char, 4);
        for (uint32_t i = 0; i < count; ++i) {
            advances.push_back(dx.Read<int32_t>());
            if (per_char == 2) dx.Skip(4);
        }
    }
    DrawTextRun(chars, reference, options, rect, advances, (options & ETO_GLYPH_INDEX) != 0);
}

void TMetafilePlayer::DrawSmallText(ByteSpan record) {
    ByteReader in(record);
    in.Skip(8);
    const TPoint reference = ReadPoint(in);
    const uint32_t count = in.Read<uint32_t>();
    const uint32_t options = in.Read<uint32_t>();
    in.Skip(12);  // graphics mode and scales
    // The rectangle is there unless the flag says it is not; 8-bit characters follow, or 16-bit ones.
    TRect rect;
    if (!(options & ETO_NO_RECT)) rect = ReadRect(in);
    if (count > kMaxTextLength) return;
    std::u16string chars;
    if (options & ETO_SMALL_CHARS) {
        chars = DecodeCodePage(in.ReadText(count), kWindows1252);
        if (options & ETO_GLYPH_INDEX) {
            chars.clear();
            in.Seek(in.Position() - count);
            for (uint32_t i = 0; i < count; ++i) chars.push_back(in.Read<uint8_t>());
        }
    } else {
        in.Require(count, 2);
        for (uint32_t i = 0; i < count; ++i) chars.push_back(char16_t(in.Read<uint16_t>()));
    }
    DrawTextRun(chars, reference, options & ~ETO_NO_RECT, rect, {}, (options & ETO_GLYPH_INDEX) != 0);
}

void TMetafilePlayer::DrawTextRun(const std::u16string& chars, TPoint reference, uint32_t options, const TRect& rect,
                                  const std::vector<double>& advances, bool glyph_indexes) {
    MetafileState& s = state_;
    const bool update = (s.TextAlign & TA_UPDATECP) != 0;
    const TPoint origin = update ? s.CurrentPosition : reference;
    const QTransform to_device = DeviceTransform();

    // The font's size and angle follow the mapping of its logical units.
    const double y_scale = std::hypot(to_device.m21(), to_device.m22());
    const double x_scale = std::hypot(to_device.m11(), to_device.m12());
    const double pixel_height = (s.Font.Height == 0 ? 16 : s.Font.Height) * y_scale;
    if (!std::isfinite(pixel_height) || std::abs(pixel_height) > kMaxGlyphPixels) return;
    const QFont font = MakeFont(s.Font, pixel_height);
    const QFontMetricsF metrics(font);
    // Text stands upright and reads forwards on the target whatever the mapping flips, by its extents or by its
    // world transform; only a world transform that turns the axes turns it.
    const bool turns = std::abs(to_device.m12()) + std::abs(to_device.m21()) >
                       1e-6 * (std::abs(to_device.m11()) + std::abs(to_device.m22()));
    const double mapping_angle = turns ? std::atan2(to_device.m12(), to_device.m11()) * 180 / std::numbers::pi : 0;
    // The escapement turns the baseline counter-clockwise in logical units, which a mapping that flips one axis
    // shows clockwise; a painter turns clockwise.
    const double turn = to_device.determinant() < 0 ? -1 : 1;
    const double angle = mapping_angle - turn * s.Font.Escapement / 10.0;

    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return;
    QList<quint32> glyphs;
    if (glyph_indexes) {
        // Indexes that the font does not have show as its missing glyph.
        const uint32_t glyph_count = GlyphCount(raw);
        for (const char16_t c : chars) glyphs.push_back(c < glyph_count ? c : 0);
    } else {
        const QString qtext = ToQString(std::u16string_view(chars));
        glyphs = raw.glyphIndexesForString(qtext);
    }
    // A font of a width of its own is the font of its height, stretched until its characters are that wide on
    // average.
    double stretch = 1;
    if (s.Font.Width != 0 && metrics.averageCharWidth() > 0)
        stretch = std::clamp(std::abs(double(s.Font.Width)) * x_scale / metrics.averageCharWidth(), 0.01, 100.0);
    // Positions along the baseline in device pixels, from the reference point, before the stretch.
    QList<QPointF> positions;
    double pen = 0;
    const QList<QPointF> natural = raw.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions.push_back(QPointF(pen / stretch, 0));
        pen += size_t(i) < advances.size() ? advances[size_t(i)] * x_scale : natural.value(i).x() * stretch;
    }
    const double width = pen;
    double dx = 0;
    if ((s.TextAlign & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (s.TextAlign & TA_RIGHT)
        dx = -width;
    double dy = 0;
    if ((s.TextAlign & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if (s.TextAlign & TA_BOTTOM)
        dy = -metrics.descent();
    else
        dy = metrics.ascent();

    const DevicePoint at = ToDevice(origin.X, origin.Y);
    if (update) {
        // The current position moves along the baseline by the text's width, in logical units, which run
        // backwards where the mapping flips them.
        const double logical = x_scale > 0 ? (turns || to_device.m11() > 0 ? 1 : -1) * width / x_scale : 0;
        const int sign = (s.TextAlign & TA_CENTER) == TA_CENTER ? 0 : (s.TextAlign & TA_RIGHT) ? -1 : 1;
        s.CurrentPosition.X = RoundClamped(s.CurrentPosition.X + sign * logical);
    }
    if (s.PathOpen || !target_) return;

    PaintOn(target_, s, [&](QPainter& painter) {
        if ((options & ETO_OPAQUE) && !rect.IsEmpty()) {
            QPainterPath box;
            box.addRect(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)));
            painter.fillPath(to_device.map(box), Opaque(s.BkColor));
        }
        if ((options & ETO_CLIPPED) && !rect.IsEmpty()) {
            QPainterPath box;
            box.addRect(QRectF(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom)));
            painter.setClipPath(to_device.map(box), Qt::IntersectClip);
        }
        painter.translate(at.X, at.Y);
        painter.rotate(angle);
        painter.translate(dx, dy);
        // Text of no characters only fills its rectangle.
        if (glyphs.isEmpty()) return;
        if (s.BkMode == OPAQUE && !(options & ETO_OPAQUE))
            painter.fillRect(QRectF(0, -metrics.ascent(), width, metrics.height()), Opaque(s.BkColor));
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        run.setStrikeOut(s.Font.StrikeOut);
        painter.setPen(Opaque(s.TextColor));
        painter.save();
        painter.scale(stretch, 1);
        painter.drawGlyphRun(QPointF(0, 0), run);
        painter.restore();
        // The painter leaves out the underline of a run of glyphs: it goes below the baseline, the text's width.
        if (s.Font.Underline) {
            const double thickness = std::max(1.0, metrics.lineWidth());
            painter.fillRect(QRectF(0, metrics.underlinePos(), width, thickness), Opaque(s.TextColor));
        }
    });
}

// Block transfers.

void TMetafilePlayer::BlockTransfer(ByteSpan record, uint32_t type) {
    ByteReader in(record);
    in.Skip(8 + 16);
    TRect dest;  // x, y, width, height in logical units
    TRect source;
    uint32_t rop = SRCCOPY;
    uint32_t off_bmi = 0, cb_bmi = 0, off_bits = 0, cb_bits = 0;
    uint32_t blend = 0;
    std::optional<TColor> transparent;
    QImage mask;
    // The band of rows that a transfer to the device carries.
    uint32_t first_scan = 0, scans = 0;
    switch (type) {
        case EMR_STRETCHDIBITS:
        case EMR_SETDIBITSTODEVICE: {
            dest.Left = in.Read<int32_t>();
            dest.Top = in.Read<int32_t>();
            source.Left = in.Read<int32_t>();
            source.Top = in.Read<int32_t>();
            source.Right = in.Read<int32_t>();
            source.Bottom = in.Read<int32_t>();
            off_bmi = in.Read<uint32_t>();
            cb_bmi = in.Read<uint32_t>();
            off_bits = in.Read<uint32_t>();
            cb_bits = in.Read<uint32_t>();
            in.Skip(4);  // usage
            if (type == EMR_STRETCHDIBITS) {
                rop = in.Read<uint32_t>();
                dest.Right = in.Read<int32_t>();
                dest.Bottom = in.Read<int32_t>();
            } else {
                dest.Right = source.Right;
                dest.Bottom = source.Bottom;
                first_scan = in.Read<uint32_t>();
                scans = in.Read<uint32_t>();
            }
            break;
        }
        case EMR_PLGBLT: return Parallelogram(record);
        default: {
            dest.Left = in.Read<int32_t>();
            dest.Top = in.Read<int32_t>();
            dest.Right = in.Read<int32_t>();
            dest.Bottom = in.Read<int32_t>();
            rop = in.Read<uint32_t>();
            source.Left = in.Read<int32_t>();
            source.Top = in.Read<int32_t>();
            in.Skip(24);  // the source's transform
            in.Skip(4);   // its background colour
            in.Skip(4);   // usage
            off_bmi = in.Read<uint32_t>();
            cb_bmi = in.Read<uint32_t>();
            off_bits = in.Read<uint32_t>();
            cb_bits = in.Read<uint32_t>();
            // A transfer without a size of its own takes the destination's, from its source corner onwards.
            source.Right = RoundClamped(std::abs(double(dest.Right)));
            source.Bottom = RoundClamped(std::abs(double(dest.Bottom)));
            if (type != EMR_BITBLT && type != EMR_MASKBLT) {
                source.Right = in.Read<int32_t>();
                source.Bottom = in.Read<int32_t>();
            }
            if (type == EMR_MASKBLT) {
                // The mask's corner, its colour usage, and its bitmap, all within this record.
                in.Skip(8 + 4);
                const uint32_t off_mask = in.Read<uint32_t>(), cb_mask = in.Read<uint32_t>();
                const uint32_t off_mask_bits = in.Read<uint32_t>(), cb_mask_bits = in.Read<uint32_t>();
                if (cb_mask) mask = ReadRecordDib(record, off_mask, cb_mask, off_mask_bits, cb_mask_bits);
            }
            if (type == EMR_ALPHABLEND) {
                blend = rop;
                rop = SRCCOPY;
            }
            if (type == EMR_TRANSPARENTBLT) {
                transparent = rop & 0xFFFFFF;
                rop = SRCCOPY;
            }
            break;
        }
    }
    if (state_.PathOpen || !target_ || dest.Right == 0 || dest.Bottom == 0) return;

    QImage image;
    const bool band = type == EMR_SETDIBITSTODEVICE;
    // A destination that runs backwards on an axis mirrors the picture on it, as its logical units run; where the
    // mapping flips that axis as well, the picture stands upright on the target.
    const bool mirror_x = !band && dest.Right < 0, mirror_y = !band && dest.Bottom < 0;
    QRectF box = QRectF(dest.Left, dest.Top, dest.Right, dest.Bottom).normalized();
    if (cb_bmi) {
        if (band && (scans == 0 || scans > uint32_t(INT32_MAX) || first_scan > uint32_t(INT32_MAX))) return;
        image =
            ReadRecordDib(record, off_bmi, cb_bmi, off_bits, cb_bits, type == EMR_ALPHABLEND, band ? int(scans) : 0);
        if (image.isNull()) return;
        // The source rectangle counts rows from the top of the picture; a transfer to the device counts them as
        // the picture stores them, from the bottom unless it is stored top down, and its pixels hold only the
        // band of rows that starts at its first scan.
        int64_t top = source.Top;
        if (band) {
            const int64_t rows = image.height();
            top = BottomUpDib(record, off_bmi) ? int64_t(first_scan) + rows - source.Top - source.Bottom
                                               : int64_t(source.Top) - first_scan;
        }
        const TRect wanted =
            TRect{source.Left, RoundClamped(double(top)), RoundClamped(double(source.Left) + source.Right),
                  RoundClamped(double(top) + source.Bottom)}
                .Normalized();
        const QRect part = ToQRect(wanted.Intersected({0, 0, image.width(), image.height()}));
        if (part.isEmpty()) return;
        // Pixel for pixel, what the band lacks is left out rather than stretched over.
        if (band)
            box = QRectF(dest.Left + part.left() - wanted.Left, dest.Top + part.top() - wanted.Top, part.width(),
                         part.height());
        image = image.copy(part).mirrored(mirror_x, mirror_y);
        if (transparent) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            const QRgb key = qRgb(GetRValue(*transparent), GetGValue(*transparent), GetBValue(*transparent));
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if ((row[x] | 0xFF000000) == key) row[x] = 0;
            }
        }
    }
    const QTransform to_device = DeviceTransform();
    const bool simple = to_device.type() <= QTransform::TxScale;
    const bool uses_source = RopUsesSource(rop);
    if (uses_source && image.isNull()) return;

    if ((rop == SRCCOPY && mask.isNull()) || type == EMR_ALPHABLEND || type == EMR_TRANSPARENTBLT || !simple) {
        if (image.isNull()) return;
        MetafileState copy = state_;
        copy.Rop2 = R2_COPYPEN;
        PaintOn(target_, copy, [&](QPainter& painter) {
            painter.setTransform(to_device, true);
            if (type == EMR_ALPHABLEND) {
                painter.setOpacity(((blend >> 16) & 0xFF) / 255.0);
                if (!((blend >> 24) & 1)) {
                    image = image.convertToFormat(QImage::Format_RGB32);
                } else {
                    // A source with its own alpha holds colours already multiplied by it.
                    image = image.convertToFormat(QImage::Format_ARGB32);
                    QImage premultiplied(image.size(), QImage::Format_ARGB32_Premultiplied);
                    for (int y = 0; y < image.height(); ++y) {
                        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                        auto* to = reinterpret_cast<QRgb*>(premultiplied.scanLine(y));
                        for (int x = 0; x < image.width(); ++x) {
                            const int a = qAlpha(from[x]);
                            to[x] = qRgba(std::min(qRed(from[x]), a), std::min(qGreen(from[x]), a),
                                          std::min(qBlue(from[x]), a), a);
                        }
                    }
                    image = std::move(premultiplied);
                }
            }
            painter.drawImage(box, image);
        });
        return;
    }
    // Any other operation combines source, brush and destination pixel by pixel, on the target's axes.
    TBitmap* bitmap = target_->Bitmap();
    if (!bitmap) return;
    const bool flip_x = to_device.m11() < 0, flip_y = to_device.m22() < 0;
    if (!image.isNull()) image = image.mirrored(flip_x, flip_y);
    if (!mask.isNull()) mask = mask.mirrored(mirror_x != flip_x, mirror_y != flip_y);
    const QRectF mapped = to_device.mapRect(box);
    const TRect reach = TRect{RoundClamped(std::floor(mapped.left())), RoundClamped(std::floor(mapped.top())),
                              RoundClamped(std::ceil(mapped.right())), RoundClamped(std::ceil(mapped.bottom()))}
                            .Moved(-target_->WindowOrigin.X, -target_->WindowOrigin.Y);
    const QRect device(QPoint(reach.Left, reach.Top), QPoint(reach.Right - 1, reach.Bottom - 1));
    TRegion area = TRegion(reach).Intersected(bitmap->Bounds());
    if (state_.Clip) area = area.Intersected(state_.Clip->Moved(-target_->WindowOrigin.X, -target_->WindowOrigin.Y));
    const QImage pattern = BrushImage(state_.Brush, state_.TextColor, state_.BkColor, state_.BkMode == OPAQUE);
    const DevicePoint origin = ToDevice(state_.BrushOrg.X, state_.BrushOrg.Y);
    ApplyTernaryRop(*bitmap, area, device, image, pattern,
                    TPoint{RoundClamped(origin.X), RoundClamped(origin.Y)} - target_->WindowOrigin, rop, mask);
}

void TMetafilePlayer::Parallelogram(ByteSpan record) {
    ByteReader in(record);
    in.Skip(8 + 16);
    // The corners that the source's top left, top right and bottom left go to.
    const TPoint corners[3] = {ReadPoint(in), ReadPoint(in), ReadPoint(in)};
    const TRect source = ReadRect(in);  // x, y, width and height
    in.Skip(24 + 4 + 4);                // the source's transform, background and colour usage
    const uint32_t off_bmi = in.Read<uint32_t>(), cb_bmi = in.Read<uint32_t>();
    const uint32_t off_bits = in.Read<uint32_t>(), cb_bits = in.Read<uint32_t>();
    in.Skip(12);  // the mask's corner and colour usage
    const uint32_t off_mask = in.Read<uint32_t>(), cb_mask = in.Read<uint32_t>();
    const uint32_t off_mask_bits = in.Read<uint32_t>(), cb_mask_bits = in.Read<uint32_t>();
    if (state_.PathOpen || !target_ || source.Right == 0 || source.Bottom == 0) return;
    QImage image = ReadRecordDib(record, off_bmi, cb_bmi, off_bits, cb_bits);
    if (image.isNull()) return;
    // A source that runs backwards names the same pixels as one that runs forwards, as in a stretched transfer.
    const TRect part = TRect{source.Left, source.Top, RoundClamped(double(source.Left) + source.Right),
                             RoundClamped(double(source.Top) + source.Bottom)}
                           .Normalized()
                           .Intersected({0, 0, image.width(), image.height()});
    if (part.IsEmpty()) return;
    image = image.copy(ToQRect(part)).convertToFormat(QImage::Format_ARGB32);
    // Where a mask is given, only its light pixels are drawn.
    if (cb_mask) {
        const QImage mask = ReadRecordDib(record, off_mask, cb_mask, off_mask_bits, cb_mask_bits);
        if (!mask.isNull()) {
            const QImage chooser = mask.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                const auto* mask_row = reinterpret_cast<const QRgb*>(
                    chooser.constScanLine(int(int64_t(y) * chooser.height() / image.height())));
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(mask_row[int64_t(x) * chooser.width() / image.width()]) < 128) row[x] = 0;
            }
        }
    }
    const double w = image.width(), h = image.height();
    const QTransform place((corners[1].X - corners[0].X) / w, (corners[1].Y - corners[0].Y) / w,
                           (corners[2].X - corners[0].X) / h, (corners[2].Y - corners[0].Y) / h, corners[0].X,
                           corners[0].Y);
    MetafileState copy = state_;
    copy.Rop2 = R2_COPYPEN;
    PaintOn(target_, copy, [&](QPainter& painter) {
        painter.setTransform(place * DeviceTransform(), true);
        painter.drawImage(QPointF(0, 0), image);
    });
}

void TMetafilePlayer::GradientFill(ByteSpan record) {
    ByteReader in(record);
    in.Skip(8 + 16);
    const uint32_t vertices = in.Read<uint32_t>();
    const uint32_t shapes = in.Read<uint32_t>();
    const uint32_t mode = in.Read<uint32_t>();
    in.Require(vertices, 16);
    struct Vertex {
        QPointF at;
        QColor color;
    };
    std::vector<Vertex> v(vertices);
    for (Vertex& vertex : v) {
        const int x = in.Read<int32_t>(), y = in.Read<int32_t>();
        const int r = in.Read<uint16_t>() >> 8, g = in.Read<uint16_t>() >> 8, b = in.Read<uint16_t>() >> 8;
        in.Skip(2);
        const DevicePoint p = ToDevice(x, y);
        vertex = {QPointF(p.X, p.Y), QColor(r, g, b)};
    }
    if (state_.PathOpen) return;
    const bool triangles = mode == 2;
    in.Require(shapes, triangles ? 12 : 8);
    for (uint32_t i = 0; i < shapes; ++i) {
        const uint32_t a = in.Read<uint32_t>(), b = in.Read<uint32_t>();
        const uint32_t c = triangles ? in.Read<uint32_t>() : 0;
        if (a >= vertices || b >= vertices || c >= vertices) continue;
        if (triangles) {
            if (TBitmap* bitmap = target_ ? target_->Bitmap() : nullptr) {
                const TPoint shift = target_->WindowOrigin;
                const auto local = [&](const Vertex& vertex) {
                    return GradientVertex{vertex.at.x() - shift.X, vertex.at.y() - shift.Y, ToColor(vertex.color)};
                };
                const TRegion clip = state_.Clip ? state_.Clip->Moved(-shift.X, -shift.Y) : TRegion(bitmap->Bounds());
                FillGradientTriangle(*bitmap, clip, local(v[a]), local(v[b]), local(v[c]));
            }
            continue;
        }
        const QRectF box = QRectF(v[a].at, v[b].at).normalized();
        QLinearGradient gradient(v[a].at,
                                 mode == 0 ? QPointF(v[b].at.x(), v[a].at.y()) : QPointF(v[a].at.x(), v[b].at.y()));
        gradient.setColorAt(0, v[a].color);
        gradient.setColorAt(1, v[b].color);
        PaintOn(target_, state_, [&](QPainter& painter) { painter.fillRect(box, gradient); });
    }
}

}  // namespace reelpost::inline platform

#include <QPainter>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include "image/core/drawing/raster_canvas.h"
#include "image/core/filters/alpha_effects.h"
#include "image/core/support/angles.h"
#include "image/views/desktop.h"
#include "image/views/vector_view.h"
#include "platform/base/code_page.h"
#include "platform/base/scope_exit.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::image {

namespace {

using std::numbers::pi;

constexpr int kUnsetExtent = 2000000000;
/// Text surroundings that join the drawn extent of rulers and angles.
constexpr int kLabelMargin = 15;

constexpr std::array<std::u16string_view, 8> kUnitNames{u"pixels", u"inches", u"km",      u"mt",
                                                        u"cm",     u"mm",     u"microns", u"nanometers"};
/// Units in an inch, for every unit but pixels.
constexpr std::array<double, 8> kUnitsPerInch{0, 1, 0.0000254, 0.0254, 2.54, 25.4, 25400, 25400000};

TColor Gray(int level) { return RGB(level, level, level); }

void Widen(TRect& extent, const TRect& rect) {
    const TRect r = rect.Normalized();
    extent.Left = std::min(extent.Left, r.Left);
    extent.Top = std::min(extent.Top, r.Top);
    extent.Right = std::max(extent.Right, r.Right);
    extent.Bottom = std::max(extent.Bottom, r.Bottom);
}

void Widen(TRect& extent, TPoint point) { Widen(extent, TRect{point.X, point.Y, point.X, point.Y}); }

/// Blue, green and red of a pixel of a 24- or 32-bit bitmap.
uint8_t* PixelBytes(TBitmap& bitmap, int x, int y) {
    return bitmap.ScanLine(y) + size_t(x) * (bitmap.PixelFormat() == pf32bit ? 4 : 3);
}

/// How far a ruler's tick and its number reach from the ruler, beyond the ticks' scaled length, in pixels.
constexpr double kRulerReach = 200;

/// Images are drawn onto 24-bit pixels: a 32-bit destination lends the pixels under `target` to a 24-bit copy, which
/// `draw` paints at the matching place, and takes them back.
template <typename Draw>
void DrawOnRgbCopy(TBitmap& dest, const TRect& target, Draw draw) {
    const TRect area = target.Intersected({0, 0, dest.Width(), dest.Height()});
    if (area.IsEmpty()) return;
    TBitmap part(area.Width(), area.Height(), pf24bit);
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            std::memcpy(PixelBytes(part, x, y), PixelBytes(dest, area.Left + x, area.Top + y), 3);
    draw(part,
         TRect{target.Left - area.Left, target.Top - area.Top, target.Right - area.Left, target.Bottom - area.Top});
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            std::memcpy(PixelBytes(dest, area.Left + x, area.Top + y), PixelBytes(part, x, y), 3);
}

/// The image's own alpha as grey, or white where it has none.
TRasterBitmap CoverageOf(const TRasterBitmap& image) {
    TRasterBitmap coverage(image.Width(), image.Height(), ra24RGB);
    const TRasterBitmap* alpha = image.AlphaChannel();
    const bool complete =
        alpha && alpha->PixelFormat() == ra8g && alpha->Width() >= image.Width() && alpha->Height() >= image.Height();
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const uint8_t a = complete ? alpha->GetPixelByte(x, y) : 255;
            coverage.SetPixelRGB(x, y, {.B = a, .G = a, .R = a});
        }
    return coverage;
}

/// Text through a painter, turned counter-clockwise by `tenths` of a degree round (x, y), which is its top left, or
/// with `baseline_centre` the middle of its baseline.
void DrawTurnedText(TCanvas& canvas, int x, int y, int tenths, std::u16string_view text, bool baseline_centre) {
    const TFont font = canvas.Font;
    const TRect everywhere{-kUnsetExtent, -kUnsetExtent, kUnsetExtent, kUnsetExtent};
    canvas.Paint(everywhere, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(ToQFont(font));
        painter.setPen(ToQColor(font.Color));
        painter.translate(x, y);
        painter.rotate(-tenths / 10.0);
        const QFontMetrics metrics(painter.font());
        const QString string = ToQString(text);
        if (baseline_centre)
            painter.drawText(QPointF(-metrics.horizontalAdvance(string) / 2.0, 0), string);
        else
            painter.drawText(QPointF(0, metrics.ascent()), string);
    });
}

}  // namespace

// ==== Units ====

double TImageVectorView::UnitScaleX(TRasterUnits unit) const {
    double ux, uy;
    ComputeUnitScale(ux, uy, unit);
    return ux;
}

double TImageVectorView::UnitScaleY(TRasterUnits unit) const {
    double ux, uy;
    ComputeUnitScale(ux, uy, unit);
    return uy;
}

void TImageVectorView::ComputeUnitScale(double& ux, double& uy, TRasterUnits unit) const {
    if (unit == rauPIXELS || unit >= kUnitsPerInch.size()) {
        ux = uy = 1;
    } else {
        ux = kUnitsPerInch[unit] / std::max(DpiX(), 1);
        uy = kUnitsPerInch[unit] / std::max(DpiY(), 1);
    }
    ux *= measure_scale_;
    uy *= measure_scale_;
}

std::u16string TImageVectorView::FormatNumber(double value) const {
    const int digits = std::clamp(float_digits_, 0, std::clamp(float_precision_, 0, 18));
    std::array<char, 400> buffer;
    const auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, digits).ptr;
    return std::u16string(buffer.data(), end);
}

std::u16string TImageVectorView::FormatMeasure(double value, TRasterUnits unit) const {
    return FormatNumber(value) + u" " + std::u16string(kUnitNames[std::min<size_t>(unit, kUnitNames.size() - 1)]);
}

// ==== The pipeline ====

namespace {

/// Ends the fast drawing once the button is up; apart from the image view's own timers.
constexpr int kFastModeTimer = 0x7645, kFastModeInterval = 50;

}  // namespace

void TImageVectorView::Paint(TCanvas& canvas) {
    if (!FastMode && IsPrimaryMouseButtonDown()) {
        FastMode = true;
        SetTimer(kFastModeTimer, kFastModeInterval);
    }
    TImageView::Paint(canvas);
}

void TImageVectorView::TimerFired(int id) {
    if (id != kFastModeTimer) return TImageView::TimerFired(id);
    if (IsPrimaryMouseButtonDown()) return;
    KillTimer(kFastModeTimer);
    FastMode = false;
    Update();
}

void TImageVectorView::RenderLayers(TRasterBitmap& dest, bool draw_boxes, bool draw_background, const TRect* clip) {
    TImageView::RenderLayers(dest, draw_boxes, draw_background, clip);
    TBitmap& target = dest.GetPlatformBitmap();
    if (object_list_.empty() || target.PixelFormat() == pf32bit) return DrawObjectsOnBitmap(target, draw_boxes);
    // Smooth drawing blends fastest into 32-bit pixels, so the objects go over a copy of that depth.
    const TRect all{0, 0, target.Width(), target.Height()};
    if (wide_buffer_.Width() != all.Right || wide_buffer_.Height() != all.Bottom)
        wide_buffer_ = TBitmap(all.Right, all.Bottom, pf32bit);
    wide_buffer_.Canvas().CopyRect(all, target, all);
    DrawObjectsOnBitmap(wide_buffer_, draw_boxes);
    target.Canvas().CopyRect(all, wide_buffer_, all);
}

// Grips and edit points belong to the screen: a flattened image gets the objects alone.
void TImageVectorView::DrawObjectsOnBitmap(TBitmap& bitmap, bool draw_boxes) {
    drawn_count_ = 0;
    if (bitmap.PixelFormat() == pf32bit && !bitmap.HasAlpha() && bitmap.Width() > 0 && bitmap.Height() > 0) {
        // One painter for all the objects, rather than one for each line and shape.
        QImage rows(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.RowLength(), QImage::Format_RGB32);
        QPainter painter(&rows);
        TCanvas shared(painter);
        shared_canvas_ = &shared;
        shared_canvas_target_ = &bitmap;
        ScopeExit forget([this] { shared_canvas_ = nullptr, shared_canvas_target_ = nullptr; });
        DrawObjectsToBitmap(kAllObjects, obj_antialias_, bitmap);
    } else {
        DrawObjectsToBitmap(kAllObjects, obj_antialias_, bitmap);
    }
    if (!draw_boxes) return;
    DrawCreationPreview(bitmap);
    for (int handle : selection_) DrawObjectGrips(bitmap.Canvas(), *records_[handle]);
    if (mouse_modes_.Has(vmiEditPolyline)) DrawPolylineEditPoints(bitmap.Canvas());
}

void TImageVectorView::DrawObjectsToBitmap(int handle, bool anti_alias, TBitmap& dest) {
    if (SuppressObjectDrawing) return;
    // Without smooth drawing, a drawing at twice the size and reduced gives the edges their shades.
    const bool supersampled = supersampled_drawing_ && !object_list_.empty() && !GdiplusIsUsable();
    const int k = supersampled && anti_alias ? 2 : 1;
    auto draw = [&](int h) {
        TVectObject& record = *records_[h];
        const bool translucent_text = record.Transparency <= 254 && (record.Kind == vokText || record.Kind == vokMemo);
        const bool plain = !(record.SoftShadow && record.SoftShadow->Enabled) && !record.Highlight && !translucent_text;
        if (supersampled)
            DrawThroughLayer(record, h, dest, k, /*fade_into_pen=*/anti_alias);
        else if (plain || FastMode)
            DrawObject(record, h, false, 1, nullptr, true, true, dest);
        else
            DrawThroughLayer(record, h, dest, 1, /*fade_into_pen=*/true);
    };
    if (handle == kAllObjects) {
        for (int h : object_list_) draw(h);
    } else if (GetObjectRecord(handle) && handle >= 0) {
        draw(handle);
    }
}

void TImageVectorView::DrawThroughLayer(TVectObject& record, int handle, TBitmap& dest, int k, bool fade_into_pen) {
    const TSize size{dest.Width() * k, dest.Height() * k};
    if (layer_.Width() != size.Width || layer_.Height() != size.Height) {
        layer_ = TBitmap(size.Width, size.Height, pf24bit);
        alpha_scratch_ = TBitmap(size.Width, size.Height, pf24bit);
    }
    // Antialiased edges fade into the pen colour.
    TCanvas& canvas = layer_.Canvas();
    if (fade_into_pen) {
        canvas.Brush = {.Color = record.PenColor, .Style = bsSolid};
        canvas.FillRect({0, 0, size.Width, size.Height});
    }
    const ClientBox box = MapToClient(record, true, k);
    if (record.Highlight) {
        const TRect under =
            TRect{box.x1, box.y1, box.x2 + k, box.y2 + k}.Normalized().Intersected({0, 0, size.Width, size.Height});
        if (!under.IsEmpty())
            canvas.CopyRect(under, dest, {under.Left / k, under.Top / k, under.Right / k, under.Bottom / k});
    }
    drawing_layer_ = true;
    ScopeExit direct([this] { drawing_layer_ = false; });
    if (!DrawObject(record, handle, false, k, nullptr, true, true, layer_)) return;

    // The second drawing, in the grey of the object's opacity on black, gives the alpha.
    TCanvas& alpha = alpha_scratch_.Canvas();
    alpha.Brush = {.Color = clBlack, .Style = bsSolid};
    alpha.FillRect({0, 0, size.Width, size.Height});
    const TColor pen = record.PenColor, brush = record.BrushColor, label = record.LabelBrushColor,
                 border = record.MemoBorderColor;
    const int t = std::clamp(record.Transparency, 0, 255);
    record.PenColor = record.BrushColor = record.LabelBrushColor = record.MemoBorderColor = Gray(t);
    const TRect extent = record.DrawnExtent;
    DrawObject(record, handle, true, k, nullptr, true, true, alpha_scratch_);
    record.PenColor = pen, record.BrushColor = brush, record.LabelBrushColor = label, record.MemoBorderColor = border;
    if (record.Highlight) {
        // The highlighter's own pixels came from the image, so its alpha is its whole box.
        alpha.Brush = {.Color = Gray(t), .Style = bsSolid};
        alpha.FillRect({box.x1, box.y1, box.x2 + k, box.y2 + k});
    }
    record.DrawnExtent = extent;

    const int widen = record.DrawnPenWidth;
    TRect area =
        TRect{extent.Left - widen, extent.Top - widen, extent.Right + widen + 1, extent.Bottom + widen + 1}.Intersected(
            {0, 0, size.Width, size.Height});
    if (k > 1) area = {area.Left + 2, area.Top + 2, area.Right - 2, area.Bottom - 2};
    if (area.IsEmpty()) return;
    if (record.SoftShadow && record.SoftShadow->Enabled) {
        TRasterBitmap shadowed;
        shadowed.CopyFromPlatformBitmap(layer_);
        TRasterBitmap coverage;
        coverage.CopyFromPlatformBitmap(alpha_scratch_);
        coverage.ChangePixelFormat(ra8g);
        shadowed.GetAlphaChannel()->Assign(coverage);
        TRasterVSoftShadow shadow = *record.SoftShadow;
        shadow.Radius *= k;
        shadow.OffsetX *= k;
        shadow.OffsetY *= k;
        const int margin = AddSoftShadowRect(shadowed, shadow, area);
        area = TRect{area.Left - margin, std::max(area.Top - margin, 0), area.Right + margin, area.Bottom + margin}
                   .Intersected({0, 0, size.Width, size.Height});
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x) {
                const TRGB c = shadowed.GetPixelRGB(x, y);
                const int a = shadowed.GetAlphaChannel()->GetPixelByte(x, y);
                layer_.Canvas().SetPixel(x, y, RGB(c.R, c.G, c.B));
                alpha.SetPixel(x, y, Gray(a));
            }
    }
    ComposeLayer(dest, area, k);
}

// Each window pixel takes the mean of the k by k layer pixels over it, weighted by their coverage.
void TImageVectorView::ComposeLayer(TBitmap& dest, const TRect& area, int k) {
    const TRect reduced =
        TRect{area.Left / k, area.Top / k, (area.Right + k - 1) / k, (area.Bottom + k - 1) / k}.Intersected(
            {0, 0, dest.Width(), dest.Height()});
    const int samples = k * k;
    for (int y = reduced.Top; y < reduced.Bottom; ++y) {
        for (int x = reduced.Left; x < reduced.Right; ++x) {
            int a_sum = 0, r = 0, g = 0, b = 0;
            for (int sy = y * k; sy < y * k + k; ++sy)
                for (int sx = x * k; sx < x * k + k; ++sx) {
                    // The coverage is grey, so any channel of it serves.
                    const int a = PixelBytes(alpha_scratch_, sx, sy)[0];
                    const uint8_t* s = PixelBytes(layer_, sx, sy);
                    a_sum += a, b += s[0] * a, g += s[1] * a, r += s[2] * a;
                }
            if (a_sum == 0) continue;
            uint8_t* d = PixelBytes(dest, x, y);
            const int a = (a_sum + samples / 2) / samples;
            auto mix = [&](int weighted, int under) {
                return uint8_t((weighted / samples + under * (255 - a) + 127) / 255);
            };
            d[0] = mix(b, d[0]), d[1] = mix(g, d[1]), d[2] = mix(r, d[2]);
        }
    }
}

TPoint TImageVectorView::ToClient(TPoint p, bool map_to_client, int k) const {
    if (!map_to_client) return {p.X * k, p.Y * k};
    return {BitmapToScreenX(p.X) * k, BitmapToScreenY(p.Y) * k};
}

TImageVectorView::ClientBox TImageVectorView::MapToClient(const TVectObject& record, bool map_to_client, int k) const {
    ClientBox box;
    box.zx = map_to_client ? ZoomX() / 100.0 : 1.0;
    box.zy = map_to_client ? ZoomY() / 100.0 : 1.0;
    if (k > 1) box.zx *= k, box.zy *= k;
    const TPoint a = ToClient({record.X1, record.Y1}, map_to_client, k);
    const TPoint b = ToClient({record.X2, record.Y2}, map_to_client, k);
    const TPoint c = ToClient({record.X2 + 1, record.Y2 + 1}, map_to_client, k);
    box.x1 = a.X, box.y1 = a.Y, box.x2 = b.X, box.y2 = b.Y, box.x2p = c.X, box.y2p = c.Y;
    return box;
}

// ==== One object ====

/// Draws one record's kind through a smooth canvas on one destination.
struct TImageVectorView::ObjectPainter {
    TImageVectorView& view;
    TVectObject& record;
    TRasterCanvas& canvas;
    TBitmap& dest;
    TRasterBitmap* layer;
    const ClientBox& box;
    bool alpha_pass;
    bool map_to_client;
    int k;
    int pen_width;

    void Extend(TPoint point) { Widen(record.DrawnExtent, point); }
    void Extend(const TRect& rect) { Widen(record.DrawnExtent, rect); }
    TCanvas& Plain() { return canvas.GetHandle(); }

    void SelectFont(double zy, int height_if_zero) {
        const TLogFont log_font = record.Font ? *record.Font : TLogFont{};
        TFont font = FontFromLogFont(log_font, record.PenColor);
        font.Height = log_font.Height == 0 ? height_if_zero : int(std::trunc(log_font.Height * zy));
        canvas.GetFont() = font;
    }
    int Escapement() const { return record.Font ? record.Font->Escapement : 0; }

    void EndShape(TPoint p, TPoint q, uint8_t shape, double w, double h) {
        if (shape != 1 && shape != 2) return;
        const double dx = q.X - p.X, dy = q.Y - p.Y, length = std::hypot(dx, dy);
        if (length == 0) return;
        // One rule for every direction: d points from the end into the segment.
        const double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
        auto at = [&](double along, double across) {
            return TPoint{p.X + int(std::trunc(along * ux)) + int(std::trunc(across * nx)),
                          p.Y + int(std::trunc(along * uy)) + int(std::trunc(across * ny))};
        };
        const std::array<TPoint, 3> triangle = shape == 1 ? std::array{at(0, w / 2), at(0, -w / 2), at(h, 0)}
                                                          : std::array{at(h, w / 2), at(h, -w / 2), at(0, 0)};
        canvas.Polygon(triangle);
        for (TPoint point : triangle) Extend(point);
    }

    void Line() {
        const TPoint a{box.x1, box.y1}, b{box.x2, box.y2};
        canvas.DrawLine(a.X, a.Y, b.X, b.Y);
        Extend(a), Extend(b);
        canvas.Brush.SetColor(record.BrushColor);
        canvas.Brush.SetStyle(record.BrushStyle);
        const double w = std::trunc(record.ShapeWidth * box.zx), h = std::trunc(record.ShapeHeight * box.zy);
        EndShape(a, b, record.StartShape, w, h);
        EndShape(b, a, record.EndShape, w, h);
        if (record.Kind == vokLineLabel) Label();
    }

    void Label() {
        if (record.Text.empty()) return;
        const TPoint anchor = record.LabelPosition == 1 ? TPoint{box.x2, box.y2} : TPoint{box.x1, box.y1};
        const TPoint far = record.LabelPosition == 1 ? TPoint{box.x1, box.y1} : TPoint{box.x2, box.y2};
        SelectFont(box.zy, 0);
        const std::u16string text = view.AnsiText(record.Text);
        const double t = Escapement() / 10.0 * pi / 180;
        const int tw = canvas.TextWidth(text), th = canvas.TextHeight(text);
        const int left = anchor.X < far.X ? anchor.X - tw : anchor.X;
        const int top = anchor.Y < far.Y ? anchor.Y - th : anchor.Y;
        const TRect label{left, top, left + tw, top + th};
        int hx = 0;
        switch (record.TextAlign) {
            case 0: hx = std::abs(int(std::trunc(th * std::sin(t)))); break;
            case 1: hx = int(std::trunc(tw - tw * std::cos(t))); break;
            default: hx = int(std::trunc(tw - tw * std::cos(t) - th * std::sin(t))) / 2; break;
        }
        const int vy = int(std::trunc(th - th * std::cos(t) + tw * std::sin(t))) / 2;
        canvas.Brush.SetColor(record.LabelBrushColor);
        canvas.Brush.SetStyle(record.LabelBrushStyle);
        canvas.Pen.SetColor(record.PenColor);
        canvas.Pen.SetStyle(record.LabelBorder != 0 ? psSolid : psClear);
        if (record.LabelBorder == 2)
            canvas.RoundRect({label.Left, label.Top, label.Right + 1, label.Bottom + 1}, 10, 10);
        else if (record.LabelBorder == 3)
            canvas.Ellipse({label.Left, label.Top - th, label.Right + 1, label.Bottom + th + 1});
        else
            canvas.Rectangle({label.Left, label.Top, label.Right + 1, label.Bottom + 1});
        canvas.Brush.SetStyle(bsClear);
        canvas.TextRect(label, label.Left + hx, label.Top + vy, text);
        Extend(label);
        if (map_to_client && k == 1)
            record.LabelRect = {view.ScreenToBitmapX(label.Left), view.ScreenToBitmapY(label.Top),
                                view.ScreenToBitmapX(label.Right), view.ScreenToBitmapY(label.Bottom)};
        else
            record.LabelRect = {label.Left / k, label.Top / k, label.Right / k, label.Bottom / k};
    }

    void Box() {
        if (!record.Highlight) return canvas.Rectangle({box.x1, box.y1, box.x2 + 1, box.y2 + 1});
        // A highlighter multiplies what lies beneath by its colour, channel by channel.
        TRasterBitmap pixels;
        pixels.WrapPlatformBitmap(&dest, false);
        const TRect area =
            TRect{box.x1, box.y1, box.x2 + 1, box.y2 + 1}.Normalized().Intersected({0, 0, dest.Width(), dest.Height()});
        const TColor color = record.BrushColor;
        const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
        const bool direct = dest.PixelFormat() == pf24bit || dest.PixelFormat() == pf32bit;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x) {
                if (direct) {
                    uint8_t* p = PixelBytes(dest, x, y);
                    p[0] &= b, p[1] &= g, p[2] &= r;
                    continue;
                }
                const TRGB c = pixels.GetPixelRGB(x, y);
                pixels.SetPixelRGB(x, y, {.B = uint8_t(c.B & b), .G = uint8_t(c.G & g), .R = uint8_t(c.R & r)});
            }
    }

    void Arc() {
        const double a = (box.x2 - box.x1) / 2.0, b = (box.y2 - box.y1) / 2.0;
        auto at = [&](double angle) {
            return TPoint{box.x1 + int(std::trunc(a + a * std::cos(angle))),
                          box.y1 + int(std::trunc(b + b * std::sin(angle)))};
        };
        canvas.Arc({box.x1, box.y1, box.x2 + 1, box.y2 + 1}, at(record.StartAngle), at(record.EndAngle));
    }

    void Bitmap() {
        const TRasterBitmap* image = view.GetSharedBitmap(record.BitmapIndex);
        int x2s = box.x2, y2s = box.y2;
        if (box.zx != 1) x2s = box.x2p - 1;
        if (box.zy != 1) y2s = box.y2p - 1;
        if (!image || image->HasNoImage()) {
            TCanvas& plain = Plain();
            plain.MoveTo(box.x1, box.y1);
            plain.LineTo(x2s, y2s);
            plain.MoveTo(x2s, box.y1);
            plain.LineTo(box.x1, y2s);
            plain.Rectangle({box.x1, box.y1, x2s + 1, y2s + 1});
            return;
        }
        TRect target = TRect{box.x1, box.y1, x2s + 1, y2s + 1}.Normalized();
        if (record.BitmapBorder) {
            TCanvas& plain = Plain();
            plain.Brush = {.Color = record.PenColor, .Style = bsSolid};
            for (int i = 0; i < pen_width; ++i)
                plain.FrameRect({target.Left + i, target.Top + i, target.Right - i, target.Bottom - i});
        }
        const TResampleFilter filter = view.DragInProgress ? rfNone : view.BitmapResampleFilter();
        // Through the layer the image is drawn opaque, and its opacity goes into the coverage.
        const uint8_t opacity =
            view.drawing_layer_ && !alpha_pass ? 255 : uint8_t(std::clamp(record.Transparency, 0, 255));
        // Drawn for its alpha, the image gives its coverage rather than its colours.
        std::optional<TRasterBitmap> coverage;
        if (alpha_pass) image = &coverage.emplace(CoverageOf(*image));
        const auto stretch = [&](TBitmap& onto, const TRect& at) {
            image->StretchDrawToPlatformBitmap(onto, at, image->Bounds(), {.Opacity = opacity, .Filter = filter});
        };
        if (layer)
            image->StretchRegionToWithAlpha(*layer, target, image->Bounds(), filter, opacity);
        else if (dest.PixelFormat() == pf24bit)
            stretch(dest, target);
        else
            DrawOnRgbCopy(dest, target, stretch);
    }

    void Text() {
        if (view.EditingHandle() >= 0 && view.GetObjectRecord(view.EditingHandle()) == &record) {
            canvas.Brush.SetStyle(bsClear);
            return canvas.Rectangle({box.x1 - 1, box.y1 - 1, box.x2 + 2, box.y2 + 2});
        }
        const int w = box.x2 - box.x1, h = box.y2 - box.y1;
        SelectFont(box.zy, h);
        if (!record.CurvePoints.empty()) {
            if (!record.Text.empty()) CurvedText(w, h);
            return;
        }
        const std::u16string text = view.AnsiText(record.Text);
        const double t = Escapement() / 10.0 * pi / 180;
        const int tw = canvas.TextWidth(text), th = canvas.TextHeight(text);
        const int v = int(std::trunc(h - th * std::cos(t) + tw * std::sin(t))) / 2;
        const int inset = record.PenStyle == psClear ? 0 : int(std::nearbyint(box.zx * (record.PenWidth + 1)));
        int hx = 0;
        switch (record.TextAlign) {
            case 0: hx = std::abs(int(std::trunc(th * std::sin(t)))) + inset; break;
            case 1: hx = int(std::trunc(w - tw * std::cos(t))) - inset; break;
            default: hx = int(std::trunc(w - tw * std::cos(t) - th * std::sin(t))) / 2; break;
        }
        canvas.Rectangle({box.x1, box.y1, box.x2 + 1, box.y2 + 1});
        canvas.Brush.SetStyle(bsClear);
        if (Escapement() == 0) {
            canvas.TextRect({box.x1, box.y1, box.x2, box.y2}, box.x1 + hx, box.y1 + v, text);
        } else {
            TCanvas& plain = Plain();
            const std::optional<TRegion> saved = plain.ClipRegion;
            plain.IntersectClipRect({box.x1, box.y1, box.x2, box.y2});
            DrawTurnedText(plain, box.x1 + hx, box.y1 + v, Escapement(), text, false);
            plain.ClipRegion = saved;
        }
    }

    void CurvedText(int w, int h) {
        const std::u16string text = view.AnsiText(record.Text);
        const auto& curve = record.CurvePoints;
        double length = 0;
        for (size_t i = 1; i < curve.size(); ++i)
            length += std::hypot(w * std::abs(curve[i].X - curve[i - 1].X), h * std::abs(curve[i].Y - curve[i - 1].Y));
        const double step = std::trunc(length / double(text.size()));
        if (!(step > 0)) return;
        double x = curve[0].X * w, y = curve[0].Y * h, accumulated = 0;
        size_t next = 0;
        int escapement = Escapement();
        for (size_t i = 1; i < curve.size() && next < text.size(); ++i) {
            const double tx = curve[i].X * w, ty = curve[i].Y * h;
            accumulated += std::hypot(tx - x, ty - y);
            while (accumulated >= step && next < text.size()) {
                const double px = x, py = y, f = step / accumulated;
                x += (tx - x) * f;
                y += (ty - y) * f;
                int angle = record.CurveCharAngle;
                if (angle == -10) {
                    if (std::abs(x - px) < 0.01) {
                        angle = y > py ? 2700 : 900;
                    } else {
                        double a = std::atan(-(y - py) / (x - px));
                        if (px > x) a += pi;
                        angle = int(std::trunc(a * 180 / pi * 10 + 0.5));
                    }
                }
                escapement = angle;
                const int cx = box.x1 + int(std::trunc(x)), cy = box.y1 + int(std::trunc(y));
                DrawTurnedText(Plain(), cx, cy, escapement, std::u16string_view(text).substr(next, 1), true);
                const int size = std::abs(canvas.GetFont().Height) + 1;
                Extend(TRect{cx - size, cy - size, cx + size, cy + size});
                ++next;
                accumulated -= step;
            }
            x = tx, y = ty;
        }
    }

    double RulerLength() const {
        const double ux = view.UnitScaleX(record.RulerUnit), uy = view.UnitScaleY(record.RulerUnit);
        return std::hypot(std::abs(record.X2 - record.X1) * ux, std::abs(record.Y2 - record.Y1) * uy);
    }

    void MeasurePenAndFont(double zy) {
        canvas.Pen.SetMode(pmCopy);
        canvas.Pen.SetWidth(record.PenWidth);
        canvas.Pen.SetStyle(psSolid);
        canvas.Pen.SetColor(record.PenColor);
        const TLogFont log_font = record.Font ? *record.Font : TLogFont{};
        TFont font = FontFromLogFont(log_font, record.PenColor);
        font.SetSize(std::max(3, int(std::trunc(std::abs(log_font.Height) * zy))));
        canvas.GetFont() = font;
        canvas.Brush.SetStyle(bsClear);
    }

    void Ruler() {
        const TPoint a{box.x1, box.y1}, b{box.x2, box.y2};
        if (a == b) return;
        MeasurePenAndFont(box.zy);
        const double length = std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        canvas.DrawLine(a.X, a.Y, b.X, b.Y);
        Extend(a), Extend(b);
        const bool together = (b.X - a.X) * (b.Y - a.Y) > 0;
        double phi;
        if (a.X == b.X) {
            phi = (a.Y < b.Y ? -pi / 2 : pi / 2) + pi / 2;
        } else {
            const double beta = AngleBetweenVectors(a, b, {a.X, b.Y});
            phi = together ? 2 * pi - beta + pi / 2 : beta + pi / 2;
        }
        if (record.RulerType == 0)
            Graduated(a, b, length, a.Y == b.Y ? pi / 2 : phi, together);
        else
            LengthLabel(a, b, length, phi);
    }

    void Graduated(TPoint a, TPoint b, double length, double phi, bool together) {
        const double u = view.UnitScaleX(record.RulerUnit);
        // A tick for each tenth of a unit; steps under a pixel would only blacken the ruler and take forever.
        const double step = 1.0 / (10 * u / box.zx);
        if (!(step >= 1) || !std::isfinite(step)) return;
        const double ux = (b.X - a.X) / length, uy = (b.Y - a.Y) / length;
        const TRect span = TRect{a.X, a.Y, b.X, b.Y}.Normalized();
        // Only the ticks whose marks and numbers can reach the destination are worth their time.
        const auto [from, to] = SegmentInSight(a, ux, uy, length, kRulerReach + 24 * box.zy);
        const int64_t first = int64_t(std::max(0.0, std::ceil(from / step))), last = int64_t(to / step);
        for (int64_t i = first; i <= last && i * step < length; ++i) {
            const double bx = a.X + i * step * ux, by = a.Y + i * step * uy;
            if (bx < span.Left - 0.5 || bx > span.Right + 0.5 || by < span.Top - 0.5 || by > span.Bottom + 0.5)
                continue;
            const int half = i % 10 == 0  ? int(std::trunc(12 * box.zy))
                             : i % 5 == 0 ? int(std::trunc(8 * box.zy))
                                          : int(std::trunc(6 * box.zy));
            const int ex = int(std::trunc(bx + half * std::cos(phi))), ey = int(std::trunc(by - half * std::sin(phi)));
            const int sx = int(std::trunc(bx - half * std::cos(phi))), sy = int(std::trunc(by + half * std::sin(phi)));
            canvas.DrawLine(sx, sy, ex, ey);
            if (i % 10 != 0) continue;
            const std::string number = std::to_string(i / 10);
            const std::u16string text(number.begin(), number.end());
            const double n = 2.0 * canvas.TextHeight(text) + 1, m = canvas.TextWidth(text) / 2.0;
            const int tx = together
                               ? int(std::trunc(n * std::cos(phi) + ex - 2 * m * std::cos(phi) + m * std::sin(phi)))
                               : int(std::trunc(n * std::cos(phi) + ex + m * std::sin(phi)));
            const int ty = together ? int(std::trunc(n * std::sin(phi) + ey - m * std::cos(phi))) + 20
                                    : int(std::trunc(n * std::sin(phi) + ey + m * std::cos(phi))) + 20;
            canvas.TextOut(tx, ty, text);
            Extend(TRect{tx - kLabelMargin, ty - kLabelMargin, tx + kLabelMargin, ty + kLabelMargin});
        }
    }

    /// The distances along the segment from `a`, in direction (ux, uy), between which it lies within `margin` of
    /// the destination.
    std::pair<double, double> SegmentInSight(TPoint a, double ux, double uy, double length, double margin) const {
        double from = 0, to = length;
        const auto keep_within = [&](double start, double direction, double low, double high) {
            if (direction == 0) {
                if (start < low || start > high) to = -1;
                return;
            }
            double t0 = (low - start) / direction, t1 = (high - start) / direction;
            if (t0 > t1) std::swap(t0, t1);
            from = std::max(from, t0), to = std::min(to, t1);
        };
        keep_within(a.X, ux, -margin, dest.Width() + margin);
        keep_within(a.Y, uy, -margin, dest.Height() + margin);
        return {from, to};
    }

    void LengthLabel(TPoint a, TPoint b, double length, double phi) {
        const int rx = int(std::trunc(std::cos(phi) * std::trunc(9 * box.zx)));
        const int ry = int(std::trunc(std::sin(phi) * std::trunc(9 * box.zy)));
        canvas.DrawLine(a.X - rx, a.Y + ry, a.X + rx, a.Y - ry);
        canvas.DrawLine(b.X - rx, b.Y + ry, b.X + rx, b.Y - ry);
        const double angle = SegmentAngle(a, b);
        double q = 2 * pi - angle;
        if (view.UprightRulerLabels && q > pi / 2 && q <= 3 * pi / 2) q -= pi;
        const bool flipped = view.UprightRulerLabels && angle >= pi / 2 - 0.000001 && angle <= 3 * pi / 2;
        std::u16string text = view.FormatMeasure(RulerLength(), record.RulerUnit);
        if (record.RulerType == 1) text = u" " + text;
        if (record.RulerType == 3) text += u" ";
        const double m = canvas.TextWidth(text), n = canvas.TextHeight(text);
        TPoint at = a;
        auto along = [&](TPoint from, double distance) {
            return TPoint{from.X + int(std::trunc(distance * std::cos(q))),
                          from.Y + int(std::trunc(distance * std::sin(q)))};
        };
        if (record.RulerType == 1) at = flipped ? b : a;
        if (record.RulerType == 2) at = flipped ? along(a, -(m + length) / 2) : along(a, (length - m) / 2);
        if (record.RulerType == 3) at = along(flipped ? b : a, length - m);
        const int tenths = int(std::trunc(-q * 1800 / pi));
        DrawTurnedText(Plain(), at.X, at.Y, tenths, text, false);
        Extend(TRect{at.X - kLabelMargin, at.Y - kLabelMargin, at.X + kLabelMargin, at.Y + kLabelMargin});
        const TPoint far{at.X + int(m), at.Y + int(n)};
        Extend(TRect{far.X - kLabelMargin, far.Y - kLabelMargin, far.X + kLabelMargin, far.Y + kLabelMargin});
    }

    void Polyline() {
        const TRect& base = record.PolyBase;
        if ((base.Left == base.Right && base.Top == base.Bottom) || record.PolyPoints.empty()) return;
        record.ScreenPoints.resize(record.PolyPoints.size());
        for (size_t i = 0; i < record.PolyPoints.size(); ++i) {
            record.ScreenPoints[i] = view.ToClient(record.MapPolyPoint(record.PolyPoints[i]), map_to_client, k);
            Extend(record.ScreenPoints[i]);
        }
        if (record.PolyClosed)
            canvas.Polygon(record.ScreenPoints);
        else
            canvas.Polyline(record.ScreenPoints);
        if (k != 1)
            for (TPoint& point : record.ScreenPoints) point = {point.X / k, point.Y / k};
    }

    void Angle() {
        const auto& points = record.AnglePoints;
        auto placed = [](TPoint p) { return p.X != kUnplacedAnglePoint && p.Y != kUnplacedAnglePoint; };
        if (!placed(points[0])) return;
        MeasurePenAndFont(box.zy);
        std::vector<TPoint> client;
        for (TPoint p : points) {
            if (!placed(p)) break;
            client.push_back(view.ToClient(p, map_to_client, k));
            Extend(client.back());
        }
        if (client.size() > 1) canvas.Polyline(client);
        if (client.size() < 3) return;
        double degrees = ThreePointAngle(client[0], client[1], client[2]) * 180 / pi;
        const bool complement = view.AngleComplement && degrees >= 180;
        if (complement) degrees = 360 - degrees;
        const std::u16string text = view.FormatNumber(degrees) + u"\u00B0";
        const TPoint vertex = client[1];
        canvas.TextOut(vertex.X, vertex.Y, text);
        Extend(TRect{vertex.X, vertex.Y, vertex.X + canvas.TextWidth(text), vertex.Y + canvas.TextHeight(text)});
        const auto distance = [&](TPoint p) { return int(std::trunc(std::hypot(p.X - vertex.X, p.Y - vertex.Y))); };
        const int r = std::min(distance(client[2]) / 4, distance(client[0]) / 4);
        if (r <= 0) return;
        const TRect arc{vertex.X - r, vertex.Y - r, vertex.X + r + 1, vertex.Y + r + 1};
        if (complement)
            canvas.Arc(arc, client[2], client[0]);
        else
            canvas.Arc(arc, client[0], client[2]);
        Extend(arc);
    }
};

bool TImageVectorView::DrawObject(TVectObject& record, int handle, bool alpha_pass, int k, TRasterBitmap* layer,
                                  bool map_to_client, bool clip, TBitmap& dest) {
    if (SuppressObjectDrawing) return false;
    const ClientBox box = MapToClient(record, map_to_client, k);
    if (record.Highlight) record.PenWidth = 1;
    const int pen_width = zoom_objects_width_
                              ? int(std::ceil(std::max(std::min(box.zx, box.zy) * record.PenWidth, 1.0)))
                              : record.PenWidth;

    TCanvas& surface = shared_canvas_ && &dest == shared_canvas_target_ ? *shared_canvas_ : dest.Canvas();
    TRasterCanvas canvas(surface, !alpha_pass, obj_antialias_ && !FastMode);
    canvas.Pen.SetStyle(record.PenStyle);
    canvas.Pen.SetWidth(float(pen_width));
    canvas.Pen.SetMode(pmCopy);
    canvas.Pen.SetColor(record.PenColor);
    // Through the layer the object is drawn opaque: its opacity goes into the layer's alpha instead.
    canvas.Pen.Transparency = canvas.Brush.Transparency =
        drawing_layer_ ? 255 : uint8_t(std::clamp(record.Transparency, 0, 255));
    record.DrawnExtent = {kUnsetExtent, kUnsetExtent, -kUnsetExtent, -kUnsetExtent};
    record.DrawnPenWidth = pen_width;

    if (!record.Flags.Has(vofVisible)) return false;
    const TRect client = TRect{box.x1, box.y1, box.x2 + 1, box.y2 + 1}.Normalized();
    const TRect visible{0, 0, dest.Width(), dest.Height()};
    const bool overlaps = client.Left < visible.Right && client.Right > visible.Left && client.Top < visible.Bottom &&
                          client.Bottom > visible.Top;
    if (clip && !overlaps) return false;

    const TRect dest_rect{box.x1, box.y1, box.x2, box.y2};
    bool handled = false;
    if (OnBeforeDrawObject) OnBeforeDrawObject(this, handle, dest, dest_rect, alpha_pass, handled);
    Widen(record.DrawnExtent, dest_rect);
    if (!handled) {
        ObjectPainter painter{*this, record, canvas, dest, layer, box, alpha_pass, map_to_client, k, pen_width};
        if (record.Kind != vokLine && record.Kind != vokLineLabel) {
            canvas.Brush.SetColor(record.BrushColor);
            canvas.Brush.SetStyle(record.BrushStyle);
        }
        switch (record.Kind) {
            case vokLine:
            case vokLineLabel: painter.Line(); break;
            case vokBox: painter.Box(); break;
            case vokEllipse: canvas.Ellipse({box.x1, box.y1, box.x2 + 1, box.y2 + 1}); break;
            case vokArc: painter.Arc(); break;
            case vokBitmap: painter.Bitmap(); break;
            case vokText: painter.Text(); break;
            case vokMemo:
                if (editing_handle_ >= 0 && GetObjectRecord(editing_handle_) == &record) break;
                if (record.MemoHasBitmap && !alpha_pass) painter.Bitmap();
                DrawMemo(record, canvas, TRect{box.x1, box.y1, box.x2, box.y2}.Normalized(), box.zy, alpha_pass);
                break;
            case vokRuler: painter.Ruler(); break;
            case vokPolyline: painter.Polyline(); break;
            case vokAngle: painter.Angle(); break;
            case vokCustom:
                if (record.CustomObject)
                    record.CustomObject->Draw(dest, box.x1, box.y1, box.x2, box.y2, box.zx, box.zy, alpha_pass);
                break;
            case vokNone: break;
        }
        ++drawn_count_;
    }
    if (OnAfterDrawObject) OnAfterDrawObject(this, handle, dest, dest_rect, alpha_pass, handled);
    return true;
}

void TImageVectorView::DrawPolylineEditPoints(TCanvas& canvas) {
    if (selection_.size() != 1) return;
    const TVectObject* record = GetObjectRecord(selection_[0]);
    if (!record || record->Kind != vokPolyline || !mouse_modes_.Has(vmiEditPolyline)) return;
    canvas.Pen = {.Color = clBlack, .Width = 1};
    canvas.Brush = {.Color = clRed, .Style = bsSolid};
    for (TPoint p : record->ScreenPoints) canvas.Ellipse({p.X - 3, p.Y - 3, p.X + 3, p.Y + 3});
}

}  // namespace reelpost::image

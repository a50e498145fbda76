#include "platform/graphics/canvas.h"

#include <QPainter>

#include "platform/base/scope_exit.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/qt_bridge.h"

namespace reelpost::inline platform {

namespace {

constexpr QPainter::CompositionMode kCopyModes[] = {
    QPainter::CompositionMode_SourceOver,    QPainter::RasterOp_NotSource,
    QPainter::RasterOp_NotDestination,       QPainter::RasterOp_SourceXorDestination,
    QPainter::RasterOp_SourceAndDestination, QPainter::RasterOp_SourceOrDestination,
};

/// `Format_Invalid` where Qt cannot paint on the rows as they are.
QImage::Format PaintableFormat(const TBitmap& bitmap) {
    switch (bitmap.PixelFormat()) {
        case pf32bit: return bitmap.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        case pf24bit: return QImage::Format_BGR888;
        case pf16bit: return QImage::Format_RGB16;
        case pf15bit: return QImage::Format_RGB555;
        default: return QImage::Format_Invalid;
    }
}

QRectF Scaled(const QRectF& rect, double scale) { return {rect.topLeft() * scale, rect.size() * scale}; }

/// The pixels of `bitmap` that an area given in units touches.
TRect PixelsOf(const TBitmap& bitmap, const TRect& area) {
    return ToRect(Scaled(ToQRect(area), bitmap.Scale()).toAlignedRect()).Intersected(bitmap.Bounds());
}

}  // namespace

struct TCanvas::PainterRun {
    bool active = false;
    QTransform transform;
    double shift = 0;
    QPainter::RenderHints hints;
    QPen pen;
    QBrush brush;
};

TCanvas::TCanvas() = default;

TCanvas::TCanvas(TBitmap& bitmap) : bitmap_(&bitmap) {}

TCanvas::TCanvas(QPainter& painter) : painter_(&painter), run_(std::make_unique<PainterRun>()) {}

TCanvas::~TCanvas() { EndRun(); }

double TCanvas::Scale() const {
    if (bitmap_ != nullptr) return bitmap_->Scale();
    return painter_ != nullptr ? painter_->device()->devicePixelRatio() : 1;
}

std::weak_ptr<const void> TCanvas::Lifetime() const {
    if (!lifetime_) lifetime_ = std::make_shared<const bool>(true);
    return lifetime_;
}

TRect TCanvas::SurfaceRect() const {
    if (bitmap_ != nullptr) return ToRect(Scaled(ToQRect(bitmap_->Bounds()), 1 / Scale()).toAlignedRect());
    if (painter_ == nullptr) return {};
    if (painter_->hasClipping()) return ToRect(painter_->clipBoundingRect().toAlignedRect());
    // Not as moved for the drawing of a run.
    const QTransform& transform = run_->active ? run_->transform : painter_->worldTransform();
    return ToRect(transform.inverted().mapRect(painter_->window()));
}

TRect TCanvas::ClipRect() const {
    const TRect surface = SurfaceRect();
    return (ClipRegion ? ClipRegion->Bounds().Intersected(surface) : surface).Moved(WindowOrigin.X, WindowOrigin.Y);
}

void TCanvas::IntersectClipRect(const TRect& rect) {
    const TRegion area = rect.Moved(-WindowOrigin.X, -WindowOrigin.Y);
    ClipRegion = ClipRegion ? ClipRegion->Intersected(area) : area;
}

void TCanvas::ExcludeClipRect(const TRect& rect) {
    ClipRegion = ClipRegion.value_or(SurfaceRect()).Subtracted(rect.Moved(-WindowOrigin.X, -WindowOrigin.Y));
}

void TCanvas::Prepare(QPainter& painter) const {
    if (ClipRegion) painter.setClipRegion(ToQRegion(*ClipRegion), Qt::IntersectClip);
    painter.translate(-ToQPoint(WindowOrigin));
    painter.setBrushOrigin(ToQPoint(BrushOrigin + WindowOrigin));
}

void TCanvas::EndRun() {
    if (!run_ || !run_->active) return;
    run_->active = false;
    // A painter that has ended keeps no state.
    if (!painter_->isActive()) return;
    if (run_->shift != 0) painter_->setWorldTransform(run_->transform);
    painter_->setRenderHints(~run_->hints, false);
    painter_->setRenderHints(run_->hints, true);
    painter_->setPen(run_->pen);
    painter_->setBrush(run_->brush);
}

void TCanvas::PaintInRun(const TRect& bounds, double shift, const std::function<void(QPainter&)>& draw) {
    const bool plain = ClipRegion == std::nullopt && WindowOrigin == TPoint{} && BrushOrigin == TPoint{};
    if (painter_ == nullptr || !plain || painter_->hasClipping() ||
        (!run_->active && painter_->brushOrigin() != QPoint())) {
        return Paint(bounds, [&](QPainter& painter) {
            if (shift != 0) painter.translate(shift, shift);
            draw(painter);
        });
    }
    const TRect visible = bounds.Normalized().Intersected(ClipRect());
    if (visible.IsEmpty()) return;
    if (!run_->active) {
        *run_ = {.active = true,
                 .transform = painter_->worldTransform(),
                 .hints = painter_->renderHints(),
                 .pen = painter_->pen(),
                 .brush = painter_->brush()};
    }
    if (shift != run_->shift) {
        QTransform transform = run_->transform;
        painter_->setWorldTransform(transform.translate(shift, shift));
        run_->shift = shift;
    }
    draw(*painter_);
}

void TCanvas::Paint(const TRect& bounds, const std::function<void(QPainter&)>& draw) {
    const TRect visible = bounds.Normalized().Intersected(ClipRect());
    if (visible.IsEmpty()) return;
    if (painter_ != nullptr) {
        EndRun();
        painter_->save();
        ScopeExit restore([&] { painter_->restore(); });
        Prepare(*painter_);
        return draw(*painter_);
    }
    const QImage::Format format = PaintableFormat(*bitmap_);
    if (format == QImage::Format_Invalid) return PaintThroughCopy(visible, draw);
    QImage rows(bitmap_->ScanLine(0), bitmap_->Width(), bitmap_->Height(), bitmap_->RowLength(), format);
    rows.setDevicePixelRatio(Scale());
    QPainter painter(&rows);
    Prepare(painter);
    draw(painter);
}

void TCanvas::PaintThroughCopy(const TRect& bounds, const std::function<void(QPainter&)>& draw) {
    const TRect area = PixelsOf(*bitmap_, bounds.Moved(-WindowOrigin.X, -WindowOrigin.Y));
    const QImage before = ToQImage(*bitmap_, area);
    QImage after = before.copy();
    {
        QPainter painter(&after);
        painter.translate(-QPointF(area.Left, area.Top) / Scale());
        Prepare(painter);
        draw(painter);
    }
    // Untouched pixels keep their index, also where the palette holds a colour twice.
    for (int y = 0; y < area.Height(); ++y) {
        const auto* old_row = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
        const auto* new_row = reinterpret_cast<const uint32_t*>(after.constScanLine(y));
        for (int x = 0; x < area.Width(); ++x) {
            if (new_row[x] != old_row[x]) bitmap_->WriteArgb(area.Left + x, area.Top + y, {new_row + x, 1});
        }
    }
}

TColor TCanvas::Pixel(int x, int y) const {
    const TPoint pixel{Trunc((x - WindowOrigin.X) * Scale()), Trunc((y - WindowOrigin.Y) * Scale())};
    if (bitmap_ == nullptr || !bitmap_->Bounds().Contains(pixel)) return clNone;
    uint32_t argb;
    bitmap_->ReadArgb(pixel.X, pixel.Y, {&argb, 1});
    return RGB(qRed(argb), qGreen(argb), qBlue(argb));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Paint({x, y, x + 1, y + 1}, [&](QPainter& painter) { painter.fillRect(x, y, 1, 1, ToQColor(color)); });
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic);
    StretchDraw(TRect::At({x, y}, bitmap ? bitmap->LogicalSize() : TSize{graphic.Width(), graphic.Height()}), graphic);
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    if (!graphic.Empty() && !rect.IsEmpty()) graphic.Draw(*this, rect);
}

void TCanvas::CopyRect(const TRect& target, const TBitmap& source, const TRect& source_rect) {
    if (target.IsEmpty() || source_rect.IsEmpty()) return;
    const TRect pixels = PixelsOf(source, source_rect);
    QImage image = ToQImage(source, pixels);
    image.setDevicePixelRatio(1);
    const QRectF wanted = Scaled(ToQRect(source_rect), source.Scale()).translated(-pixels.Left, -pixels.Top);
    Paint(target, [&](QPainter& painter) {
        painter.setCompositionMode(kCopyModes[CopyMode]);
        painter.drawImage(QRectF(ToQRect(target)), image, wanted);
    });
}

}  // namespace reelpost::inline platform

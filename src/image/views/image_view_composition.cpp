// Composing the layers, over the background, into the back buffer or a flattened image.
#include "image/core/buffer/pixel_memory.h"
#include "image/core/drawing/raster_canvas.h"
#include "image/core/pixels/numbers.h"
#include "image/core/resample/resample.h"
#include "image/core/support/placement.h"
#include "image/core/transform/rotate.h"
#include "image/views/image_view.h"
#include "platform/base/exception.h"
#include "platform/graphics/bitmap.h"

namespace reelpost::image {

namespace {

constexpr TRGB kOutsideDot = {128, 128, 128};
constexpr TRGB kDarkened = {97, 97, 97};

/// A layer's alpha for the length of one drawing, given back afterwards.
class AlphaLoan {
public:
    AlphaLoan(TRasterBitmap& image, std::unique_ptr<TRasterBitmap> loaned)
        : image_(image), original_(image.AttachAlphaChannel(std::move(loaned))) {}
    AlphaLoan(const AlphaLoan&) = delete;
    /// Answers the loaned alpha.
    std::unique_ptr<TRasterBitmap> GiveBack() {
        returned_ = true;
        return image_.AttachAlphaChannel(std::move(original_));
    }
    ~AlphaLoan() {
        if (!returned_) image_.AttachAlphaChannel(std::move(original_));
    }

private:
    TRasterBitmap& image_;
    std::unique_ptr<TRasterBitmap> original_;
    bool returned_ = false;
};

/// The fields that a rotated layer changes while it is drawn from its turned copy.
struct SavedPlacement {
    int width, height, pos_x, pos_y;
};

}  // namespace

BackgroundDetails TImageView::Details() const {
    return {chessboard_size_, chessboard_brush_style_, GradientEndColor, &wall_paper_, wall_paper_style_};
}

void TImageView::SetBackgroundStyle(TRasterBackgroundStyle style) {
    background_style_ = style;
    Update();
    Invalidate();
}

void TImageView::SetWallPaper(const TPersistent& picture) {
    wall_paper_.Assign(picture);
    Update();
}

void TImageView::SetWallPaperStyle(TRasterWallPaperStyle style) {
    if (style == wall_paper_style_) return;
    wall_paper_style_ = style;
    Update();
}

void TImageView::SetChessboardStyle(int size, TBrushStyle style) {
    chessboard_size_ = size;
    chessboard_brush_style_ = style;
}

void TImageView::PaintBackgroundTo(TCanvas& canvas) {
    PaintBackgroundStyle(canvas, background_style_, Background(), {0, 0, width(), height()}, {}, Details());
}

void TImageView::RenderLayers(TRasterBitmap& dest, bool draw_boxes, bool draw_background, const TRect* clip) {
    SyncLayers();
    ComputeMapping();
    const TRasterBitmap* alpha = current_image_->AlphaChannel();
    if (current_image_->Width() == 0 || current_image_->Height() == 0 ||
        (alpha && alpha->Size() != current_image_->Size())) {
        return;
    }
    bool first = true, drawn_any = false;
    for (int i = 0; i < LayersCount(); ++i) {
        if (DrawLayer(dest, i, first, draw_boxes, draw_background, clip)) {
            first = false;
            drawn_any = true;
        }
    }
    if (!flattening_) MarkOutsideBaseLayer(dest);
    if (!drawn_any && draw_background) PaintBackgroundInto(dest, clip, /*first_layer_check=*/false);
    if (draw_boxes) {
        DrawSelectionEffects(dest);
        DrawPixelGrid(dest);
    }
}

bool TImageView::DrawLayer(TRasterBitmap& dest, int index, bool first, bool draw_boxes, bool draw_background,
                           const TRect* clip) {
    TRasterLayer& layer = *layers_[index];
    const TRasterBitmap& own_image = layer.Bitmap();
    if (!layer.Visible || visible_x_.dest <= 0 || visible_y_.dest <= 0) return false;
    if (own_image.Width() < MinimumLayerSize && own_image.Height() < MinimumLayerSize) return false;

    // The mask: the layer above, when it is one; or, to dim what lies outside the base layer, a plain one.
    TRasterLayer* mask = nullptr;
    std::unique_ptr<TRasterLayer> outside_mask;
    if (index + 1 < LayersCount() && layers_[index + 1]->IsMask && !layer.IsMask && layer.Rotate() == 0) {
        mask = layers_[index + 1].get();
    } else if (index > 0 && LayersOutsideMode == 1 && !flattening_) {
        auto plain = std::make_unique<TRasterBitmap>(own_image.Width(), own_image.Height(), ra8g);
        plain->FillWithValue(255);
        outside_mask = std::make_unique<TRasterLayer>(this, std::move(plain));
        outside_mask->PosX = layer.PosX;
        outside_mask->PosY = layer.PosY;
        outside_mask->Width = layer.Width;
        outside_mask->Height = layer.Height;
        mask = outside_mask.get();
    }
    std::optional<AlphaLoan> masked;
    if (mask) {
        // The cache holds what the screen shows, which may be dimmed outside the base layer; flattening leaves
        // that out.
        std::unique_ptr<TRasterBitmap> plane =
            layer.MaskCache && !flattening_ ? std::move(layer.MaskCache) : MaskedAlpha(layer, *mask);
        masked.emplace(layer.Bitmap(), std::move(plane));
    }

    if (first && draw_background) PaintBackgroundInto(dest, clip, /*first_layer_check=*/true);

    const bool zoomed = zoom_x_ != 100 || zoom_y_ != 100;
    const TResampleFilter filter = delayed_filter_ < 1 && (layer.Width != 0 || layer.Height != 0 || zoomed)
                                       ? (layer.UseResampleFilter ? layer.ResampleFilter : zoom_filter_)
                                       : rfNone;
    DrawOptions options{.ClipRect = clip ? std::optional(*clip) : std::nullopt,
                        .UseAlpha = enable_alpha_channel_,
                        .RowDuplication = first && background_style_ == rabsSolid && !clip && !OnDrawBackground &&
                                          wall_paper_.Graphic() == nullptr,
                        .Opacity = uint8_t(std::clamp(layer.Transparency, 0, 255)),
                        .Filter = filter,
                        .Operation = layer.Operation};

    const bool simple = LayersSync || (LayersCount() == 1 && layer.Width == 0 && layer.Height == 0 && layer.PosX == 0 &&
                                       layer.PosY == 0);
    const TRasterBitmap* source = &layer.Bitmap();
    std::unique_ptr<TRasterBitmap> turned;
    std::optional<SavedPlacement> saved;
    TRect target, from;
    if (simple) {
        from = TRect::At({visible_x_.first, visible_y_.first}, {visible_x_.source, visible_y_.source});
        target = TRect::At({offset_x_, offset_y_}, {visible_x_.dest, visible_y_.dest});
        // The drawing takes each pixel from the column and row that the window's mapping names.
        const auto fill = [](StretchTables::Axis& axis, const AxisTables& tables, const VisibleArea& area, int image,
                             int room) {
            const int count = std::clamp(room, 0, area.dest);
            const int start = tables.dest_cursor;
            axis.source_start = area.first;
            axis.source_size = image;
            axis.ratio = area.dest > 0 ? double(area.source) / area.dest : 0;
            axis.indexes.assign(count, 0);
            for (int i = 0; i < count; ++i) {
                const int at = start + i;
                axis.indexes[i] = at < std::ssize(tables.to_image) ? tables.to_image[at] : std::max(image - 1, 0);
            }
        };
        if (!tables_x_.to_image.empty() && !tables_y_.to_image.empty()) {
            fill(draw_tables_.XTable, tables_x_, visible_x_, source->Width(), dest.Width() - offset_x_);
            fill(draw_tables_.YTable, tables_y_, visible_y_, source->Height(), dest.Height() - offset_y_);
            options.Tables = &draw_tables_;
        }
        layer.ClientAreaBox = target;
    } else {
        if (layer.Rotate() != 0) {
            // Drawn from a copy at its display size, turned.
            TRasterBitmap sized(layer.GetWidth(), layer.GetHeight(), own_image.PixelFormat());
            ResampleNearest(own_image, sized);
            if (const TRasterBitmap* own_alpha = own_image.AlphaChannel())
                ResampleNearest(*own_alpha, *sized.GetAlphaChannel());
            turned = std::make_unique<TRasterBitmap>();
            RotateNearest(sized, *turned, layer.Rotate(), 0);
            if (const TRasterBitmap* sized_alpha = sized.AlphaChannel()) {
                auto turned_alpha = std::make_unique<TRasterBitmap>();
                RotateNearest(*sized_alpha, *turned_alpha, layer.Rotate(), 0);
                turned->AttachAlphaChannel(std::move(turned_alpha));
            } else {
                // The corners that the turn adds are transparent.
                TRasterBitmap opaque(sized.Width(), sized.Height(), ra8g);
                opaque.FillWithValue(255);
                auto turned_alpha = std::make_unique<TRasterBitmap>();
                RotateNearest(opaque, *turned_alpha, layer.Rotate(), 0);
                turned->AttachAlphaChannel(std::move(turned_alpha));
            }
            saved = SavedPlacement{layer.Width, layer.Height, layer.PosX, layer.PosY};
            std::array<TPoint, 4> corners{
                TPoint{0, 0}, {sized.Width(), 0}, {sized.Width(), sized.Height()}, {0, sized.Height()}};
            RotatePoints(corners,
                         {Round(sized.Width() * layer.RotateCenterX), Round(sized.Height() * layer.RotateCenterY)},
                         layer.Rotate());
            TPoint smallest = corners[0];
            for (const TPoint& c : corners) smallest = {std::min(smallest.X, c.X), std::min(smallest.Y, c.Y)};
            layer.Width = turned->Width();
            layer.Height = turned->Height();
            layer.PosX = saved->pos_x + smallest.X;
            layer.PosY = saved->pos_y + smallest.Y;
            for (size_t k = 0; k < corners.size(); ++k) {
                layer.RotatedCorners[k] = {Round((saved->pos_x + corners[k].X) * zoom_x_ / 100) - view_x_ + offset_x_,
                                           Round((saved->pos_y + corners[k].Y) * zoom_y_ / 100) - view_y_ + offset_y_};
            }
            source = turned.get();
        }
        if (index > 0 && layer.Magnify && layer.MagnifyRate >= 1) FillMagnifier(dest, layer);

        const auto edge = [this](int position, bool horizontal) {
            int at = horizontal ? BitmapToScreenX(position) : BitmapToScreenY(position);
            const int back = horizontal ? ScreenToBitmapX(at) : ScreenToBitmapY(at);
            if (back < position) ++at;
            if (back > position) --at;
            return at;
        };
        const int x1 = edge(layer.PosX, true), x2 = edge(layer.PosX + layer.GetWidth(), true);
        const int y1 = edge(layer.PosY, false), y2 = edge(layer.PosY + layer.GetHeight(), false);
        target = {x1, y1, x2, y2};
        from = source->Bounds();
        layer.ClientAreaBox = target;
        if (layer.Cropped) {
            // Clipped to the base layer, in proportion on both sides.
            const double per_pixel_x = double(source->Width()) / std::max(layer.GetWidth(), 1);
            const double per_pixel_y = double(source->Height()) / std::max(layer.GetHeight(), 1);
            const int base_width = layers_[0]->Bitmap().Width(), base_height = layers_[0]->Bitmap().Height();
            if (layer.PosX < 0) {
                from.Left = Trunc(-per_pixel_x * layer.PosX);
                target.Left = BitmapToScreenX(0);
            }
            if (layer.PosX + layer.GetWidth() > base_width) {
                from.Right = Trunc(per_pixel_x * (base_width - layer.PosX));
                target.Right = BitmapToScreenX(base_width);
            }
            if (layer.PosY < 0) {
                from.Top = Trunc(-per_pixel_y * layer.PosY);
                target.Top = BitmapToScreenY(0);
            }
            if (layer.PosY + layer.GetHeight() > base_height) {
                from.Bottom = Trunc(per_pixel_y * (base_height - layer.PosY));
                target.Bottom = BitmapToScreenY(base_height);
            }
        }
    }

    source->StretchDrawToRasterBitmap(dest, target, from, options);
    layer.DrawDest = target;
    layer.DrawSource = from;
    if (saved) {
        layer.Width = saved->width;
        layer.Height = saved->height;
        layer.PosX = saved->pos_x;
        layer.PosY = saved->pos_y;
    }
    if (draw_boxes && !flattening_) DrawLayerBoxes(dest, index);
    if (masked) {
        std::unique_ptr<TRasterBitmap> plane = masked->GiveBack();
        if (!outside_mask && !flattening_) layer.MaskCache = std::move(plane);
    }
    return true;
}

std::unique_ptr<TRasterBitmap> TImageView::MaskedAlpha(const TRasterLayer& layer, TRasterLayer& mask) const {
    TRasterBitmap& mask_image = mask.Bitmap();
    if (mask_image.PixelFormat() != ra8g) {
        mask_image.RemoveAlphaChannel();
        mask_image.ChangePixelFormat(ra8g);
    }
    const TRasterBitmap& image = layer.Bitmap();
    const int width = image.Width(), height = image.Height();
    auto plane = std::make_unique<TRasterBitmap>(width, height, ra8g);
    const TRasterBitmap* alpha = image.AlphaChannel();
    const double layer_x = double(layer.GetWidth()) / std::max(width, 1);
    const double layer_y = double(layer.GetHeight()) / std::max(height, 1);
    const double mask_x = double(mask_image.Width()) / std::max(mask.GetWidth(), 1);
    const double mask_y = double(mask_image.Height()) / std::max(mask.GetHeight(), 1);
    const int base_width = layers_[0]->Bitmap().Width(), base_height = layers_[0]->Bitmap().Height();
    const bool mark_outside = LayersOutsideMode == 1 && !flattening_;
    const uint8_t level = uint8_t(std::clamp(LayersOutsideLevel, 0, 255));
    std::vector<int> mask_columns(width);
    std::vector<bool> outside_columns(width);
    for (int x = 0; x < width; ++x) {
        const double base = layer.PosX + x * layer_x;
        mask_columns[x] = FloorToInt((base - mask.PosX) * mask_x);
        outside_columns[x] = base < 0 || base >= base_width;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* out = plane->RowPointer(y);
        const uint8_t* own = alpha ? alpha->RowPointer(y) : nullptr;
        const double base_y = layer.PosY + y * layer_y;
        const int my = FloorToInt((base_y - mask.PosY) * mask_y);
        const bool row_outside = base_y < 0 || base_y >= base_height;
        const uint8_t* mask_row = my >= 0 && my < mask_image.Height() ? mask_image.RowPointer(my) : nullptr;
        for (int x = 0; x < width; ++x) {
            const int mx = mask_columns[x];
            const uint8_t value = mask_row && mx >= 0 && mx < mask_image.Width() ? mask_row[mx] : 0;
            uint8_t result = std::min<uint8_t>(own ? own[x] : 255, value);
            if (mark_outside && row_outside)
                result = level;
            else if (mark_outside && outside_columns[x])
                result = std::min(result, level);
            out[x] = result;
        }
    }
    plane->Full = false;
    return plane;
}

void TImageView::FillMagnifier(TRasterBitmap& dest, TRasterLayer& layer) {
    TRasterBitmap& image = layer.Bitmap();
    if ((layer.Width != 0 || layer.Height != 0) && TSize{layer.GetWidth(), layer.GetHeight()} != image.Size()) {
        TRasterBitmap sized(layer.GetWidth(), layer.GetHeight(), ra24RGB);
        ResampleBitmap(image, sized, rfNone);
        image.Assign(sized);
    }
    if (image.PixelFormat() != ra24RGB) image.ChangePixelFormat(ra24RGB);
    const int width = image.Width(), height = image.Height();
    const int u = Trunc(width / (layer.MagnifyRate / (zoom_x_ / 100)));
    const int v = Trunc(height / (layer.MagnifyRate / (zoom_y_ / 100)));
    const int cx = BitmapToScreenX(layer.PosX) + Trunc(width * zoom_x_ / 100 / 2);
    const int cy = BitmapToScreenY(layer.PosY) + Trunc(height * zoom_y_ / 100 / 2);
    const TRect lens{cx - u / 2, cy - v / 2, cx + u - u / 2, cy + v - v / 2};
    if (layer.MagnifySource == 1) {
        dest.StretchDrawToRasterBitmap(image, image.Bounds(), lens, {.UseAlpha = false});
    } else {
        const TRect base{ScreenToBitmapX(lens.Left), ScreenToBitmapY(lens.Top), ScreenToBitmapX(lens.Right),
                         ScreenToBitmapY(lens.Bottom)};
        const TRasterBitmap& base_image = layers_[0]->Bitmap();
        if (base.Left >= 0 && base.Top >= 0 && base.Right <= base_image.Width() && base.Bottom <= base_image.Height()) {
            image.FillWithValue(0);
            base_image.DrawRectToRasterBitmap(image, image.Bounds(), base, 255,
                                              layer.UseResampleFilter ? layer.ResampleFilter : zoom_filter_);
        }
    }
    TRasterBitmap& alpha = *image.GetAlphaChannel();
    if (layer.MagnifyShape == 0) {
        alpha.FillWithValue(255);
        alpha.Full = true;
        return;
    }
    // The ellipse inscribed in the lens, by the pixels' centres.
    const double rx = width / 2.0, ry = height / 2.0;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = alpha.RowPointer(y);
        const double dy = (y + 0.5 - ry) / ry;
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5 - rx) / rx;
            row[x] = dx * dx + dy * dy <= 1 ? 255 : 0;
        }
    }
    alpha.Full = false;
}

void TImageView::PaintBackgroundInto(TRasterBitmap& dest, const TRect* clip, bool first_layer_check) {
    if (first_layer_check) {
        const TRasterLayer& first = *layers_[0];
        const TRasterBitmap* alpha = first.Bitmap().AlphaChannel();
        const bool covers = offset_x_ <= 0 && offset_y_ <= 0 && visible_x_.dest >= dest.Width() &&
                            visible_y_.dest >= dest.Height() && first.Transparency > 254 &&
                            (!enable_alpha_channel_ || !alpha || alpha->Full);
        if (covers) return;
    }
    TCanvas& canvas = dest.GetPlatformCanvas();
    const std::optional<TRegion> before = canvas.ClipRegion;
    if (clip) canvas.IntersectClipRect(*clip);
    const TRect whole = dest.Bounds();
    const bool handled = OnDrawBackground && OnDrawBackground(this, canvas, whole);
    if (!handled) {
        const TRect image = TRect::At({offset_x_, offset_y_}, {visible_x_.dest, visible_y_.dest});
        PaintBackgroundStyle(canvas, background_style_, Background(), whole, image, Details());
    }
    canvas.ClipRegion = before;
}

void TImageView::MarkOutsideBaseLayer(TRasterBitmap& dest) const {
    if (LayersOutsideMode != 2 && LayersOutsideMode != 3) return;
    const TRect& base = layers_[0]->DrawDest;
    for (int y = 0; y < dest.Height(); ++y) {
        TRGB* row = dest.Row<TRGB>(y);
        for (int x = 0; x < dest.Width(); ++x) {
            if (LayersOutsideMode == 2) {
                const bool inside = x >= base.Left && x <= base.Right && y >= base.Top && y <= base.Bottom;
                if (!inside && (x + y) % 2 == 0) row[x] = kOutsideDot;
            } else if (!base.Contains({x, y})) {
                TRGB& pixel = row[x];
                pixel = TRGB{ClampByte(pixel.B + LayersOutsideLevel), ClampByte(pixel.G + LayersOutsideLevel),
                             ClampByte(pixel.R + LayersOutsideLevel)};
            }
        }
    }
}

void TImageView::DrawLayerBoxes(TRasterBitmap& dest, int index) {
    TRasterLayer& layer = *layers_[index];
    if (!layer.VisibleBox) return;
    const bool current = index == current_layer_;
    const bool frame = current ? mouse_interact_.HasAny({miMoveLayers, miResizeLayers}) : DrawAllLayerBoxes;
    TCanvas& canvas = dest.GetPlatformCanvas();
    TBitmap& bitmap = dest.GetPlatformBitmap();
    if (frame) {
        if (OnDrawLayerBox) {
            OnDrawLayerBox(this, bitmap, index);
        } else {
            canvas.Pen = {.Color = clBlack, .Style = psDot, .Mode = pmNot};
            canvas.Brush.Style = bsClear;
            if (layer.Rotate() != 0)
                canvas.Polygon(layer.RotatedCorners);
            else
                canvas.Rectangle(layer.ClientAreaBox);
        }
    }
    if (!current) return;
    const bool resize_grips = mouse_interact_.Has(miResizeLayers) && !layer.Locked;
    const bool rotation_grip = mouse_interact_.Has(miRotateLayers);
    if (resize_grips || rotation_grip) {
        const std::array<TRect, 9> grips = GetLayerGripRects(index);
        if (OnDrawLayerGrip) {
            for (int grip = 0; grip < 9; ++grip) OnDrawLayerGrip(this, bitmap, index, grip, grips[grip]);
        } else {
            TRasterCanvas raster(canvas);
            raster.Pen.SetStyle(psSolid);
            raster.Pen.SetMode(pmCopy);
            raster.Pen.SetColor(LayerGripPenColor);
            raster.Brush.SetStyle(LayerGripBrushStyle);
            raster.Brush.SetColor(LayerGripBrushColor);
            for (int grip = 0; resize_grips && grip < 8; ++grip)
                LayerGripShape == 0 ? raster.Rectangle(grips[grip]) : raster.Ellipse(grips[grip]);
            if (rotation_grip) raster.Ellipse(grips[8]);
        }
    }
    if (layer.DrawOuter) {
        const TRect& box = layer.ClientAreaBox;
        for (int y = 0; y < dest.Height(); ++y) {
            TRGB* row = dest.Row<TRGB>(y);
            for (int x = 0; x < dest.Width(); ++x) {
                const bool inside = x >= box.Left && x <= box.Right && y >= box.Top && y <= box.Bottom;
                if (!inside && (x + y) % 2 == 0) row[x] = kDarkened;
            }
        }
    }
}

void TImageView::DrawPixelGrid(TRasterBitmap& dest) {
    const TRasterLayer& layer = CurrentLayerObject();
    if (!PixelGrid || !layer.Visible || (zoom_x_ < PixelGridMinZoom && zoom_y_ < PixelGridMinZoom) ||
        image_width_ < 2 || image_height_ < 2) {
        return;
    }
    const TRect& at = layer.DrawDest;
    const TRect& from = layer.DrawSource;
    TCanvas& canvas = dest.GetPlatformCanvas();
    canvas.Pen = {.Color = clBlack, .Style = psSolid, .Mode = pmNot};
    for (int k = 0; k <= from.Width() && from.Width() > 0; ++k) {
        const int x = Round(at.Left + double(k) * at.Width() / from.Width());
        canvas.MoveTo(x, at.Top);
        canvas.LineTo(x, at.Bottom);
    }
    for (int k = 0; k <= from.Height() && from.Height() > 0; ++k) {
        const int y = Round(at.Top + double(k) * at.Height() / from.Height());
        canvas.MoveTo(at.Left, y);
        canvas.LineTo(at.Right, y);
    }
    if (HighlightedPixel.X < 0 || HighlightedPixel.Y < 0) return;
    TRasterCanvas raster(canvas);
    raster.Pen.SetColor(clRed);
    raster.Pen.SetWidth(2);
    raster.Pen.SetMode(pmCopy);
    raster.Brush.SetStyle(bsClear);
    raster.RoundRect({BitmapToScreenX(HighlightedPixel.X), BitmapToScreenY(HighlightedPixel.Y),
                      BitmapToScreenX(HighlightedPixel.X + 1), BitmapToScreenY(HighlightedPixel.Y + 1)},
                     5, 5);
}

void TImageView::RenderLayersTo(TRasterBitmap& dest) {
    int64_t right = layers_[0]->GetWidth(), bottom = layers_[0]->GetHeight();
    for (const auto& layer : layers_) {
        if (layer->Cropped) continue;
        right = std::max(right, int64_t{std::max(layer->PosX, 0)} + layer->GetWidth());
        bottom = std::max(bottom, int64_t{std::max(layer->PosY, 0)} + layer->GetHeight());
    }
    if (right <= 0 || bottom <= 0) return;
    if (right * bottom * 3 > kMaxImageBytes) throw EOutOfResources("The flattened image would be too large");
    // The flattened image starts from the background, not from what the target held.
    dest.Reallocate(right, bottom, ra24RGB);
    dest.FillWithValue(Background());

    struct Geometry {
        double zoom_x, zoom_y;
        int view_x, view_y, offset_x, offset_y, extent_x, extent_y, zoomed_width, zoomed_height;
    };
    const Geometry saved{zoom_x_,   zoom_y_,   view_x_,   view_y_,       offset_x_,
                         offset_y_, extent_x_, extent_y_, zoomed_width_, zoomed_height_};
    SyncLayers();
    SetZoomFactors(100, 100);
    view_x_ = view_y_ = offset_x_ = offset_y_ = 0;
    zoomed_width_ = extent_x_ = image_width_;
    zoomed_height_ = extent_y_ = image_height_;
    flattening_ = true;
    try {
        RenderLayers(dest, /*draw_boxes=*/false, /*draw_background=*/false, nullptr);
    } catch (...) {
        flattening_ = false;
        throw;
    }
    flattening_ = false;
    SetZoomFactors(saved.zoom_x, saved.zoom_y);
    view_x_ = saved.view_x;
    view_y_ = saved.view_y;
    offset_x_ = saved.offset_x;
    offset_y_ = saved.offset_y;
    extent_x_ = saved.extent_x;
    extent_y_ = saved.extent_y;
    zoomed_width_ = saved.zoomed_width;
    zoomed_height_ = saved.zoomed_height;
    Update();
    ComputeMapping();
}

}  // namespace reelpost::image

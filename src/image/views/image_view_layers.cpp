// The stack of layers and what is done to them as a whole.
#include "image/core/support/hit_testing.h"
#include "image/core/support/placement.h"
#include "image/core/transform/crop.h"
#include "image/views/image_view.h"

namespace reelpost::image {

namespace {

/// The four corners of a layer's box after its rotation, from its top left corner.
std::array<TPoint, 4> RotatedBoxCorners(const TRasterLayer& layer, int width, int height) {
    std::array<TPoint, 4> corners{TPoint{0, 0}, {width, 0}, {width, height}, {0, height}};
    const TPoint center{Round(width * layer.RotateCenterX), Round(height * layer.RotateCenterY)};
    RotatePoints(corners, center, layer.Rotate());
    return corners;
}

TPoint SmallestCorner(const std::array<TPoint, 4>& corners) {
    TPoint smallest = corners[0];
    for (const TPoint& corner : corners) smallest = {std::min(smallest.X, corner.X), std::min(smallest.Y, corner.Y)};
    return smallest;
}

TRect GripAround(TPoint center, int half) {
    return {center.X - half, center.Y - half, center.X + half, center.Y + half};
}

TPoint Middle(TPoint a, TPoint b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

}  // namespace

void TImageView::SyncLayers() {
    image_width_ = layers_[0]->Bitmap().Width();
    image_height_ = layers_[0]->Bitmap().Height();
    if (!LayersSync || layers_.size() < 2) return;
    for (const auto& layer : layers_) {
        image_width_ = std::max(image_width_, layer->Bitmap().Width());
        image_height_ = std::max(image_height_, layer->Bitmap().Height());
    }
    for (const auto& layer : layers_) {
        TRasterBitmap& image = layer->Bitmap();
        // What the growth adds is transparent.
        if (image.Size() != TSize{image_width_, image_height_}) {
            image.GetAlphaChannel();
            image.ResizeCanvas(image_width_, image_height_, Background(), 0, rhLeft, rvTop);
        }
        if (TRasterBitmap* alpha = image.AlphaChannel(); alpha && alpha->Size() != image.Size())
            alpha->ResizeCanvas(image_width_, image_height_, 0, 0, rhLeft, rvTop);
    }
}

void TImageView::MakeCurrent(int index) {
    current_layer_ = index;
    current_image_ = &layers_[index]->Bitmap();
}

int TImageView::AddLayer() {
    layers_.push_back(std::make_unique<TRasterLayer>(this, current_image_));
    MakeCurrent(LayersCount() - 1);
    CallBitmapChangeListeners();
    FillWithBackground();
    return current_layer_;
}

void TImageView::DeleteLayer(int index) {
    if (LayersCount() < 2 || index < 0 || index >= LayersCount()) return;
    const TRasterLayer* current = layers_[current_layer_].get();
    const bool with_mask = index + 1 < LayersCount() && layers_[index + 1]->IsMask;
    const auto first = layers_.begin() + index;
    const bool current_goes = current == first->get() || (with_mask && current == first[1].get());
    layers_.erase(first, first + (with_mask ? 2 : 1));
    if (layers_.empty()) {
        // A mask above layer 0 went with it: the view always keeps one layer.
        layers_.push_back(std::make_unique<TRasterLayer>(this, NewLegacyLayerImage()));
        layers_[0]->VisibleBox = false;
        layers_[0]->Locked = true;
    }
    int next = std::min(index, LayersCount() - 1);
    if (!current_goes) {
        for (int i = 0; i < LayersCount(); ++i)
            if (layers_[i].get() == current) next = i;
    }
    MakeCurrent(next);
    CallBitmapChangeListeners();
    Update();
}

std::unique_ptr<TRasterBitmap> TImageView::NewLegacyLayerImage() const {
    auto image = std::make_unique<TRasterBitmap>();
    image->SetLocation(legacy_bitmap_ ? raTBitmap : raMemory);
    return image;
}

void TImageView::ClearLayers() {
    while (LayersCount() > 1) {
        layers_.pop_back();
        MakeCurrent(0);
        layers_[0]->Reset();
    }
    MakeCurrent(0);
    CallBitmapChangeListeners();
    FillWithBackground();
}

void TImageView::SetCurrentLayer(int index) {
    if (index < 0 || index >= LayersCount() || index == current_layer_) return;
    const bool had_selection = selected_;
    if (had_selection) PushSelection();
    while (index > 0 && !layers_[index]->Selectable) --index;
    MakeCurrent(index);
    if (had_selection) PopSelection(/*drop=*/true, /*mode=*/2);
    CallBitmapChangeListeners();
    Update();
}

void TImageView::SetExternalBitmap(TRasterBitmap* bitmap) {
    TRasterLayer& layer = CurrentLayerObject();
    if (bitmap == nullptr) {
        layer.SetBitmap(std::make_unique<TRasterBitmap>());
        current_image_ = &layer.Bitmap();
        return;
    }
    layer.SetExternalBitmap(bitmap);
    current_image_ = bitmap;
    CallBitmapChangeListeners();
    Update();
}

void TImageView::FreeMaskCaches() {
    for (const auto& layer : layers_) layer->MaskCache.reset();
}

void TImageView::DoLayerNotify(int layer, TRasterLayerEvent event) {
    if (!OnLayerNotify) return;
    FireWithUserBase([&](TComponent*) { OnLayerNotify(this, layer, event); });
}

// Hit tests, which read where the last composition drew each layer.

int TImageView::FindLayerAt(int x, int y, bool selectable_only) const {
    for (int i = LayersCount() - 1; i >= 0; --i) {
        const TRasterLayer& layer = *layers_[i];
        if (!layer.Visible || (selectable_only && !layer.Selectable) || !layer.ClientAreaBox.Contains({x, y})) continue;
        TRasterBitmap& image = layer.Bitmap();
        if (!image.HasAlphaChannel() || SelectionOptions.Has(rasoSelectTranspLayers)) return i;
        const int column = std::clamp(layer.ScreenToLayerX(x), 0, std::max(image.Width() - 1, 0));
        const int row = std::clamp(layer.ScreenToLayerY(y), 0, std::max(image.Height() - 1, 0));
        if (image.AlphaChannel()->GetPixelByte(column, row) != 0) return i;
    }
    return -1;
}

bool TImageView::IsPointInLayer(int x, int y, int index) const {
    if (index < 0 || index >= LayersCount()) return false;
    const TRasterLayer& layer = *layers_[index];
    if (!layer.Visible) return false;
    if (layer.Rotate() != 0) return PointInPolygon({x, y}, layer.RotatedCorners);
    return layer.ClientAreaBox.Contains({x, y});
}

std::array<TRect, 9> TImageView::GetLayerGripRects(int index) const {
    const TRasterLayer& layer = GetLayer(index);
    const int half = LayerGripSize;
    std::array<TPoint, 4> c;
    if (layer.Rotate() != 0) {
        c = layer.RotatedCorners;
    } else {
        const TRect& box = layer.ClientAreaBox;
        c = {TPoint{box.Left, box.Top}, {box.Right, box.Top}, {box.Right, box.Bottom}, {box.Left, box.Bottom}};
    }
    const TPoint center{layer.LayerToScreenX(Round(layer.Bitmap().Width() * layer.RotateCenterX)),
                        layer.LayerToScreenY(Round(layer.Bitmap().Height() * layer.RotateCenterY))};
    const std::array points{
        c[0], c[1], c[2], c[3], Middle(c[0], c[3]), Middle(c[1], c[2]), Middle(c[0], c[1]), Middle(c[3], c[2]), center};
    std::array<TRect, 9> rects;
    for (size_t i = 0; i < points.size(); ++i) rects[i] = GripAround(points[i], half);
    return rects;
}

int TImageView::GetLayerGripAt(int x, int y) const {
    const std::array<TRect, 9> rects = GetLayerGripRects(current_layer_);
    for (size_t i = 0; i < rects.size(); ++i)
        if (PointInsideRect({x, y}, rects[i])) return int(i) + 1;
    return 0;
}

// Changes to the layers' images.

void TImageView::ForEachLayer(int index, const std::function<void(int)>& work) {
    const int current = current_layer_;
    for (int i = 0; i < LayersCount(); ++i)
        if (index < 0 || i == index) work(i);
    MakeCurrent(std::min(current, LayersCount() - 1));
    CallBitmapChangeListeners();
    Update();
}

void TImageView::ApplyLayersResize(int index) {
    ForEachLayer(index, [&](int i) {
        TRasterLayer& layer = *layers_[i];
        if (layer.Width == 0 && layer.Height == 0) return;
        MakeCurrent(i);
        TImageProc proc;
        proc.AttachBitmap(&layer.Bitmap());
        proc.Resample(layer.GetWidth(), layer.GetHeight(),
                      layer.UseResampleFilter ? layer.ResampleFilter : zoom_filter_);
        layer.Width = layer.Height = 0;
    });
}

void TImageView::ApplyLayersRotation(int index) {
    ForEachLayer(index, [&](int i) {
        TRasterLayer& layer = *layers_[i];
        if (layer.Rotate() == 0) return;
        ApplyLayersResize(i);
        MakeCurrent(i);
        TRasterBitmap& image = layer.Bitmap();
        const TPoint shift = SmallestCorner(RotatedBoxCorners(layer, image.Width(), image.Height()));
        layer.PosX += shift.X;
        layer.PosY += shift.Y;
        TImageProc proc;
        proc.AttachBitmap(&image);
        proc.Rotate(layer.Rotate(), /*antialias=*/true, TAntialiasMode(std::min<int>(LayerRotationQuality, 2)));
        layer.Width = layer.Height = 0;
        layer.SetRotate(0);
        if (const TRect visible = OpaqueAlphaBounds(image); visible.Left <= visible.Right) {
            proc.CropToRect(visible);
            layer.PosX += visible.Left;
            layer.PosY += visible.Top;
        }
    });
}

void TImageView::CropLayersToOpaque(int index) {
    ForEachLayer(index, [&](int i) {
        TRasterLayer& layer = *layers_[i];
        TRasterBitmap& image = layer.Bitmap();
        const TRect visible = OpaqueAlphaBounds(image);
        if (visible.Left > visible.Right || image.Width() == 0 || image.Height() == 0) return;
        // The visible pixels stay where they were: the corner moves by what was cut, in displayed pixels.
        const double scale_x = double(layer.GetWidth()) / image.Width();
        const double scale_y = double(layer.GetHeight()) / image.Height();
        const TSize before = image.Size();
        TImageProc proc;
        proc.AttachBitmap(&image);
        proc.CropToOpaqueArea();
        if (image.Size() == before) return;
        layer.PosX += Round(visible.Left * scale_x);
        layer.PosY += Round(visible.Top * scale_y);
        if (layer.Width != 0) layer.Width = std::max(1, Round(image.Width() * scale_x));
        if (layer.Height != 0) layer.Height = std::max(1, Round(image.Height() * scale_y));
    });
}

// The mouse's part in the layers: which kinds exclude which.

void TImageView::SetMouseInteract(TRasterMouseInteract value) {
    if (value == mouse_interact_) return;
    if (polygon_in_progress_ && mouse_interact_.Has(miSelectPolygon)) {
        // A polygon being drawn ends without the point that was still to be placed.
        if (!selection_points_.empty()) selection_points_.pop_back();
        selection_mask_.Clear();
        EndSelect();
        polygon_in_progress_ = false;
        Invalidate();
    }
    const TRasterMouseInteract added = value - mouse_interact_;
    struct Rule {
        TRasterMouseInteractItem kind;
        bool only_new;
        TRasterMouseInteract keeps;
    };
    static const Rule kRules[] = {
        {miScroll, true, {miZoom, miScroll}},
        {miSelect, true, {miZoom, miSelect}},
        {miSelectPolygon, true, {miSelectPolygon}},
        {miSelectCircle, true, {miZoom, miSelectCircle}},
        {miSelectLasso, true, {miZoom, miSelectLasso}},
        {miSelectZoom, true, {miZoom, miSelectZoom}},
        {miZoom, true, {miZoom, miScroll, miSelect, miSelectCircle, miSelectZoom, miSelectLasso}},
        {miSelectMagicWand, true, {miSelectMagicWand}},
        {miRotateLayers, false, {miMoveLayers, miRotateLayers}},
        {miMoveLayers, false, {miMoveLayers, miResizeLayers, miRotateLayers}},
        {miResizeLayers, false, {miMoveLayers, miResizeLayers}},
    };
    for (const Rule& rule : kRules) {
        if (!(rule.only_new ? added : value).Has(rule.kind)) continue;
        value = value & rule.keeps;
        if (rule.kind == miMoveLayers && value.Has(miResizeLayers)) value.Exclude(miRotateLayers);
        break;
    }
    value.Has(miRotateLayers) ? CropLayersToOpaque(-1) : ApplyLayersRotation(-1);
    mouse_interact_ = value;
}

}  // namespace reelpost::image

// The layers of a document, placed in the stack after a load and copied out for a save.
#include "image/views/image_view.h"

namespace reelpost::image {

namespace {

/// Calls `pair` with each field of a view's layer and the document layer's field that stands for it, so that
/// placing and copying go by one list.
template <typename Layer, typename Document, typename Pair>
void EachField(Layer& layer, Document& document, Pair pair) {
    pair(layer.PosX, document.PosX);
    pair(layer.PosY, document.PosY);
    pair(layer.Transparency, document.Opacity);
    pair(layer.Name, document.Name);
    pair(layer.Visible, document.Visible);
    pair(layer.Cropped, document.CropToBackground);
    pair(layer.IsMask, document.IsMask);
    pair(layer.ResampleFilter, document.ResampleFilter);
    pair(layer.UseResampleFilter, document.OwnResampleFilter);
    pair(layer.Width, document.Width);
    pair(layer.Height, document.Height);
}

/// What a document says of a layer, over the defaults of a new one.
void TakeDocumentLayer(TRasterLayer& receiving, TPSDLayer& from) {
    TRasterLayer layer(receiving.Owner(), std::make_unique<TRasterBitmap>(std::move(from.Bitmap)));
    EachField(layer, from, [](auto& to, const auto& value) { to = value; });
    receiving.CopyFrom(layer);
}

TPSDLayer DocumentLayerOf(const TRasterLayer& layer) {
    TPSDLayer copy;
    copy.Bitmap.Assign(layer.Bitmap());
    EachField(layer, copy, [](const auto& value, auto& to) { to = value; });
    return copy;
}

}  // namespace

void TImageView::PlaceDocumentLayers(std::vector<TPSDLayer> layers, bool replace, int width, int height) {
    if (replace) {
        // A document without layers was read into the current layer, which clearing may drop.
        std::optional<TRasterBitmap> read;
        if (layers.empty() && current_layer_ != 0) read.emplace(std::move(*current_image_));
        ClearLayers();
        if (read) layers_[0]->Bitmap() = std::move(*read);
    }
    if (layers.empty()) return Update();
    int receiving = replace ? 0 : AddLayer();
    if (layers.front().PosX != 0 || layers.front().PosY != 0) {
        // A first layer away from the corner lies over a transparent page of the document's size.
        TRasterLayer& page = *layers_[receiving];
        page.Reset();
        page.Locked = true;
        TRasterBitmap& image = page.Bitmap();
        image.Reallocate(std::max(width, 1), std::max(height, 1), ra24RGB);
        image.FillWithValue(double(Background()));
        image.GetAlphaChannel()->FillWithValue(0);
        image.AlphaChannel()->Full = false;
        receiving = AddLayer();
    }
    TakeDocumentLayer(*layers_[receiving], layers.front());
    for (size_t i = 1; i < layers.size(); ++i) TakeDocumentLayer(*layers_[AddLayer()], layers[i]);
    CallBitmapChangeListeners();
    Update();
}

DocumentLayers TImageView::CopyDocumentLayers() {
    DocumentLayers copy;
    copy.Layers.reserve(layers_.size());
    for (const auto& layer : layers_) copy.Layers.push_back(DocumentLayerOf(*layer));
    RenderLayersTo(copy.Merged);
    const TRasterPixelFormat format = layers_[0]->Bitmap().PixelFormat();
    if (format != raNone && !copy.Merged.HasNoImage() && copy.Merged.PixelFormat() != format)
        copy.Merged.ChangePixelFormat(format);
    return copy;
}

}  // namespace reelpost::image

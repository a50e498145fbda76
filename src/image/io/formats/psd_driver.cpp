#include "image/codecs/psd/psd.h"
#include "image/io/formats/format_driver.h"

namespace reelpost::image {
namespace {

/// A single layer's transparency, which the merged image lacks, placed over the image at the layer's position.
void TakeLayerAlpha(TRasterBitmap& bitmap, const TPSDLayer& layer) {
    const TRasterBitmap* source = layer.Bitmap.AlphaChannel();
    if (!source || bitmap.HasNoImage()) return;
    TRasterBitmap& alpha = *bitmap.GetAlphaChannel();
    alpha.Full = false;
    for (int y = 0; y < alpha.Height(); ++y) {
        uint8_t* row = alpha.RowPointer(y);
        const int from_y = y - layer.PosY;
        const bool inside = from_y >= 0 && from_y < source->Height();
        const uint8_t* from = inside ? source->RowPointer(from_y) : nullptr;
        for (int x = 0; x < alpha.Width(); ++x) {
            const int from_x = x - layer.PosX;
            row[x] = from && from_x >= 0 && from_x < source->Width() ? from[from_x] : 0;
        }
    }
}

void LoadImage(ImageJob& job) {
    // Without a view to take them, layers would leave the image empty: the merged image is read instead.
    const bool to_view = job.params.PSDLoadLayers && job.place_layers;
    std::vector<TPSDLayer> layers;
    ReadPSDStream(job.stream, &job.bitmap, job.params, job.progress, {.Layers = &layers, .LoadLayers = to_view});
    if (to_view) return job.place_layers(std::move(layers));
    if (layers.size() == 1 && !job.params.GetThumbnail) TakeLayerAlpha(job.bitmap, layers.front());
}

void ReadParams(ImageJob& job) {
    ReadPSDStream(job.stream, &job.bitmap, job.params, job.progress, {.ParamsOnly = true});
}

void SaveImage(ImageJob& job) {
    if (const DocumentLayers* view = job.view_layers.get())
        return WritePSDStream(job.stream, job.params, job.progress, view->Layers, view->Merged);
    WritePSDStream(job.stream, job.params, job.progress, {}, job.bitmap);
}

}  // namespace

constexpr FormatDriver kPSDDriver{ioPSD, "PSD", LoadImage, ReadParams, SaveImage, /*saves_any_pixel_format=*/true};

}  // namespace reelpost::image

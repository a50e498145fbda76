#include "image/views/thumbnails/thumbnail_source.h"

#include "image/core/resample/resample.h"
#include "image/core/support/placement.h"
#include "image/io/image_io.h"

namespace reelpost::image {

namespace {

void SetLoadParams(TIOParamsVals& params, const LoadRequest& request) {
    const ThumbnailStorage& storage = request.storage;
    params.SetEnableAdjustOrientation(storage.EnableAdjustOrientation);
    if (request.frame) params.SetImageIndex(*request.frame);
    if (storage.StoreType != ratThumb) return;
    params.JPEGScale = jsAutomatic;
    params.JPEGDCTMethod = jdFast;
    params.Width = storage.ThumbWidth;
    params.Height = storage.ThumbHeight;
    params.GetThumbnail = params.RAWGetExifThumbnail =
        storage.UseEmbeddedThumbnails && storage.ThumbWidth <= 200 && storage.ThumbHeight <= 200;
}

}  // namespace

LoadedImage LoadForThumbnail(const LoadRequest& request, std::stop_token stop) {
    LoadedImage loaded{.background = request.background};
    try {
        TImageIO io;
        io.SetAttachedRasterBitmap(&loaded.bitmap);
        io.SetBackground(request.background);
        io.AutoAdjustDPI = request.auto_adjust_dpi;
        io.OnProgress = request.on_progress;
        SetLoadParams(io.FormatParams(), request);
        const std::stop_callback abort(stop, [&io] { io.SetAbortFlag(true); });
        if (request.stream != nullptr) {
            io.LoadFromStream(*request.stream);
        } else {
            io.LoadFromFileAuto(request.file_name);
        }
        const TIOParamsVals& params = io.FormatParams();
        loaded.params->Assign(params);
        loaded.background = io.Background();
        loaded.original_size = params.FileType == ioJPEG ? TSize{params.JPEGFullWidth, params.JPEGFullHeight}
                                                         : TSize{params.Width, params.Height};
        if (io.AbortFlag() || loaded.bitmap.HasNoImage()) return loaded;
        if (auto thumbnail = MakeStoredThumbnail(loaded.bitmap, request.storage)) loaded.bitmap = std::move(*thumbnail);
        loaded.failed = false;
    } catch (const std::exception&) {
        // The view shows its error picture, whatever the reason.
    }
    return loaded;
}

std::optional<TRasterBitmap> MakeStoredThumbnail(const TRasterBitmap& image, const ThumbnailStorage& storage) {
    const bool too_large = image.Width() > storage.ThumbWidth || image.Height() > storage.ThumbHeight;
    if (storage.StoreType != ratThumb || !(too_large || storage.StretchSmallImages)) return std::nullopt;
    TSize size = storage.ThumbSize();
    FitSizeKeepAspect(image.Size(), storage.ThumbSize(), size);
    if (size == image.Size()) return std::nullopt;

    const TResampleFilter filter = storage.ThumbnailResampleFilter;
    TRasterBitmap thumbnail(size.Width, size.Height, ra24RGB);
    if (image.PixelFormat() == ra1g) {
        ShrinkBilevelToGray(image, image.Bounds(), thumbnail);
    } else if (filter == rfNone) {
        ResampleNearest(image, thumbnail);
    } else if (image.PixelFormat() == ra24RGB && !image.HasAlphaChannel()) {
        ResampleFiltered(image, thumbnail, filter);
    } else {
        TRasterBitmap true_color(image);
        true_color.ChangePixelFormat(ra24RGB);
        FillTransparentPixels(true_color);
        ResampleFiltered(true_color, thumbnail, filter);
    }
    if (const TRasterBitmap* alpha = image.AlphaChannel()) {
        ResampleGray8(*alpha, *thumbnail.GetAlphaChannel(), filter == rfNone ? rfFastLinear : filter);
        thumbnail.GetAlphaChannel()->Full = alpha->Full;
    }
    return thumbnail;
}

}  // namespace reelpost::image

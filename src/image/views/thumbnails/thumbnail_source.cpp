#include "image/views/thumbnails/thumbnail_source.h"

#include "image/core/resample/resample.h"
#include "image/core/support/placement.h"
#include "image/io/image_io.h"
#include "platform/base/text.h"

namespace reelpost::image {

namespace {

void SetLoadParams(TIOParamsVals& params, const LoadRequest& request) {
    const ThumbnailStorage& storage = request.storage;
    params.SetEnableAdjustOrientation(storage.EnableAdjustOrientation);
    if (request.frame) params.SetImageIndex(*request.frame);
    // A kept frame loader may have read for other settings before.
    params.JPEGScale = jsFull;
    params.GetThumbnail = params.RAWGetExifThumbnail = false;
    if (storage.StoreType != ratThumb) return;
    params.JPEGScale = jsAutomatic;
    params.JPEGDCTMethod = jdFast;
    params.Width = storage.ThumbWidth;
    params.Height = storage.ThumbHeight;
    params.GetThumbnail = params.RAWGetExifThumbnail =
        storage.UseEmbeddedThumbnails && storage.ThumbWidth <= 200 && storage.ThumbHeight <= 200;
}

/// One frame of a file whose format has frames of its own, or of a video, which the kept component holds open from
/// one frame to the next. Answers how long the frame is shown, in milliseconds.
int LoadFrame(TImageIO& io, const std::u16string& file_name, int frame) {
    const FileFormatPtr format = FindFileFormatByExtension(ExtensionOf(file_name));
    const auto id = format ? format->Id : ioUnknown;
    if (id == ioUnknown || id == ioAVI || id == 22 || id == 23) {
        if (!io.IsMediaFileOpen()) io.OpenMediaFile(file_name);
        io.LoadFromMediaFile(frame);
        return io.FormatParams().MediaFrameDelay;
    }
    io.LoadFromFileAuto(file_name);
    // A GIF counts in hundredths of a second.
    return io.FormatParams().FileType == ioGIF ? io.FormatParams().GIFDelayTime * 10 : 0;
}

/// A metafile is drawn as wide as a thumbnail, in its own proportions; anything else goes by its content.
void LoadFile(TImageIO& io, const LoadRequest& request) {
    const std::u16string extension = LowerCase(ExtensionOf(request.file_name));
    if (extension == u".emf" || extension == u".wmf")
        io.ImportMetafileFromFile(request.file_name, request.storage.ThumbWidth, -1, /*with_alpha=*/true);
    else
        io.LoadFromFileAuto(request.file_name);
}

LoadedImage Load(const LoadRequest& request, TImageIO& io, std::stop_token stop) {
    LoadedImage loaded{.background = request.background};
    try {
        io.SetAttachedRasterBitmap(&loaded.bitmap);
        io.SetBackground(request.background);
        io.AutoAdjustDPI = request.auto_adjust_dpi;
        io.OnProgress = request.on_progress;
        SetLoadParams(io.FormatParams(), request);
        const std::stop_callback abort(stop, [&io] { io.SetAbortFlag(true); });
        if (request.stream != nullptr) {
            io.LoadFromStream(*request.stream);
        } else if (request.frame) {
            loaded.display_time = LoadFrame(io, request.file_name, *request.frame);
        } else {
            LoadFile(io, request);
        }
        const TIOParamsVals& params = io.FormatParams();
        loaded.params->Assign(params);
        loaded.background = io.Background();
        loaded.original_size = params.FileType == ioJPEG ? TSize{params.JPEGFullWidth, params.JPEGFullHeight}
                                                         : TSize{params.Width, params.Height};
        if (!io.AbortFlag() && !loaded.bitmap.HasNoImage()) {
            if (auto thumbnail = MakeStoredThumbnail(loaded.bitmap, request.storage, request.grey_transparent))
                loaded.bitmap = std::move(*thumbnail);
            loaded.failed = false;
        }
    } catch (const std::exception&) {
        // The view shows its error picture, whatever the reason.
    }
    // The bitmap is about to move, and a kept component must not write to where it was.
    io.SetAttachedRasterBitmap(nullptr);
    return loaded;
}

}  // namespace

LoadedImage LoadForThumbnail(const LoadRequest& request, std::stop_token stop) {
    TImageIO io;
    return Load(request, io, std::move(stop));
}

LoadedImage LoadForThumbnail(const LoadRequest& request, TImageIO& io) { return Load(request, io, {}); }

std::optional<TRasterBitmap> MakeStoredThumbnail(const TRasterBitmap& image, const ThumbnailStorage& storage,
                                                 bool grey_transparent) {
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
        if (grey_transparent) FillTransparentPixels(true_color);
        ResampleFiltered(true_color, thumbnail, filter);
    }
    if (const TRasterBitmap* alpha = image.AlphaChannel()) {
        ResampleGray8(*alpha, *thumbnail.GetAlphaChannel(), filter == rfNone ? rfFastLinear : filter);
        thumbnail.GetAlphaChannel()->Full = alpha->Full;
    }
    return thumbnail;
}

}  // namespace reelpost::image

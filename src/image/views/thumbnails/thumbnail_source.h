#pragma once

#include <stop_token>

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"
#include "image/views/thumbnails/thumbnail_settings.h"
#include "platform/base/stream.h"

namespace reelpost::image {

// Getting an image for a thumbnail view. Nothing here touches a view, so any thread may do it.

class TImageIO;

struct LoadRequest {
    /// The stream, if there is one, or else the file.
    TStream* stream = nullptr;
    std::u16string file_name;
    std::optional<int> frame;
    ThumbnailStorage storage;
    TColor background = clBtnFace;
    bool auto_adjust_dpi = false;
    /// Whether fully transparent pixels turn grey before a filter blends them in.
    bool grey_transparent = true;
    TProgressEvent on_progress;
};

struct LoadedImage {
    bool failed = true;
    /// Already reduced, where the storage says so.
    TRasterBitmap bitmap;
    TSize original_size;
    TColor background = clBtnFace;
    /// Of a frame, in milliseconds.
    int display_time = 0;
    std::unique_ptr<TIOParamsVals> params = std::make_unique<TIOParamsVals>();
};

/// Never throws. A stop makes it fail early.
LoadedImage LoadForThumbnail(const LoadRequest& request, std::stop_token stop = {});
/// The same with a component that the caller keeps, as for the frames of one file.
LoadedImage LoadForThumbnail(const LoadRequest& request, TImageIO& io);

/// Nothing when the storage keeps the image as it is.
std::optional<TRasterBitmap> MakeStoredThumbnail(const TRasterBitmap& image, const ThumbnailStorage& storage,
                                                 bool grey_transparent = true);

}  // namespace reelpost::image

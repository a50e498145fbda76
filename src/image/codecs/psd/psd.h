#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"
#include "image/core/resample/resample_filter.h"

// Photoshop documents, version 1: the merged image, layers with their transparency and masks, and the resources
// that carry resolution, IPTC, ICC, thumbnail and XMP data.

namespace reelpost::image {

/// One layer as a document holds it, which the I/O component turns into a view's layer and back.
struct TPSDLayer {
    TRasterBitmap Bitmap;
    /// The top left corner in document pixels.
    int PosX = 0, PosY = 0;
    int Opacity = 255;
    /// 8-bit text; at most 255 characters are stored.
    std::string Name;
    bool Visible = true;
    /// Clipping of the base kind.
    bool CropToBackground = true;
    /// The layer masks the one before it.
    bool IsMask = false;
    /// How the writer brings the bitmap to the display size when the two differ.
    TResampleFilter ResampleFilter = rfNone;
    bool OwnResampleFilter = false;
    /// Display size; 0 is the bitmap's own.
    int Width = 0, Height = 0;

    int GetWidth() const { return Width != 0 ? Width : Bitmap.Width(); }
    int GetHeight() const { return Height != 0 ? Height : Bitmap.Height(); }
};

/// The position is restored.
bool IsPSDStream(TStream& stream);

struct PSDReadOptions {
    bool ParamsOnly = false;
    /// Receives the layers read. Null reads none.
    std::vector<TPSDLayer>* Layers = nullptr;
    /// Otherwise the layers are read only when there is a single one, and the merged image always.
    bool LoadLayers = false;
};

/// Fills `bitmap` with the merged image, unless layers were loaded. A bad header, a mode or depth that is not read,
/// or missing pixels set the abort flag, keeping what was read. Leaves the stream after the merged image.
void ReadPSDStream(TStream& stream, TRasterBitmap* bitmap, TIOParamsVals& params, TProgressRecord& progress,
                   const PSDReadOptions& options = {});

/// Writes `layers` (the merged image as the only layer when empty) and the merged image. Layers are converted and
/// resampled on copies. `raNone` and `ra32f` images, and short writes, set the abort flag.
void WritePSDStream(TStream& stream, TIOParamsVals& params, TProgressRecord& progress,
                    std::span<const TPSDLayer> layers, const TRasterBitmap& bitmap);

}  // namespace reelpost::image

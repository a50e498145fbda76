#pragma once

#include "image/codecs/params/io_params.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/progress.h"
#include "image/io/layers_host.h"

namespace reelpost::image {

/// One load or save, as a driver sees it.
struct ImageJob {
    TStream& stream;
    TRasterBitmap& bitmap;
    TIOParamsVals& params;
    TProgressRecord progress;
    bool is_file = false;
    /// Never for a file.
    bool stream_headers = false;
    /// The component's. A load may replace it by the picture's.
    TColor background = 0;
    /// What the loads of formats with several images answer.
    int image_count = 0;
    /// The image's length, where a stream header gives it; 0 otherwise.
    int64_t data_length = 0;
    /// With a view that holds layers attached: hands a document's layers to it, on its thread.
    std::function<void(std::vector<TPSDLayer>)> place_layers;
    /// With such a view attached, what a save writes in place of the bitmap.
    std::shared_ptr<const DocumentLayers> view_layers;
};

/// What one built-in format adds to the steps that all loads and saves share. A step that it lacks is null.
struct FormatDriver {
    TIOFileType id;
    /// The extensions that save in this format, whatever the registry says.
    std::string_view save_extensions;
    void (*load)(ImageJob&) = nullptr;
    void (*read_params)(ImageJob&) = nullptr;
    void (*save)(ImageJob&) = nullptr;
    /// Otherwise an image that is neither `ra24RGB` nor `ra1g` is converted in place first.
    bool saves_any_pixel_format = false;
    /// Loads hand the resolution they read to the attached view.
    bool sets_view_dpi = true;
    /// Otherwise only file loads do.
    bool stream_loads_set_view_dpi = true;
};

extern const FormatDriver kBMPDriver, kGIFDriver, kJpegDriver, kPNGDriver, kTIFFDriver, kPXMDriver, kWBMPDriver,
    kPCXDriver, kDCXDriver, kTGADriver, kICODriver, kCURDriver, kHeaderlessRAWDriver, kJP2Driver, kJ2KDriver;
extern const FormatDriver kPSDDriver, kDICOMDriver, kPSDriver, kPDFDriver;
extern const FormatDriver kCameraRAWDriver;

/// Null for a format without a codec.
const FormatDriver* FindDriver(TIOFileType id);
const FormatDriver* FindDriverForSaving(std::u16string_view extension);

/// Makes the transparency that a reader found, if any, the bitmap's alpha channel.
void ApplyMask(TRasterBitmap& bitmap, const std::optional<TRasterMask>& mask);

}  // namespace reelpost::image

#include "image/codecs/camera_raw/camera_raw.h"
#include "image/codecs/camera_raw/camera_recognition.h"
#include "image/codecs/camera_raw/ciff_metadata.h"
#include "image/codecs/camera_raw/foveon.h"
#include "image/codecs/camera_raw/fuji_turn.h"
#include "image/codecs/camera_raw/raw_color.h"
#include "image/codecs/camera_raw/raw_loaders.h"
#include "image/codecs/common/read_target.h"
#include "image/codecs/tiff/exif_block.h"
#include "image/core/filters/histogram_match.h"
#include "image/core/metadata/exif.h"
#include "image/core/settings.h"
#include "image/core/streams/buffered_read_stream.h"

namespace reelpost::image {
namespace {

bool HasThumbnail(const TIOParamsVals& params) { return params.EXIFThumbnail && !params.EXIFThumbnail->HasNoImage(); }

/// Hands over the embedded thumbnail when one is asked for and there is one.
bool ReadThumbnailInstead(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress) {
    if (params.EXIFThumbnail) params.EXIFThumbnail->ReleaseStorage(true);
    const bool was_aborting = progress.Aborted();
    params.RAWGetExifThumbnail = false;
    ReadCameraRAWStream(stream, bitmap, params, progress, /*params_only=*/true);
    params.RAWGetExifThumbnail = true;
    if (HasThumbnail(params)) {
        bitmap.Assign(*params.EXIFThumbnail);
        return true;
    }
    *progress.Aborting = was_aborting;
    stream.SetPosition(0);
    return false;
}

void ReadMetadata(TStream& stream, TIOParamsVals& params) {
    stream.SetPosition(0);
    const int64_t header = FindTiffHeader(stream);
    if (header < 0) {
        stream.SetPosition(0);
        ReadCIFFMetadata(stream, params);
        return;
    }
    stream.SetPosition(header);
    ReadExifFromTiffStream(stream, params);
    if (params.EXIFXResolution > 0) {
        const double factor = params.EXIFResolutionUnit == 3 ? 2.54 : 1.0;
        params.SetDpiX(Trunc(params.EXIFXResolution * factor));
        params.SetDpiY(Trunc(params.EXIFYResolution * factor));
    }
}

void CopySettings(const TIOParamsVals& params, const TProgressRecord& progress, TRawDecoderState& state) {
    state.gamma = static_cast<float>(params.RAWGamma);
    state.brightness = static_cast<float>(params.RAWBrightness);
    state.red_scale = static_cast<float>(params.RAWRedScale);
    state.blue_scale = static_cast<float>(params.RAWBlueScale);
    state.four_color_rgb = params.RAWFourColorRGB;
    state.quick_interpolation = params.RAWQuickInterpolate;
    state.auto_white_balance = params.RAWAutoWhiteBalance;
    state.camera_white_balance = params.RAWCameraWhiteBalance;
    if (params.RAWAutoAdjustColors && HasThumbnail(params)) state.brightness = 0.5f;
    state.fuji_rotated = false;
    state.progress = progress;
}

/// Loads the sensor data and turns it into the bitmap; false when the file cannot give it.
bool Decode(TRawDecoderState& state, TRasterBitmap& bitmap, TIOParamsVals& params) {
    const bool deep = params.NativePixelFormat;
    state.half_size = state.half_size && state.cfa_pattern != 0;
    state.image_height = (state.height + state.half_size) >> state.half_size;
    state.image_width = (state.width + state.half_size) >> state.half_size;
    if (!AdmitReadSize(params, state.width, state.height, MostSensorSites(state))) return false;
    state.image.assign(static_cast<size_t>(state.image_height) * state.image_width, {});
    try {
        state.loader(state);
    } catch (const SensorDataEnded&) {
        return false;
    }
    if (state.damaged) return false;
    state.height = state.image_height;
    state.width = state.image_width;
    state.quick_interpolation = true;

    state.foveon_sensor ? FoveonInterpolate(state) : ApplyWhiteBalance(state);
    state.progress.Report(70);
    if (state.half_size) state.cfa_pattern = 0;
    state.border = 0;
    if (state.cfa_pattern != 0) {
        state.border = 1;
        BilinearInterpolate(state);
    }
    ConvertCameraRgb(state);
    state.progress.Report(85);
    if (state.width <= 2 * state.border || state.height <= 2 * state.border) return false;
    if (!WriteOutput(state, bitmap, deep)) return false;
    state.progress.Report(90);
    return !state.fuji_rotated || RotateFujiBitmap(bitmap, state.fuji_layout_corner - state.border);
}

}  // namespace

void ReadCameraRAWStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                         bool params_only) {
    if (params.RAWGetExifThumbnail && ReadThumbnailInstead(stream, bitmap, params, progress)) return;

    TRasterBufferedReadStream buffered(stream, BufferedStreamRelative);
    ReadMetadata(buffered, params);

    TRawDecoderState state;
    state.stream = &buffered;
    CopySettings(params, progress, state);
    if (!RecognizeCamera(state)) return progress.Abort();

    params.RAWCamera = state.make + " " + state.model + " " + state.model2;
    params.SetDpiX(DefaultDpiX);
    params.SetDpiY(DefaultDpiY);
    params.ColorMap.clear();
    params.Width = state.width - 2;
    params.Height = state.height - 2;
    if (params_only) return;

    state.half_size = params.RAWHalfSize;
    if (!Decode(state, bitmap, params)) return progress.Abort();
    const bool deep = params.NativePixelFormat;
    params.BitsPerSample = deep ? 16 : 8;
    params.SamplesPerPixel = 3;
    // Matching runs on what was decoded, so a read of the parameters leaves the caller's image alone.
    if (params.RAWAutoAdjustColors && HasThumbnail(params)) MatchHistogram(*params.EXIFThumbnail, bitmap);
    progress.Report(100);
}

bool IsCameraRAWStream(TStream& stream) {
    const PositionRestorer restorer(stream);
    TRawDecoderState state;
    state.stream = &stream;
    return RecognizeCamera(state);
}

}  // namespace reelpost::image

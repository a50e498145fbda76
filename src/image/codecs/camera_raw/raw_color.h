#pragma once

#include "image/codecs/camera_raw/raw_state.h"
#include "image/core/buffer/raster_bitmap.h"

// From loaded sensor values to the output bitmap: colour matrices, scaling, interpolation, RGB and the gamma curve.

namespace reelpost::image {

void BlendDc20Matrix(TRawDecoderState& state, float x);
void SetSonyMatrix(TRawDecoderState& state);
void SetNikonCmygMatrix(TRawDecoderState& state);
/// Reads `channel_multipliers`, so it comes after them.
void SetFoveonMatrix(TRawDecoderState& state);
/// From the responses of the four colours of a four-colour sensor.
void DeriveFourColourMatrix(TRawDecoderState& state);

/// Black, the channel multipliers and clipping. Samples of 0 stay 0: they are the colours that interpolation fills.
void ApplyWhiteBalance(TRawDecoderState& state);
/// Fills each pixel's missing colours from its eight neighbours; the outermost rows and columns keep their own.
void BilinearInterpolate(TRawDecoderState& state);
/// RGB in channels 0 to 2, luminance in channel 3, and the luminance histogram.
void ConvertCameraRgb(TRawDecoderState& state);
/// Allocates the bitmap, 48-bit when `deep`, and fills it through the gamma curve. Frees the working image.
/// False when the bitmap cannot be had.
[[nodiscard]] bool WriteOutput(TRawDecoderState& state, TRasterBitmap& bitmap, bool deep);

}  // namespace reelpost::image

#pragma once

#include <string_view>

#include "image/core/progress.h"

namespace reelpost::image {

class TRasterBitmap;

/// Exchange the first and third sample of `count` pixels of three 8-bit, or three 16-bit, samples.
void SwapRB24(uint8_t* pixels, size_t count);
void SwapRB48(uint8_t* pixels, size_t count);
/// The two rows are the same or do not overlap.
void CopySwapRB24(uint8_t* target, const uint8_t* source, size_t count);
/// Widens `count` 24-bit pixels to 32-bit ones with an opaque fourth byte, the layout that a window takes in one blit.
void WidenToOpaque32(uint32_t* target, const uint8_t* source, size_t count);

/// Rearranges the bytes of each `ra24RGB` pixel: letter N of `order` names the channel that becomes byte N, so "BGR"
/// changes nothing. Throws `EInvalidOperation` unless it starts with three of these letters, in either case.
void ReorderChannels(TRasterBitmap& image, std::string_view order, const ProgressCallback& progress = {});

}  // namespace reelpost::image

#pragma once

#include <gmock/gmock.h>

#include "image/codecs/params/io_params.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/progress.h"
#include "support/peak_memory.h"

namespace reelpost::image {

/// Four bytes a pixel: red, green, blue, alpha.
using Pixels = Bytes;

/// Alpha comes from `mask`, or else from the image's own channel.
Pixels PixelsOf(const TRasterBitmap& image, const TRasterMask* mask = nullptr);
/// What ImageMagick sees in the first image of a file; nothing when it refuses the file.
Pixels JudgedPixels(const std::string& format, ByteSpan file);
/// The colours of pixels that are transparent in both are not compared. 256 for different sizes.
int LargestDifference(const Pixels& a, const Pixels& b);
Pixels Opaque(Pixels pixels);

/// Runs and noise in `colors` colours, none of them grey.
TRasterBitmap Patchwork(int width, int height, int colors, TRasterPixelFormat format = ra24RGB);
/// Gives the image an alpha channel and answers the same as a mask. Without `partial`, pixels are clear or opaque.
TRasterMask AddAlpha(TRasterBitmap& image, bool partial);

Bytes ReadFile(const std::filesystem::path& path);
Bytes Joined(std::initializer_list<ByteSpan> parts);

/// A JPEG of a grey picture of `side` pixels squared, progressive when `scans` is not 0, its last scan repeated until
/// it has `scans` of them. Stored in `space`, a colour space's components are each sampled at every pixel.
Bytes GreyJpeg(int side, int scans, TJPEGColorSpace space = jcGray);

/// What some work took: how far the peak of resident memory rose above what was resident before, and the time.
using Cost = test::WorkCost;
using test::CostOf;

/// The arguments that every codec takes, and what it left in them.
struct Job {
    bool Aborted() const { return progress.Aborted(); }
    Pixels Result() const { return PixelsOf(bitmap, mask ? &*mask : nullptr); }

    TMemoryStream stream;
    TRasterBitmap bitmap;
    TIOParamsVals params;
    TProgressRecord progress;
    std::optional<TRasterMask> mask;
};

}  // namespace reelpost::image

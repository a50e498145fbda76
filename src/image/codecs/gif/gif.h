#pragma once

#include <filesystem>

#include "image/codecs/params/io_params.h"
#include "image/core/mask/raster_mask.h"
#include "image/core/progress.h"

namespace reelpost::image {

/// The most pixels that a byte of image data can stand for: a code of twelve bits stands for at most 4096 of them.
constexpr int64_t kMostGIFPixelsPerByte = 4096 * 8 / 12 + 1;

/// Reads image number `GIFImageIndex` at its own size, and answers how many images the file has. Placing it on the
/// logical screen is left to the caller. `mask`, if given, receives the transparency, or nothing for an opaque image.
/// Bad data sets the abort flag and leaves bitmap and mask as they were, except that an image that only lacks some
/// pixels or colours is delivered.
int ReadGIFStream(TStream& stream, TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress,
                  bool params_only = false, std::optional<TRasterMask>* mask = nullptr);

namespace gif {
class GifReader;
}

/// Reads the images of a file one after another, each as `ReadGIFStream` reads the one that it is asked for, in one
/// pass however many there are. Comments are left to `ReadGIFStream`.
class GIFImageSequence {
public:
    /// Reads the screen at the stream's position; without one the abort flag is set.
    GIFImageSequence(TStream& stream, TIOParamsVals& params, TProgressRecord& progress);
    ~GIFImageSequence();

    /// False after the last image.
    bool ReadNext(TRasterBitmap& bitmap, std::optional<TRasterMask>* mask);

private:
    std::unique_ptr<gif::GifReader> reader_;
};

/// Writes one image with a table of `BitsPerSample` bits. Pixels whose alpha is below 128 become transparent, and
/// take the table's last entry, which is otherwise a colour of the image. With an alpha channel, `GIFTransparent` says
/// whether any pixel is clear.
/// A short write, or an image that GIF cannot hold, sets the abort flag.
void WriteGIFStream(TStream& stream, const TRasterBitmap& bitmap, TIOParamsVals& params, TProgressRecord& progress);
/// Replaces the file only when the image was written in full.
void WriteGIFFile(const std::filesystem::path& path, const TRasterBitmap& bitmap, TIOParamsVals& params,
                  TProgressRecord& progress);

}  // namespace reelpost::image

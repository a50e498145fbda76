#pragma once

#include "../basic/pictures.h"

namespace reelpost::image {

inline Bytes Copy(ByteSpan bytes) { return Bytes(bytes.begin(), bytes.end()); }

/// The file that ImageMagick's `convert` makes of `image` with `options`, in `format`.
Bytes MadeByMagick(const TRasterBitmap& image, const std::vector<std::string>& options, const std::string& format);

/// The same from an image with an alpha channel, which the file keeps where it can.
Bytes MadeByMagickWithAlpha(const TRasterBitmap& image, const std::vector<std::string>& options,
                            const std::string& format);

/// What FFmpeg's `decoder` sees in `file`; nothing when it refuses the file.
Pixels JudgedByFFmpeg(const std::string& decoder, ByteSpan file);

}  // namespace reelpost::image

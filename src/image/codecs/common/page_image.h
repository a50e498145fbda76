#pragma once

#include <ctime>

#include "image/codecs/params/io_params.h"
#include "image/core/progress.h"

// What the PostScript and PDF writers share: the image that a page takes, fax coding, and the time stamp.

namespace reelpost::image {

/// `ra1g` and `ra24RGB` images as they are; a converted copy of any other, kept in `copy`.
const TRasterBitmap& PageImage(const TRasterBitmap& bitmap, std::optional<TRasterBitmap>& copy);

/// The rows through a Group 3 two-dimensional or Group 4 coder, padded with zeros to a multiple of four bytes. The
/// rows go in as `ra1g` holds them, which a reader told that black is 1 shows the right way round.
Bytes FaxCodedRows(const TRasterBitmap& image, bool group4, TProgressRecord& progress);

/// The local time now.
std::tm LocalTimeNow();

/// The JPEG colour space for a page that declares three components, unless `grey_allowed` keeps grey.
TJPEGColorSpace PageJpegColorSpace(TJPEGColorSpace wanted, bool grey_allowed);

}  // namespace reelpost::image

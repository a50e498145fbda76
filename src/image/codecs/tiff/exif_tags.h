#pragma once

#include "image/codecs/params/io_params.h"
#include "image/codecs/tiff/tiff_entry_list.h"

namespace reelpost::image {

/// Sets every EXIF and GPS field but the description, orientation and resolution, which a TIFF page has anyway.
/// An absent tag gives its field's default.
void ReadTIFFExifTags(const TTIFFDirectory& main, TEXIFParams& params);

/// Adds the EXIF tags of the main directory, and writes the EXIF and GPS directories that it points to.
void WriteTIFFExifTags(TIFFEntryList& main, const TIOParamsVals& params);

}  // namespace reelpost::image

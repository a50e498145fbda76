#pragma once

#include "image/codecs/tiff/tiff_entry_list.h"
#include "image/codecs/tiff/tiff_source.h"
#include "image/core/progress.h"

namespace reelpost::image {

/// Writes the pixels to the list's stream, and adds the tags that say where they are. Stops after the row in which the
/// abort flag was set.
void WriteTIFFPage(TIFFSource& source, TIFFEntryList& entries, const TTIFFParams& params, TProgressRecord& progress);

}  // namespace reelpost::image

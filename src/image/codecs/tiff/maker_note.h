#pragma once

#include "image/codecs/tiff/tiff_entry_list.h"

// A maker note is kept when it is a bare tag directory whose offsets are those of the file around it.

namespace reelpost::image {

/// Leaves the handler empty for any other kind of note.
void ReadTIFFMakerNote(const TTIFFDirectory& exif, TRasterTagsHandler& handler);
/// Drops values of 1024 bytes or more.
void AddTIFFMakerNote(TIFFEntryList& exif, const TRasterTagsHandler& handler);

}  // namespace reelpost::image

#pragma once

#include "movie/flash_movie.h"
#include "platform/base/file_stream.h"
#include "support/temp_folder.h"

namespace reelpost::movie {

/// Writes the movie's body and saves it in the folder.
inline Path SavedMovie(TFlashMovie& movie, const test::TempFolder& folder, const std::string& name = "movie.swf") {
    movie.MakeStream();
    const Path swf = folder / name;
    TFileStream file(swf, fmCreate);
    movie.SaveToStream(file);
    return swf;
}

}  // namespace reelpost::movie

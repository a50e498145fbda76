#pragma once

#include <sstream>

#include "../basic/pictures.h"
#include "image/codecs/tiff/tiff.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {

/// Runs the words of `line`, followed by `files`.
inline std::string RunTool(const std::string& line, const std::vector<std::string>& files) {
    std::istringstream words(line);
    std::vector<std::string> command{std::istream_iterator<std::string>(words), {}};
    command.insert(command.end(), files.begin(), files.end());
    return test::OutputOf(command);
}

/// ImageMagick gets the colours of old-style JPEG wrong, so libtiff unpacks such a file for it.
inline Pixels JudgedTiff(ByteSpan file, TTIFFCompression compression) {
    if (compression != tcOldJPEG) return JudgedPixels("tiff", file);
    const test::TempFolder folder;
    RunTool("tiff2rgba -n", {folder.Write("in.tif", AsText(file)), folder / "out.tif"});
    return JudgedPixels("tiff", ReadFile(folder / "out.tif"));
}

struct TiffJob : Job {
    int Read(ByteSpan file, const TIFFReadOptions& options = {}) {
        ViewStream in(file);
        return ReadTIFFStream(in, bitmap, params, progress, mask, options);
    }

    int Write(const TRasterBitmap& image, TIFFWriteMode mode = TIFFWriteMode::NewFile) {
        stream.SetPosition(0);
        return WriteTIFFStream(stream, &image, params, progress, mode);
    }
};

/// Nothing when the reader gives up.
inline Pixels OurPixels(ByteSpan file, bool native = false) {
    TiffJob job;
    job.params.NativePixelFormat = native;
    job.Read(file);
    return job.Aborted() ? Pixels() : job.Result();
}

}  // namespace reelpost::image

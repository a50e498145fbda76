#pragma once

#include "image/core/buffer/raster_bitmap.h"
#include "support/command.h"

namespace reelpost::image {

/// A test clip of 30 frames at 15 a second that ffmpeg makes, each frame different from the others.
inline std::string MakeClip(const std::string& file, const std::vector<std::string>& codec, int frames = 30) {
    std::vector<std::string> arguments{"ffmpeg",    "-v",
                                       "error",     "-y",
                                       "-f",        "lavfi",
                                       "-i",        "testsrc2=size=48x32:rate=15",
                                       "-frames:v", std::to_string(frames)};
    arguments.insert(arguments.end(), codec.begin(), codec.end());
    arguments.push_back(file);
    test::OutputOf(arguments);
    return file;
}

/// Frame `index` as ffmpeg itself decodes it, in rows of blue, green and red from the top.
inline std::string FfmpegFrame(const std::string& file, int index) {
    return test::OutputOf({"ffmpeg", "-v", "error", "-i", file, "-vf", "select=eq(n\\," + std::to_string(index) + ")",
                           "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
}

inline std::string RowsOf(const TRasterBitmap& bitmap) {
    std::string rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* row = reinterpret_cast<const char*>(bitmap.RowPointer(y));
        rows.append(row, size_t(bitmap.Width()) * 3);
    }
    return rows;
}

}  // namespace reelpost::image

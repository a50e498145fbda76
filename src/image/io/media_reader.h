#pragma once

#include <memory>
#include <string>
#include <vector>

#include "image/core/buffer/raster_bitmap.h"

namespace reelpost::image {

/// The frames of the first video stream of a local media file, each to be had by its number.
///
/// Frame N is the N-th picture in the order of display, the same as a decoder counts it; seeking decodes on from the
/// key frame before it, so the picture is exactly that frame. One thread at a time may use a reader.
class MediaReader {
public:
    MediaReader();
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    /// False when the file cannot be read or holds no video; the reader is then closed. Only files are opened, never
    /// another protocol, whatever the name says.
    bool Open(const std::string& file_name);
    void Close();
    bool IsOpen() const;

    int64_t FrameCount() const;
    int Width() const;
    int Height() const;
    /// Frames per second as the stream gives them, as a ratio; 0/1 when it gives none.
    int RateNumerator() const;
    int RateDenominator() const;
    /// In seconds; 0 when not known.
    double Duration() const;
    /// The video's own bits per pixel, where the format has such a number (8 for a palette, 16, 24 or 32 for RGB
    /// kinds); 24 for any other.
    int SourceBitCount() const;

    /// Frame `index` into `bitmap` as `ra24RGB`. False, with `bitmap` untouched, when there is no such frame or it
    /// cannot be decoded.
    bool ReadFrame(int64_t index, TRasterBitmap& bitmap);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace reelpost::image

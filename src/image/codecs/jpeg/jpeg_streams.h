#pragma once

#include "image/codecs/jpeg/jpeg_errors.h"
#include "platform/base/stream.h"

// Both work only with `JpegErrors` as the error manager.

namespace reelpost::image {

/// Feeds a decompressor. When the stream ends early it supplies an end marker; an empty one sets the abort flag.
class JpegStreamSource : public jpeg_source_mgr {
public:
    JpegStreamSource();

    void Attach(jpeg_decompress_struct& info, TStream& stream);
    /// Moves the stream back to the first byte that the decompressor has not used.
    void ReturnUnread();

private:
    static boolean FillInputBuffer(j_decompress_ptr info);
    static void SkipInputData(j_decompress_ptr info, long count);

    TStream* stream_ = nullptr;
    Bytes buffer_;
    bool at_start_ = true;
    bool at_end_ = false;
};

/// Takes a compressor's output. A short write sets the abort flag.
class JpegStreamDest : public jpeg_destination_mgr {
public:
    explicit JpegStreamDest(TStream& stream);

private:
    static void OfferBuffer(j_compress_ptr info);
    static void WriteBuffer(j_compress_ptr info, size_t unused);

    TStream& stream_;
    Bytes buffer_;
};

}  // namespace reelpost::image

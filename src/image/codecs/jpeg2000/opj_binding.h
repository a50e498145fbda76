#pragma once

#include <openjpeg.h>

#include <memory>

#include "platform/base/stream.h"

namespace reelpost::image::j2k {

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using Image = std::unique_ptr<opj_image_t, ImageDeleter>;

/// Lets OpenJPEG read or write `stream`, from its position on. A write that falls short sets `*short_write`.
Stream BindStream(TStream& stream, bool input, bool* short_write = nullptr);

/// Keeps the library's messages off the console.
void Silence(opj_codec_t* codec);

/// Lets the codec code blocks on every core. Call it after the setup.
void UseAllCores(opj_codec_t* codec);

}  // namespace reelpost::image::j2k

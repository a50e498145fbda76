#pragma once

#include <optional>
#include <string>

#include "image/io/direct_show.h"
#include "image/io/ffmpeg_handles.h"

namespace reelpost::image {

constexpr AVRational k100ns{1, 10'000'000};

/// Makes the platform's devices known to FFmpeg, once.
void RegisterDevicesOnce();
/// The filter's options as FFmpeg takes them; the caller frees them.
AVDictionary* OptionsOf(const TMediaFilter* filter);

/// One input with a decoder for its first stream of the wanted kind.
struct MediaInput {
    InputPtr format;
    CodecPtr decoder;
    AVStream* stream = nullptr;

    /// False when it cannot be opened, or has no stream of that kind that can be decoded.
    bool Open(const char* url, const AVInputFormat* kind, AVDictionary* options, AVMediaType type);
    /// The same for an input that is open already, which it then owns.
    bool Adopt(AVFormatContext* opened, AVMediaType type);

    AVRational Rate() const {
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        return rate.num > 0 && rate.den > 0 ? rate : AVRational{25, 1};
    }
};

/// A device through the FFmpeg input format that the filter names.
std::optional<MediaInput> OpenDeviceInput(const TMediaFilter& filter, AVMediaType type);
/// A local file, through no other protocol whatever its name says.
std::optional<MediaInput> OpenFileInput(const std::string& file_name);

}  // namespace reelpost::image

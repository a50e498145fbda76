#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

// Owners of the FFmpeg libraries' objects, and the one conversion that all frames go through.

namespace reelpost::image {

/// Frees through the library's function that takes the address of the pointer.
template <auto Free>
struct FfmpegDeleter {
    template <typename T>
    void operator()(T* pointer) const {
        Free(&pointer);
    }
};

inline void CloseFfmpegInput(AVFormatContext** context) { avformat_close_input(context); }
inline void FreeFfmpegScaler(SwsContext** context) { sws_freeContext(*context); }

using InputPtr = std::unique_ptr<AVFormatContext, FfmpegDeleter<CloseFfmpegInput>>;
using CodecPtr = std::unique_ptr<AVCodecContext, FfmpegDeleter<avcodec_free_context>>;
using FramePtr = std::unique_ptr<AVFrame, FfmpegDeleter<av_frame_free>>;
using PacketPtr = std::unique_ptr<AVPacket, FfmpegDeleter<av_packet_free>>;
using ScalerPtr = std::unique_ptr<SwsContext, FfmpegDeleter<FreeFfmpegScaler>>;

/// Keeps the libraries' own log lines out of the program's output: each failure reaches its caller, who says it in
/// the program's words. Called before any use of the libraries.
void SilenceFfmpegLog();

/// Opens a local media file through the file protocol alone, whatever its name says, and only with a container that
/// holds its streams itself: lists and playlists, which would go on to open whatever they name, are refused.
/// Answers `avformat_open_input`'s result; `opened` is set on success.
int OpenLocalMediaFile(AVFormatContext*& opened, const std::string& file_name);

/// Makes `scaler` convert between two formats of one size, kept from the last call where it can be. The full-range
/// twins of the planar formats are taken as the plain ones with a full range, as the scaler wants them.
/// False when there is no such conversion.
bool PrepareScaler(ScalerPtr& scaler, int width, int height, AVPixelFormat from, bool from_full_range,
                   AVPixelFormat to);

}  // namespace reelpost::image

#pragma once

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <mutex>
#include <string>

#include "image/io/ffmpeg_handles.h"
#include "image/io/media_graph.h"
#include "image/io/media_input.h"

namespace reelpost::image {

inline void FreeFifo(AVAudioFifo** fifo) { av_audio_fifo_free(*fifo); }
using ResamplerPtr = std::unique_ptr<SwrContext, FfmpegDeleter<swr_free>>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FfmpegDeleter<FreeFifo>>;

/// The capture file, written under another name and renamed into place when it is complete; or the platform's sound
/// output. Its encoders take decoded frames from any thread.
class MediaWriter {
public:
    MediaWriter() = default;
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;

    /// The capture file of the plan, with a stream for each input given.
    bool Open(const GraphPlan& plan, const MediaInput* video_input, const MediaInput* audio_input);
    /// The default sound output of the platform, for the sound of a file: what its server is, or else its first card.
    bool OpenSpeakers(const AVCodecContext& decoder);

    void WriteVideo(const AVFrame& decoded);
    void WriteAudio(const AVFrame& decoded);
    /// Flushes the encoders and finishes the file; a file that could not be completed is removed.
    void Close();

private:
    bool OpenVideo(const GraphPlan& plan, const MediaInput& input);
    bool OpenAudio(const GraphPlan& plan, const AVCodecContext& decoder);
    bool OpenAudioEncoder(const std::string& name, const TMediaFilter* settings, const AVCodecContext& decoder);
    /// Hands what the encoder has ready to the muxer.
    void Drain(AVCodecContext& encoder, AVStream& stream);
    /// Encodes the waiting samples in the encoder's frame_ size, and at the end what is left.
    void EncodeAudio(bool last);

    AVFormatContext* format_ = nullptr;
    std::string file_name_, partial_name_;
    AVStream* video_ = nullptr;
    AVStream* audio_ = nullptr;
    CodecPtr video_encoder_, audio_encoder_;
    ScalerPtr scaler_;
    ResamplerPtr resampler_;
    FifoPtr fifo_;
    FramePtr frame_{av_frame_alloc()};
    PacketPtr packet_{av_packet_alloc()};
    int64_t frames_written_ = 0, samples_written_ = 0;
    bool failed_ = false;
    bool speakers_ = false;
    std::mutex lock_;
};

}  // namespace reelpost::image

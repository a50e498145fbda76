#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/io/direct_show.h"

namespace reelpost::image {

/// What a graph is built of. Anything that cannot be opened is left out, and what needs it does nothing.
struct GraphPlan {
    enum class Writer { kNone, kAvi, kAsf };
    std::optional<TMediaFilter> video_input, audio_input, video_codec, audio_codec;
    std::string source_file;
    std::string capture_file;
    Writer writer = Writer::kNone;
    bool grabber = false, renderer = false;
    /// The source's own sound goes to the platform's default output.
    bool play_audio = false;
    /// Frames are handed on at their times, rather than as fast as they come.
    bool paced = true;
};

/// A frame as the grabber keeps it: bottom-up rows of blue, green and red, each padded to 4 bytes.
struct GrabbedFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
};

/// The running part of a `TRasterDirectShow`: the inputs, the decoders and encoders, and the streaming threads.
class MediaGraph {
public:
    struct Events {
        /// A frame passed the grabber; on the streaming thread.
        std::function<void(const GrabbedFrame& frame)> on_grabbed;
        /// The graph has something to say, such as the end of its file; on the streaming thread.
        std::function<void()> on_event;
    };

    MediaGraph(const GraphPlan& plan, Events events);
    /// Stops, and closes the capture file.
    ~MediaGraph();
    MediaGraph(const MediaGraph&) = delete;

    void Run();
    void Pause();
    void Stop();
    /// 0 stopped, 1 paused, 2 running.
    int State() const;

    bool HasVideo() const;
    bool HasGrabber() const;
    bool HasRenderer() const;
    /// Only a file can seek.
    bool CanSeek() const;
    int VideoWidth() const;
    int VideoHeight() const;
    std::string VideoSubtypeName() const;

    // Times are in 100 ns.

    int64_t Duration() const;
    int64_t Position() const;
    int64_t FrameCount() const;
    /// 0 when the stream does not say.
    int64_t AverageFrameTime() const;
    /// Decodes on to the frame at `time`, which the grabber and renderer then hold. False when there is none.
    bool Seek(int64_t time);

    std::optional<GrabbedFrame> GrabberFrame() const;
    std::optional<GrabbedFrame> RendererFrame() const;

private:
    struct Streams;
    std::unique_ptr<Streams> state_;
};

}  // namespace reelpost::image

// The streaming part of a graph, over the FFmpeg libraries: devices and files are read, decoded, handed to the
// grabber and the renderer, and encoded into a capture file.

#include "image/io/media_graph.h"

#include "image/io/media_writer.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <condition_variable>
#include <mutex>
#include <thread>

namespace reelpost::image {

struct MediaGraph::Streams {
    Events events;
    GraphPlan plan;
    std::optional<MediaInput> video, audio;
    std::unique_ptr<MediaWriter> writer;
    /// The sound of the source, and where it is played.
    AVStream* sound = nullptr;
    CodecPtr sound_decoder;
    std::unique_ptr<MediaWriter> speakers;

    mutable std::mutex lock;
    std::condition_variable wake;
    int run_state = 0;
    bool stopping = false;
    /// Where the first frame lies, and when it was, or would have been, handed on.
    std::optional<int64_t> first_time;
    std::chrono::steady_clock::time_point clock_start;
    int64_t position = 0;
    std::optional<GrabbedFrame> grabbed, rendered;

    /// Reading a file is shared by the streaming thread and seeks.
    std::mutex file_lock;
    ScalerPtr scaler;
    FramePtr frame{av_frame_alloc()};
    FramePtr streamed{av_frame_alloc()};
    FramePtr sound_frame{av_frame_alloc()};
    /// The grabber's conversion serves both the streaming thread and seeks.
    std::mutex convert_lock;
    PacketPtr packet{av_packet_alloc()};
    std::thread video_thread, audio_thread;

    bool IsFile() const { return !plan.source_file.empty() && video; }

    /// Waits while paused; false once stopping.
    bool WaitForRun(std::unique_lock<std::mutex>& held) {
        wake.wait(held, [&] { return stopping || run_state == 2; });
        return !stopping;
    }

    int64_t TimeOf(const AVFrame& decoded, const AVStream& stream) const {
        const int64_t stamp =
            decoded.best_effort_timestamp != AV_NOPTS_VALUE ? decoded.best_effort_timestamp : decoded.pts;
        return stamp == AV_NOPTS_VALUE ? 0 : av_rescale_q(stamp, stream.time_base, k100ns);
    }

    /// Holds a frame until its time comes; false when the graph stopped or paused meanwhile.
    bool Pace(int64_t time) {
        std::unique_lock held(lock);
        if (!first_time) {
            first_time = time;
            clock_start = std::chrono::steady_clock::now();
        }
        if (!plan.paced) return run_state == 2 && !stopping;
        const auto due = clock_start + std::chrono::microseconds((time - *first_time) / 10);
        wake.wait_until(held, due, [&] { return stopping || run_state != 2; });
        return run_state == 2 && !stopping;
    }

    GrabbedFrame Convert(const AVFrame& decoded) {
        const std::lock_guard converting(convert_lock);
        GrabbedFrame result{decoded.width, decoded.height, {}};
        const int stride = FFALIGN(decoded.width * 3, 4);
        // Room beyond the last row, which the scaler may write into.
        result.rows.resize(size_t(stride) * decoded.height + 64);
        if (!PrepareScaler(scaler, decoded.width, decoded.height, AVPixelFormat(decoded.format),
                           decoded.color_range == AVCOL_RANGE_JPEG, AV_PIX_FMT_BGR24))
            return {};
        // Bottom-up: the top row goes last.
        uint8_t* planes[4] = {result.rows.data() + size_t(stride) * (decoded.height - 1)};
        int strides[4] = {-stride};
        sws_scale(scaler.get(), decoded.data, decoded.linesize, 0, decoded.height, planes, strides);
        result.rows.resize(size_t(stride) * decoded.height);
        return result;
    }

    /// Hands a decoded frame to the grabber, the renderer and, unless only cued, the capture file.
    void Deliver(const AVFrame& decoded, int64_t time, bool cue_only) {
        std::optional<GrabbedFrame> converted;
        if (plan.grabber || plan.renderer) converted = Convert(decoded);
        {
            const std::lock_guard held(lock);
            position = time;
            if (plan.grabber) grabbed = converted;
            if (plan.renderer) rendered = converted;
        }
        if (!cue_only && writer) writer->WriteVideo(decoded);
        if (plan.grabber && converted && events.on_grabbed) events.on_grabbed(*converted);
    }

    /// Reads and decodes until one frame is out. False at the end, or on an error.
    bool NextFrame(MediaInput& input, bool play) {
        for (;;) {
            const int received = avcodec_receive_frame(input.decoder.get(), frame.get());
            if (received >= 0) return true;
            if (received != AVERROR(EAGAIN)) return false;
            if (av_read_frame(input.format.get(), packet.get()) < 0) {
                avcodec_send_packet(input.decoder.get(), nullptr);
                continue;
            }
            if (packet->stream_index == input.stream->index) avcodec_send_packet(input.decoder.get(), packet.get());
            if (play && sound && packet->stream_index == sound->index) PlaySound();
            av_packet_unref(packet.get());
        }
    }

    void PlaySound() {
        if (avcodec_send_packet(sound_decoder.get(), packet.get()) < 0) return;
        while (avcodec_receive_frame(sound_decoder.get(), sound_frame.get()) >= 0) speakers->WriteAudio(*sound_frame);
    }

    /// The first sound stream of the source, when the platform has somewhere to play it.
    void OpenSound() {
        AVFormatContext& source = *video->format;
        for (unsigned i = 0; i < source.nb_streams && !sound; ++i)
            if (source.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) sound = source.streams[i];
        if (!sound) return;
        const AVCodec* codec = avcodec_find_decoder(sound->codecpar->codec_id);
        sound_decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        speakers = std::make_unique<MediaWriter>();
        if (!sound_decoder || avcodec_parameters_to_context(sound_decoder.get(), sound->codecpar) < 0 ||
            avcodec_open2(sound_decoder.get(), codec, nullptr) < 0 || !speakers->OpenSpeakers(*sound_decoder)) {
            sound = nullptr;
            speakers.reset();
        }
    }

    void StreamVideo() {
        for (;;) {
            {
                std::unique_lock held(lock);
                if (!WaitForRun(held)) return;
            }
            std::unique_lock reading(file_lock);
            if (!NextFrame(*video, true)) {
                reading.unlock();
                {
                    // The end of a file: nothing more comes until a seek or a stop. Whoever hears of the end
                    // finds the graph paused already.
                    const std::lock_guard held(lock);
                    run_state = run_state == 2 ? 1 : run_state;
                }
                if (events.on_event) events.on_event();
                continue;
            }
            const int64_t time = TimeOf(*frame, *video->stream);
            // A seek may decode into the shared frame as soon as the file is free.
            av_frame_move_ref(streamed.get(), frame.get());
            reading.unlock();
            // A pause holds the frame back until the graph runs again.
            while (!Pace(time)) {
                std::unique_lock held(lock);
                if (!WaitForRun(held)) return;
            }
            Deliver(*streamed, time, false);
            av_frame_unref(streamed.get());
        }
    }

    void StreamAudio() {
        FramePtr samples(av_frame_alloc());
        PacketPtr data(av_packet_alloc());
        for (;;) {
            {
                std::unique_lock held(lock);
                if (!WaitForRun(held)) return;
            }
            const int received = avcodec_receive_frame(audio->decoder.get(), samples.get());
            if (received >= 0) {
                if (writer) writer->WriteAudio(*samples);
                continue;
            }
            if (received != AVERROR(EAGAIN) || av_read_frame(audio->format.get(), data.get()) < 0) return;
            if (data->stream_index == audio->stream->index) avcodec_send_packet(audio->decoder.get(), data.get());
            av_packet_unref(data.get());
        }
    }
};

MediaGraph::MediaGraph(const GraphPlan& plan, Events events) : state_(std::make_unique<Streams>()) {
    Streams& state = *state_;
    state.events = std::move(events);
    state.plan = plan;
    if (plan.video_input) state.video = OpenDeviceInput(*plan.video_input, AVMEDIA_TYPE_VIDEO);
    if (plan.audio_input) state.audio = OpenDeviceInput(*plan.audio_input, AVMEDIA_TYPE_AUDIO);
    // A file takes the place of the video input.
    if (!plan.source_file.empty()) state.video = OpenFileInput(plan.source_file);
    if (plan.writer != GraphPlan::Writer::kNone && (state.video || state.audio)) {
        state.writer = std::make_unique<MediaWriter>();
        if (!state.writer->Open(plan, state.video ? &*state.video : nullptr, state.audio ? &*state.audio : nullptr))
            state.writer.reset();
    }
    if (plan.play_audio && state.video) state.OpenSound();
    if (state.video) state.video_thread = std::thread([&state] { state.StreamVideo(); });
    if (state.audio) state.audio_thread = std::thread([&state] { state.StreamAudio(); });
}

MediaGraph::~MediaGraph() {
    {
        const std::lock_guard held(state_->lock);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (state_->video_thread.joinable()) state_->video_thread.join();
    if (state_->audio_thread.joinable()) state_->audio_thread.join();
    if (state_->writer) state_->writer->Close();
    if (state_->speakers) state_->speakers->Close();
}

void MediaGraph::Run() {
    {
        const std::lock_guard held(state_->lock);
        if (state_->run_state != 2) state_->first_time.reset();
        state_->run_state = 2;
    }
    state_->wake.notify_all();
}

void MediaGraph::Pause() {
    {
        const std::lock_guard held(state_->lock);
        state_->run_state = 1;
    }
    state_->wake.notify_all();
}

void MediaGraph::Stop() {
    {
        const std::lock_guard held(state_->lock);
        state_->run_state = 0;
    }
    state_->wake.notify_all();
}

int MediaGraph::State() const {
    const std::lock_guard held(state_->lock);
    return state_->run_state;
}

bool MediaGraph::HasVideo() const { return state_->video.has_value(); }
bool MediaGraph::HasGrabber() const { return state_->plan.grabber && HasVideo(); }
bool MediaGraph::HasRenderer() const { return state_->plan.renderer && HasVideo(); }
bool MediaGraph::CanSeek() const { return state_->IsFile(); }
int MediaGraph::VideoWidth() const { return HasVideo() ? state_->video->decoder->width : 0; }
int MediaGraph::VideoHeight() const { return HasVideo() ? state_->video->decoder->height : 0; }

std::string MediaGraph::VideoSubtypeName() const {
    if (!HasVideo()) return {};
    const AVCodecParameters& codec = *state_->video->stream->codecpar;
    if (codec.codec_id == AV_CODEC_ID_MJPEG) return "MJPG";
    constexpr std::pair<AVPixelFormat, const char*> kNames[] = {
        {AV_PIX_FMT_YUYV422, "YUY2"},   {AV_PIX_FMT_UYVY422, "UYVY"}, {AV_PIX_FMT_YUV420P, "IYUV"},
        {AV_PIX_FMT_BGR24, "RGB24"},    {AV_PIX_FMT_BGR0, "RGB32"},   {AV_PIX_FMT_RGB565LE, "RGB565"},
        {AV_PIX_FMT_RGB555LE, "RGB555"}};
    for (const auto& [format, name] : kNames)
        if (codec.format == format) return name;
    return {};
}

int64_t MediaGraph::Duration() const {
    if (!CanSeek()) return 0;
    const AVStream& stream = *state_->video->stream;
    if (stream.duration > 0) return av_rescale_q(stream.duration, stream.time_base, k100ns);
    const int64_t total = state_->video->format->duration;
    return total > 0 ? av_rescale_q(total, AV_TIME_BASE_Q, k100ns) : 0;
}

int64_t MediaGraph::Position() const {
    if (!CanSeek()) return 0;
    const std::lock_guard held(state_->lock);
    return state_->position;
}

int64_t MediaGraph::FrameCount() const {
    const int64_t frame_time = AverageFrameTime();
    return frame_time > 0 ? (Duration() + frame_time / 2) / frame_time : 0;
}

int64_t MediaGraph::AverageFrameTime() const {
    if (!HasVideo()) return 0;
    return av_rescale_q(1, av_inv_q(state_->video->Rate()), k100ns);
}

bool MediaGraph::Seek(int64_t time) {
    if (!CanSeek()) return false;
    Streams& state = *state_;
    const std::lock_guard reading(state.file_lock);
    MediaInput& input = *state.video;
    const int64_t stamp = av_rescale_q(time, k100ns, input.stream->time_base);
    av_seek_frame(input.format.get(), input.stream->index, stamp, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(input.decoder.get());
    // Decoding goes on from the key frame to the frame that is shown at that time.
    while (state.NextFrame(input, false)) {
        const int64_t at = state.TimeOf(*state.frame, *input.stream);
        if (at + AverageFrameTime() / 2 < time) continue;
        state.Deliver(*state.frame, at, true);
        const std::lock_guard held(state.lock);
        state.first_time.reset();
        return true;
    }
    return false;
}

std::optional<GrabbedFrame> MediaGraph::GrabberFrame() const {
    const std::lock_guard held(state_->lock);
    return state_->grabbed;
}

std::optional<GrabbedFrame> MediaGraph::RendererFrame() const {
    const std::lock_guard held(state_->lock);
    return state_->rendered;
}

}  // namespace reelpost::image

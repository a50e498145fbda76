// The streaming part of a graph, over the FFmpeg libraries: devices and files are read, decoded, handed to the
// grabber and the renderer, and encoded into a capture file.

#include "image/io/media_graph.h"

#include "image/io/ffmpeg_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace reelpost::image {
namespace {

void FreeFifo(AVAudioFifo** fifo) { av_audio_fifo_free(*fifo); }

using ResamplerPtr = std::unique_ptr<SwrContext, FfmpegDeleter<swr_free>>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FfmpegDeleter<FreeFifo>>;

constexpr AVRational k100ns{1, 10'000'000};
constexpr AVRational kDefaultRate{25, 1};

void RegisterDevicesOnce() {
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

AVDictionary* OptionsOf(const TMediaFilter* filter) {
    AVDictionary* options = nullptr;
    if (filter)
        for (const auto& [name, value] : filter->Options) av_dict_set(&options, name.c_str(), value.c_str(), 0);
    return options;
}

/// One input with a decoder for its first stream of the wanted kind.
struct Input {
    InputPtr format;
    CodecPtr decoder;
    AVStream* stream = nullptr;

    bool Open(const char* url, const AVInputFormat* kind, AVDictionary* options, AVMediaType type) {
        AVFormatContext* opened = nullptr;
        const int result = avformat_open_input(&opened, url, kind, &options);
        av_dict_free(&options);
        if (result < 0) return false;
        format.reset(opened);
        if (avformat_find_stream_info(opened, nullptr) < 0) return false;
        for (unsigned i = 0; i < opened->nb_streams && !stream; ++i)
            if (opened->streams[i]->codecpar->codec_type == type) stream = opened->streams[i];
        if (!stream) return false;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return false;
        decoder->pkt_timebase = stream->time_base;
        return avcodec_open2(decoder.get(), codec, nullptr) >= 0;
    }

    AVRational Rate() const {
        const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        return rate.num > 0 && rate.den > 0 ? rate : kDefaultRate;
    }
};

std::optional<Input> OpenDevice(const TMediaFilter& filter, AVMediaType type) {
    RegisterDevicesOnce();
    const AVInputFormat* kind = av_find_input_format(filter.Format.c_str());
    if (!kind) return std::nullopt;
    Input input;
    if (!input.Open(filter.Device.c_str(), kind, OptionsOf(&filter), type)) return std::nullopt;
    return input;
}

std::optional<Input> OpenFile(const std::string& file_name) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    Input input;
    // The prefix keeps a name that looks like another protocol a file name.
    if (!input.Open(("file:" + file_name).c_str(), nullptr, options, AVMEDIA_TYPE_VIDEO)) return std::nullopt;
    return input;
}

/// The capture file, written under another name and renamed into place when it is complete.
struct Writer {
    AVFormatContext* format = nullptr;
    std::string file_name, partial_name;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    CodecPtr video_encoder, audio_encoder;
    ScalerPtr scaler;
    ResamplerPtr resampler;
    FifoPtr fifo;
    FramePtr frame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};
    int64_t frames_written = 0, samples_written = 0;
    bool failed = false;
    bool speakers = false;
    std::mutex lock;

    ~Writer() {
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool Open(const GraphPlan& plan, const Input* video_input, const Input* audio_input) {
        file_name = plan.capture_file;
        partial_name = file_name + ".partial";
        const char* muxer = plan.writer == GraphPlan::Writer::kAvi ? "avi" : "asf";
        if (avformat_alloc_output_context2(&format, nullptr, muxer, nullptr) < 0) return false;
        if (video_input && !OpenVideo(plan, *video_input)) return false;
        if (audio_input && !OpenAudio(plan, *audio_input->decoder)) return false;
        if (!video && !audio) return false;
        if (avio_open(&format->pb, partial_name.c_str(), AVIO_FLAG_WRITE) < 0) return false;
        return avformat_write_header(format, nullptr) >= 0;
    }

    bool OpenVideo(const GraphPlan& plan, const Input& input) {
        const std::string name = plan.video_codec                         ? plan.video_codec->Format
                                 : plan.writer == GraphPlan::Writer::kAvi ? "rawvideo"
                                                                          : "wmv2";
        const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
        if (!codec) return false;
        video_encoder.reset(avcodec_alloc_context3(codec));
        video_encoder->width = input.decoder->width;
        video_encoder->height = input.decoder->height;
        video_encoder->time_base = av_inv_q(input.Rate());
        video_encoder->framerate = input.Rate();
        video_encoder->pix_fmt = name == "rawvideo" ? AV_PIX_FMT_BGR24
                                 : codec->pix_fmts  ? codec->pix_fmts[0]
                                                    : AV_PIX_FMT_YUV420P;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) video_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = OptionsOf(plan.video_codec ? &*plan.video_codec : nullptr);
        const int opened = avcodec_open2(video_encoder.get(), codec, &options);
        av_dict_free(&options);
        if (opened < 0) return false;
        video = avformat_new_stream(format, nullptr);
        video->time_base = video_encoder->time_base;
        return avcodec_parameters_from_context(video->codecpar, video_encoder.get()) >= 0;
    }

    bool OpenAudio(const GraphPlan& plan, const AVCodecContext& decoder) {
        const std::string name = plan.audio_codec                         ? plan.audio_codec->Format
                                 : plan.writer == GraphPlan::Writer::kAvi ? "pcm_s16le"
                                                                          : "wmav2";
        return OpenAudioEncoder(name, plan.audio_codec ? &*plan.audio_codec : nullptr, decoder);
    }

    bool OpenAudioEncoder(const std::string& name, const TMediaFilter* settings, const AVCodecContext& decoder) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
        if (!codec) return false;
        audio_encoder.reset(avcodec_alloc_context3(codec));
        audio_encoder->sample_rate = decoder.sample_rate;
        if (av_channel_layout_copy(&audio_encoder->ch_layout, &decoder.ch_layout) < 0) return false;
        audio_encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        audio_encoder->time_base = {1, decoder.sample_rate};
        AVDictionary* options = OptionsOf(settings);
        const int opened = avcodec_open2(audio_encoder.get(), codec, &options);
        av_dict_free(&options);
        if (opened < 0) return false;
        SwrContext* resampler_context = nullptr;
        if (swr_alloc_set_opts2(&resampler_context, &audio_encoder->ch_layout, audio_encoder->sample_fmt,
                                audio_encoder->sample_rate, const_cast<AVChannelLayout*>(&decoder.ch_layout),
                                decoder.sample_fmt, decoder.sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler_context) < 0) {
            swr_free(&resampler_context);
            return false;
        }
        resampler.reset(resampler_context);
        fifo.reset(av_audio_fifo_alloc(audio_encoder->sample_fmt, audio_encoder->ch_layout.nb_channels, 4096));
        audio = avformat_new_stream(format, nullptr);
        audio->time_base = audio_encoder->time_base;
        return fifo && avcodec_parameters_from_context(audio->codecpar, audio_encoder.get()) >= 0;
    }

    /// Hands what the encoder has ready to the muxer.
    void Drain(AVCodecContext& encoder, AVStream& stream) {
        while (avcodec_receive_packet(&encoder, packet.get()) >= 0) {
            av_packet_rescale_ts(packet.get(), encoder.time_base, stream.time_base);
            packet->stream_index = stream.index;
            if (av_interleaved_write_frame(format, packet.get()) < 0) failed = true;
        }
    }

    void WriteVideo(const AVFrame& decoded) {
        const std::lock_guard guard(lock);
        if (!video) return;
        AVCodecContext& encoder = *video_encoder;
        const bool prepared = PrepareScaler(scaler, decoded.width, decoded.height, AVPixelFormat(decoded.format),
                                            decoded.color_range == AVCOL_RANGE_JPEG, encoder.pix_fmt);
        av_frame_unref(frame.get());
        frame->format = encoder.pix_fmt;
        frame->width = encoder.width;
        frame->height = encoder.height;
        if (!prepared || av_frame_get_buffer(frame.get(), 0) < 0) return void(failed = true);
        sws_scale(scaler.get(), decoded.data, decoded.linesize, 0, decoded.height, frame->data, frame->linesize);
        frame->pts = frames_written++;
        if (avcodec_send_frame(&encoder, frame.get()) < 0) failed = true;
        Drain(encoder, *video);
    }

    void WriteAudio(const AVFrame& decoded) {
        const std::lock_guard guard(lock);
        if (!audio) return;
        AVCodecContext& encoder = *audio_encoder;
        const int room = swr_get_out_samples(resampler.get(), decoded.nb_samples);
        uint8_t** converted = nullptr;
        if (av_samples_alloc_array_and_samples(&converted, nullptr, encoder.ch_layout.nb_channels, room,
                                               encoder.sample_fmt, 0) < 0)
            return void(failed = true);
        const int count = swr_convert(resampler.get(), converted, room,
                                      const_cast<const uint8_t**>(decoded.extended_data), decoded.nb_samples);
        if (count > 0) av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(converted), count);
        av_freep(&converted[0]);
        av_freep(&converted);
        EncodeAudio(false);
    }

    void EncodeAudio(bool last) {
        AVCodecContext& encoder = *audio_encoder;
        const bool any_size =
            encoder.frame_size == 0 || (encoder.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        const int size = any_size ? 1024 : encoder.frame_size;
        while (av_audio_fifo_size(fifo.get()) >= size || (last && av_audio_fifo_size(fifo.get()) > 0)) {
            const int count = std::min(size, av_audio_fifo_size(fifo.get()));
            av_frame_unref(frame.get());
            frame->nb_samples = any_size ? count : size;
            frame->format = encoder.sample_fmt;
            frame->sample_rate = encoder.sample_rate;
            if (av_channel_layout_copy(&frame->ch_layout, &encoder.ch_layout) < 0 ||
                av_frame_get_buffer(frame.get(), 0) < 0)
                return void(failed = true);
            av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, encoder.ch_layout.nb_channels,
                                   encoder.sample_fmt);
            av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->extended_data), count);
            frame->pts = samples_written;
            samples_written += frame->nb_samples;
            if (avcodec_send_frame(&encoder, frame.get()) < 0) failed = true;
            Drain(encoder, *audio);
        }
    }

    /// The default sound output of the platform, for the sound of a file: what its server is, or else its first card.
    bool OpenSpeakers(const AVCodecContext& decoder) {
        RegisterDevicesOnce();
        for (const char* device : {"pulse", "alsa"}) {
            const AVOutputFormat* output = av_guess_format(device, nullptr, nullptr);
            if (!output || avformat_alloc_output_context2(&format, output, nullptr, "default") < 0) continue;
            if (OpenAudioEncoder("pcm_s16le", nullptr, decoder) && avformat_write_header(format, nullptr) >= 0) {
                speakers = true;
                return true;
            }
            avformat_free_context(std::exchange(format, nullptr));
            audio = nullptr;
        }
        return false;
    }

    /// Flushes the encoders and finishes the file; a file that could not be completed is removed.
    void Close() {
        const std::lock_guard guard(lock);
        if (audio) {
            EncodeAudio(true);
            avcodec_send_frame(audio_encoder.get(), nullptr);
            Drain(*audio_encoder, *audio);
        }
        if (video) {
            avcodec_send_frame(video_encoder.get(), nullptr);
            Drain(*video_encoder, *video);
        }
        if (av_write_trailer(format) < 0) failed = true;
        if (speakers) return;
        avio_closep(&format->pb);
        std::error_code error;
        if (failed) return void(std::filesystem::remove(partial_name, error));
        std::filesystem::rename(partial_name, file_name, error);
    }
};

}  // namespace

struct MediaGraph::Streams {
    Events events;
    GraphPlan plan;
    std::optional<Input> video, audio;
    std::unique_ptr<Writer> writer;
    /// The sound of the source, and where it is played.
    AVStream* sound = nullptr;
    CodecPtr sound_decoder;
    std::unique_ptr<Writer> speakers;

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
    bool NextFrame(Input& input, bool play) {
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
        speakers = std::make_unique<Writer>();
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
                if (events.on_event) events.on_event();
                std::unique_lock held(lock);
                // The end of a file: nothing more comes until a seek or a stop.
                run_state = run_state == 2 ? 1 : run_state;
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
    if (plan.video_input) state.video = OpenDevice(*plan.video_input, AVMEDIA_TYPE_VIDEO);
    if (plan.audio_input) state.audio = OpenDevice(*plan.audio_input, AVMEDIA_TYPE_AUDIO);
    // A file takes the place of the video input.
    if (!plan.source_file.empty()) state.video = OpenFile(plan.source_file);
    if (plan.writer != GraphPlan::Writer::kNone && (state.video || state.audio)) {
        state.writer = std::make_unique<Writer>();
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
    Input& input = *state.video;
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

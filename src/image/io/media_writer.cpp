// Encoding into the capture file or the sound output.

#include "image/io/media_writer.h"

#include <filesystem>

namespace reelpost::image {

MediaWriter::~MediaWriter() {
    if (format_) {
        if (format_->pb) avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
}

bool MediaWriter::Open(const GraphPlan& plan, const MediaInput* video_input, const MediaInput* audio_input) {
    SilenceFfmpegLog();
    file_name_ = plan.capture_file;
    partial_name_ = file_name_ + ".partial";
    const char* muxer = plan.writer == GraphPlan::Writer::kAvi ? "avi" : "asf";
    if (avformat_alloc_output_context2(&format_, nullptr, muxer, nullptr) < 0) return false;
    if (video_input && !OpenVideo(plan, *video_input)) return false;
    if (audio_input && !OpenAudio(plan, *audio_input->decoder)) return false;
    if (!video_ && !audio_) return false;
    if (avio_open(&format_->pb, partial_name_.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    return avformat_write_header(format_, nullptr) >= 0;
}

bool MediaWriter::OpenVideo(const GraphPlan& plan, const MediaInput& input) {
    const std::string name = plan.video_codec                         ? plan.video_codec->Format
                             : plan.writer == GraphPlan::Writer::kAvi ? "rawvideo"
                                                                      : "wmv2";
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) return false;
    video_encoder_.reset(avcodec_alloc_context3(codec));
    video_encoder_->width = input.decoder->width;
    video_encoder_->height = input.decoder->height;
    video_encoder_->time_base = av_inv_q(input.Rate());
    video_encoder_->framerate = input.Rate();
    video_encoder_->pix_fmt = name == "rawvideo" ? AV_PIX_FMT_BGR24
                              : codec->pix_fmts  ? codec->pix_fmts[0]
                                                 : AV_PIX_FMT_YUV420P;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = OptionsOf(plan.video_codec ? &*plan.video_codec : nullptr);
    const int opened = avcodec_open2(video_encoder_.get(), codec, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    video_ = avformat_new_stream(format_, nullptr);
    video_->time_base = video_encoder_->time_base;
    return avcodec_parameters_from_context(video_->codecpar, video_encoder_.get()) >= 0;
}

bool MediaWriter::OpenAudio(const GraphPlan& plan, const AVCodecContext& decoder) {
    const std::string name = plan.audio_codec                         ? plan.audio_codec->Format
                             : plan.writer == GraphPlan::Writer::kAvi ? "pcm_s16le"
                                                                      : "wmav2";
    return OpenAudioEncoder(name, plan.audio_codec ? &*plan.audio_codec : nullptr, decoder);
}

bool MediaWriter::OpenAudioEncoder(const std::string& name, const TMediaFilter* settings,
                                   const AVCodecContext& decoder) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) return false;
    audio_encoder_.reset(avcodec_alloc_context3(codec));
    audio_encoder_->sample_rate = decoder.sample_rate;
    if (av_channel_layout_copy(&audio_encoder_->ch_layout, &decoder.ch_layout) < 0) return false;
    audio_encoder_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    audio_encoder_->time_base = {1, decoder.sample_rate};
    AVDictionary* options = OptionsOf(settings);
    const int opened = avcodec_open2(audio_encoder_.get(), codec, &options);
    av_dict_free(&options);
    if (opened < 0) return false;
    SwrContext* resampler_context = nullptr;
    if (swr_alloc_set_opts2(&resampler_context, &audio_encoder_->ch_layout, audio_encoder_->sample_fmt,
                            audio_encoder_->sample_rate, const_cast<AVChannelLayout*>(&decoder.ch_layout),
                            decoder.sample_fmt, decoder.sample_rate, 0, nullptr) < 0 ||
        swr_init(resampler_context) < 0) {
        swr_free(&resampler_context);
        return false;
    }
    resampler_.reset(resampler_context);
    fifo_.reset(av_audio_fifo_alloc(audio_encoder_->sample_fmt, audio_encoder_->ch_layout.nb_channels, 4096));
    audio_ = avformat_new_stream(format_, nullptr);
    audio_->time_base = audio_encoder_->time_base;
    return fifo_ && avcodec_parameters_from_context(audio_->codecpar, audio_encoder_.get()) >= 0;
}

void MediaWriter::Drain(AVCodecContext& encoder, AVStream& stream) {
    while (avcodec_receive_packet(&encoder, packet_.get()) >= 0) {
        av_packet_rescale_ts(packet_.get(), encoder.time_base, stream.time_base);
        packet_->stream_index = stream.index;
        if (av_interleaved_write_frame(format_, packet_.get()) < 0) failed_ = true;
    }
}

void MediaWriter::WriteVideo(const AVFrame& decoded) {
    const std::lock_guard guard(lock_);
    if (!video_) return;
    AVCodecContext& encoder = *video_encoder_;
    const bool prepared = PrepareScaler(scaler_, decoded.width, decoded.height, AVPixelFormat(decoded.format),
                                        decoded.color_range == AVCOL_RANGE_JPEG, encoder.pix_fmt);
    av_frame_unref(frame_.get());
    frame_->format = encoder.pix_fmt;
    frame_->width = encoder.width;
    frame_->height = encoder.height;
    if (!prepared || av_frame_get_buffer(frame_.get(), 0) < 0) return void(failed_ = true);
    sws_scale(scaler_.get(), decoded.data, decoded.linesize, 0, decoded.height, frame_->data, frame_->linesize);
    frame_->pts = frames_written_++;
    if (avcodec_send_frame(&encoder, frame_.get()) < 0) failed_ = true;
    Drain(encoder, *video_);
}

void MediaWriter::WriteAudio(const AVFrame& decoded) {
    const std::lock_guard guard(lock_);
    if (!audio_) return;
    AVCodecContext& encoder = *audio_encoder_;
    const int room = swr_get_out_samples(resampler_.get(), decoded.nb_samples);
    uint8_t** converted = nullptr;
    if (av_samples_alloc_array_and_samples(&converted, nullptr, encoder.ch_layout.nb_channels, room, encoder.sample_fmt,
                                           0) < 0)
        return void(failed_ = true);
    const int count = swr_convert(resampler_.get(), converted, room, const_cast<const uint8_t**>(decoded.extended_data),
                                  decoded.nb_samples);
    if (count > 0) av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(converted), count);
    av_freep(&converted[0]);
    av_freep(&converted);
    EncodeAudio(false);
}

void MediaWriter::EncodeAudio(bool last) {
    AVCodecContext& encoder = *audio_encoder_;
    const bool any_size = encoder.frame_size == 0 || (encoder.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    const int size = any_size ? 1024 : encoder.frame_size;
    while (av_audio_fifo_size(fifo_.get()) >= size || (last && av_audio_fifo_size(fifo_.get()) > 0)) {
        const int count = std::min(size, av_audio_fifo_size(fifo_.get()));
        av_frame_unref(frame_.get());
        frame_->nb_samples = any_size ? count : size;
        frame_->format = encoder.sample_fmt;
        frame_->sample_rate = encoder.sample_rate;
        if (av_channel_layout_copy(&frame_->ch_layout, &encoder.ch_layout) < 0 ||
            av_frame_get_buffer(frame_.get(), 0) < 0)
            return void(failed_ = true);
        av_samples_set_silence(frame_->extended_data, 0, frame_->nb_samples, encoder.ch_layout.nb_channels,
                               encoder.sample_fmt);
        av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(frame_->extended_data), count);
        frame_->pts = samples_written_;
        samples_written_ += frame_->nb_samples;
        if (avcodec_send_frame(&encoder, frame_.get()) < 0) failed_ = true;
        Drain(encoder, *audio_);
    }
}

bool MediaWriter::OpenSpeakers(const AVCodecContext& decoder) {
    RegisterDevicesOnce();
    for (const char* device : {"pulse", "alsa"}) {
        const AVOutputFormat* output = av_guess_format(device, nullptr, nullptr);
        if (!output || avformat_alloc_output_context2(&format_, output, nullptr, "default") < 0) continue;
        if (OpenAudioEncoder("pcm_s16le", nullptr, decoder) && avformat_write_header(format_, nullptr) >= 0) {
            speakers_ = true;
            return true;
        }
        avformat_free_context(std::exchange(format_, nullptr));
        audio_ = nullptr;
    }
    return false;
}

void MediaWriter::Close() {
    const std::lock_guard guard(lock_);
    if (audio_) {
        EncodeAudio(true);
        avcodec_send_frame(audio_encoder_.get(), nullptr);
        Drain(*audio_encoder_, *audio_);
    }
    if (video_) {
        avcodec_send_frame(video_encoder_.get(), nullptr);
        Drain(*video_encoder_, *video_);
    }
    if (av_write_trailer(format_) < 0) failed_ = true;
    if (speakers_) return;
    avio_closep(&format_->pb);
    std::error_code error;
    if (failed_) return void(std::filesystem::remove(partial_name_, error));
    std::filesystem::rename(partial_name_, file_name_, error);
}

}  // namespace reelpost::image

#include "platform/flash/flv_repacker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <map>
#include <memory>
#include <mutex>

#include "platform/base/exception.h"
#include "platform/base/scope_exit.h"

namespace reelpost::inline platform {

namespace {

constexpr std::string_view kFirstMp4Boxes[] = {"ftyp", "moov", "mdat", "free", "wide", "skip"};
constexpr AVCodecID kPictureCodecs[] = {AV_CODEC_ID_H264, AV_CODEC_ID_FLV1,    AV_CODEC_ID_VP6F,
                                        AV_CODEC_ID_VP6A, AV_CODEC_ID_FLASHSV, AV_CODEC_ID_FLASHSV2};
constexpr int kMp3SampleRates[] = {11025, 22050, 44100, 48000};
// The player decodes H.264 as browsers do: in 8 bits and 4:2:0 only. Other pictures would stay black.
constexpr int kDecodableH264Profiles[] = {FF_PROFILE_H264_BASELINE, FF_PROFILE_H264_MAIN, FF_PROFILE_H264_EXTENDED,
                                          FF_PROFILE_H264_HIGH};
constexpr AVPixelFormat kDecodableH264Formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P};

bool Contains(const auto& values, const auto& value) { return std::ranges::find(values, value) != std::end(values); }

void Check(int result) {
    if (result >= 0) return;
    char reason[AV_ERROR_MAX_STRING_SIZE];
    throw EConvertError(av_make_error_string(reason, sizeof reason, result));
}

template <typename T>
T* Allocated(T* object) {
    if (!object) throw std::bad_alloc();
    return object;
}

/// Without the prefix, FFmpeg would take a colon in the name for the end of a protocol.
std::string FileUrl(const Path& path) { return "file:" + path.string(); }

bool CanCarrySound(const AVCodecParameters& sound, VideoContainer source, const AVOutputFormat& flv) {
    // FFmpeg reads some sound of an FLV, such as MP3 at 8 kHz, as of no codec, which would be written as noise.
    if (source == VideoContainer::kFlv) return avformat_query_codec(&flv, sound.codec_id, FF_COMPLIANCE_NORMAL) == 1;
    return sound.codec_id == AV_CODEC_ID_AAC ||
           (sound.codec_id == AV_CODEC_ID_MP3 && Contains(kMp3SampleRates, sound.sample_rate));
}

/// Throws when the player could not show the picture, naming its profile and pixel format.
void CheckDecodable(const AVCodecParameters& picture) {
    if (picture.codec_id != AV_CODEC_ID_H264) return;
    const int profile = picture.profile & ~(FF_PROFILE_H264_CONSTRAINED | FF_PROFILE_H264_INTRA);
    const auto format = static_cast<AVPixelFormat>(picture.format);
    // What the stream does not say is not held against it.
    const bool known_profile = picture.profile != FF_PROFILE_UNKNOWN, known_format = format != AV_PIX_FMT_NONE;
    if ((!known_profile || Contains(kDecodableH264Profiles, profile)) &&
        (!known_format || Contains(kDecodableH264Formats, format)))
        return;
    const char* profile_name = avcodec_profile_name(AV_CODEC_ID_H264, picture.profile);
    const char* format_name = known_format ? av_get_pix_fmt_name(format) : nullptr;
    throw EConvertError("The picture is H.264 " + std::string(profile_name ? profile_name : "of an unknown profile") +
                        " in " + (format_name ? format_name : "an unknown pixel format") +
                        ", and the preview plays H.264 only in 8-bit 4:2:0 (yuv420p) of the Baseline, Main and High "
                        "profiles");
}

/// For each input stream that is copied, by its index, the stream that it goes to.
using StreamMap = std::map<int, AVStream*>;

AVStream* AddCopy(const AVStream& stream, AVFormatContext& output) {
    AVStream* copy = Allocated(avformat_new_stream(&output, nullptr));
    Check(avcodec_parameters_copy(copy->codecpar, stream.codecpar));
    copy->codecpar->codec_tag = 0;
    return copy;
}

StreamMap AddStreams(AVFormatContext& input, VideoContainer container, bool with_sound, AVFormatContext& output) {
    const int picture = av_find_best_stream(&input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (picture < 0 || !Contains(kPictureCodecs, input.streams[picture]->codecpar->codec_id)) {
        throw EConvertError("The file holds no video that Flash can play");
    }
    CheckDecodable(*input.streams[picture]->codecpar);
    StreamMap streams{{picture, AddCopy(*input.streams[picture], output)}};
    // Ruffle shows no picture unless the metadata names a frame rate, though it times the frames by their stamps.
    const AVRational rate = input.streams[picture]->avg_frame_rate;
    streams[picture]->avg_frame_rate = rate.num > 0 && rate.den > 0 ? rate : AVRational{25, 1};
    // The width goes only into the metadata, from which a movie learns what shape to give the picture.
    if (const AVRational pixel = av_guess_sample_aspect_ratio(&input, input.streams[picture], nullptr); pixel.num > 0) {
        int& width = streams[picture]->codecpar->width;
        width = static_cast<int>(av_rescale(width, pixel.num, pixel.den));
    }

    const int sound = av_find_best_stream(&input, AVMEDIA_TYPE_AUDIO, -1, picture, nullptr, 0);
    if (with_sound && sound >= 0 && CanCarrySound(*input.streams[sound]->codecpar, container, *output.oformat)) {
        streams[sound] = AddCopy(*input.streams[sound], output);
    }
    return streams;
}

struct OutputCloser {
    void operator()(AVFormatContext* output) const {
        avio_closep(&output->pb);
        avformat_free_context(output);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

Output MakeOutput(const Path& target) {
    AVFormatContext* output = nullptr;
    Check(avformat_alloc_output_context2(&output, nullptr, "flv", FileUrl(target).c_str()));
    return Output(output);
}

void CopyPackets(AVFormatContext& input, const StreamMap& streams, AVFormatContext& output, int64_t size_limit,
                 const std::stop_token& stop) {
    AVPacket* packet = Allocated(av_packet_alloc());
    ScopeExit free_packet([&] { av_packet_free(&packet); });
    // A file that is damaged further on still plays up to there.
    for (int64_t size = 0; size < size_limit && av_read_frame(&input, packet) >= 0; av_packet_unref(packet)) {
        if (stop.stop_requested()) throw EAbort();
        const auto copy = streams.find(packet->stream_index);
        if (copy == streams.end()) continue;
        size += packet->size;
        av_packet_rescale_ts(packet, input.streams[packet->stream_index]->time_base, copy->second->time_base);
        packet->stream_index = copy->second->index;
        // A packet whose time steps back, as where two recordings were joined, is dropped.
        if (const int result = av_interleaved_write_frame(&output, packet); result != AVERROR(EINVAL)) Check(result);
    }
}

}  // namespace

VideoContainer DetectContainer(const Path& file) {
    std::string start(8, '\0');
    TFileStream(file, fmOpenRead).Read(start.data(), start.size());
    if (start.starts_with("FLV\1")) return VideoContainer::kFlv;
    return Contains(kFirstMp4Boxes, start.substr(4)) ? VideoContainer::kMp4 : VideoContainer::kNone;
}

void RepackAsFlv(const Path& source, const Path& target, int64_t size_limit, std::stop_token stop) {
    // A damaged video has the libraries log line after line; the failure itself comes back as an error.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    // The format is named, so that a file cannot pose as a play list and have other files or hosts opened.
    const VideoContainer container = DetectContainer(source);
    const AVInputFormat* format = av_find_input_format(container == VideoContainer::kFlv ? "flv" : "mp4");
    AVFormatContext* input = nullptr;
    Check(avformat_open_input(&input, FileUrl(source).c_str(), format, nullptr));
    ScopeExit close_input([&] { avformat_close_input(&input); });
    Check(avformat_find_stream_info(input, nullptr));

    Output output = MakeOutput(target);
    StreamMap streams = AddStreams(*input, container, /*with_sound=*/true, *output);
    // An FLV may hold sound that no FLV can be written with, such as MP3 at 8 or 16 kHz. The muxer checks its
    // streams before anything is written, and the picture goes on its own where it refuses the sound.
    if (streams.size() > 1 && avformat_init_output(output.get(), nullptr) < 0) {
        output = MakeOutput(target);
        streams = AddStreams(*input, container, /*with_sound=*/false, *output);
    }
    Check(avio_open(&output->pb, output->url, AVIO_FLAG_WRITE));
    Check(avformat_write_header(output.get(), nullptr));
    CopyPackets(*input, streams, *output, size_limit, stop);
    Check(av_write_trailer(output.get()));
}

}  // namespace reelpost::inline platform

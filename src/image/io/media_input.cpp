// Opening devices and files for a graph.

#include "image/io/media_input.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

#include <mutex>

namespace reelpost::image {

void RegisterDevicesOnce() {
    static std::once_flag once;
    SilenceFfmpegLog();
    std::call_once(once, [] { avdevice_register_all(); });
}

AVDictionary* OptionsOf(const TMediaFilter* filter) {
    AVDictionary* options = nullptr;
    if (filter)
        for (const auto& [name, value] : filter->Options) av_dict_set(&options, name.c_str(), value.c_str(), 0);
    return options;
}

std::optional<MediaInput> OpenDeviceInput(const TMediaFilter& filter, AVMediaType type) {
    RegisterDevicesOnce();
    const AVInputFormat* kind = av_find_input_format(filter.Format.c_str());
    // Only a device: a demuxer would read whatever the name leads to, through any protocol.
    if (!kind || !kind->priv_class || !AV_IS_INPUT_DEVICE(kind->priv_class->category)) return std::nullopt;
    MediaInput input;
    if (!input.Open(filter.Device.c_str(), kind, OptionsOf(&filter), type)) return std::nullopt;
    return input;
}

std::optional<MediaInput> OpenFileInput(const std::string& file_name) {
    AVFormatContext* opened = nullptr;
    if (OpenLocalMediaFile(opened, file_name) < 0) return std::nullopt;
    MediaInput input;
    if (!input.Adopt(opened, AVMEDIA_TYPE_VIDEO)) return std::nullopt;
    return input;
}

bool MediaInput::Open(const char* url, const AVInputFormat* kind, AVDictionary* options, AVMediaType type) {
    AVFormatContext* opened = nullptr;
    const int result = avformat_open_input(&opened, url, kind, &options);
    av_dict_free(&options);
    return result >= 0 && Adopt(opened, type);
}

bool MediaInput::Adopt(AVFormatContext* opened, AVMediaType type) {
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

}  // namespace reelpost::image

#include "image/io/ffmpeg_handles.h"

#include <mutex>
#include <utility>

namespace reelpost::image {
namespace {

AVPixelFormat PlainFormat(AVPixelFormat format, bool& full_range) {
    constexpr std::pair<AVPixelFormat, AVPixelFormat> kTwins[] = {{AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV420P},
                                                                  {AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV422P},
                                                                  {AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV444P},
                                                                  {AV_PIX_FMT_YUVJ440P, AV_PIX_FMT_YUV440P},
                                                                  {AV_PIX_FMT_YUVJ411P, AV_PIX_FMT_YUV411P}};
    for (const auto& [twin, plain] : kTwins)
        if (format == twin) {
            full_range = true;
            return plain;
        }
    return format;
}

/// The containers of video that hold their streams themselves.
constexpr char kMediaContainers[] =
    "avi,mov,matroska,asf,mpeg,mpegts,flv,ogg,mxf,rm,nut,dv,wtv,ivf,yuv4mpegpipe,h264,hevc,m4v,mpegvideo,mjpeg,vc1,"
    "obu,av1,h263,h261,cavsvideo,avs2,avs3,mpjpeg,gxf,lxf,nuv,flic,smk,bink,nsv,swf,gif";

}  // namespace

void SilenceFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int OpenLocalMediaFile(AVFormatContext*& opened, const std::string& file_name) {
    SilenceFfmpegLog();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kMediaContainers, 0);
    opened = nullptr;
    // The prefix keeps a name that looks like another protocol a file name.
    const int result = avformat_open_input(&opened, ("file:" + file_name).c_str(), nullptr, &options);
    av_dict_free(&options);
    return result;
}

bool PrepareScaler(ScalerPtr& scaler, int width, int height, AVPixelFormat from, bool from_full_range,
                   AVPixelFormat to) {
    bool to_full_range = false;
    from = PlainFormat(from, from_full_range);
    to = PlainFormat(to, to_full_range);
    scaler.reset(sws_getCachedContext(scaler.release(), width, height, from, width, height, to, SWS_BICUBIC, nullptr,
                                      nullptr, nullptr));
    if (!scaler) return false;
    int* source_table = nullptr;
    int* target_table = nullptr;
    int source_range = 0, target_range = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(scaler.get(), &source_table, &source_range, &target_table, &target_range, &brightness,
                                 &contrast, &saturation) < 0)
        return true;
    // RGB targets are always full range, and the scaler refuses to be told otherwise.
    if (source_range != int(from_full_range) || (to_full_range && target_range != 1))
        sws_setColorspaceDetails(scaler.get(), source_table, from_full_range, target_table,
                                 to_full_range ? 1 : target_range, brightness, contrast, saturation);
    return true;
}

}  // namespace reelpost::image

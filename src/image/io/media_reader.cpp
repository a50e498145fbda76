// Frame-exact reading over the FFmpeg libraries, which stand in for the system's video services.

#include "image/io/media_reader.h"

#include "image/io/ffmpeg_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace reelpost::image {
namespace {

/// Where a decoder is given a file whose index was never finished, it stops here.
constexpr int64_t kMaxFrames = int64_t{1} << 24;

int BitCountOf(const AVCodecParameters& codec) {
    switch (codec.format) {
        case AV_PIX_FMT_MONOBLACK:
        case AV_PIX_FMT_MONOWHITE: return 1;
        case AV_PIX_FMT_PAL8: return 8;
        case AV_PIX_FMT_RGB555LE:
        case AV_PIX_FMT_BGR555LE: return 15;
        case AV_PIX_FMT_RGB565LE:
        case AV_PIX_FMT_BGR565LE: return 16;
        case AV_PIX_FMT_BGRA:
        case AV_PIX_FMT_BGR0:
        case AV_PIX_FMT_RGBA:
        case AV_PIX_FMT_ARGB:
        case AV_PIX_FMT_ABGR: return 32;
        default: return 24;
    }
}

int64_t TimestampOf(const AVPacket& packet) { return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts; }

}  // namespace

struct MediaReader::State {
    InputPtr format;
    CodecPtr decoder;
    AVStream* stream = nullptr;
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    ScalerPtr scaler;
    std::vector<uint8_t> rows;

    /// The time stamps of the frames in display order, and of the key frames.
    std::vector<int64_t> frames;
    /// The time a key frame is shown, and the earlier of that and its decoding time: containers that seek by
    /// decoding times land just after the key frame when asked for the time it is shown.
    struct Key {
        int64_t shown, decoded;
        friend auto operator<=>(const Key&, const Key&) = default;
    };
    std::vector<Key> keys;

    /// The time stamp of the frame decoded last; nothing when the decoder has to be put in place first.
    std::optional<int64_t> decoded;
    bool draining = false;

    bool OpenDecoder();
    bool BuildIndex();
    const Key& KeyBefore(int64_t timestamp) const;
    void SeekTo(int64_t key);
    /// The next frame that the decoder gives, or false at the end of the stream or on an error.
    bool Decode();
    bool Convert(TRasterBitmap& bitmap);
};

bool MediaReader::State::OpenDecoder() {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return false;
    decoder.reset(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return false;
    decoder->thread_count = 0;
    decoder->pkt_timebase = stream->time_base;
    return avcodec_open2(decoder.get(), codec, nullptr) >= 0;
}

bool MediaReader::State::BuildIndex() {
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream->index;
        const int64_t timestamp = TimestampOf(*packet);
        if (ours && timestamp != AV_NOPTS_VALUE && frames.size() < size_t(kMaxFrames)) {
            frames.push_back(timestamp);
            if (packet->flags & AV_PKT_FLAG_KEY)
                keys.push_back(
                    {timestamp, packet->dts != AV_NOPTS_VALUE ? std::min(timestamp, packet->dts) : timestamp});
        }
        av_packet_unref(packet.get());
    }
    std::ranges::sort(frames);
    std::ranges::sort(keys);
    // A stream whose first packet is not marked still has to start somewhere.
    if (!frames.empty() && (keys.empty() || keys.front().shown > frames.front()))
        keys.insert(keys.begin(), {frames.front(), frames.front()});
    return !frames.empty();
}

const MediaReader::State::Key& MediaReader::State::KeyBefore(int64_t timestamp) const {
    const auto after = std::ranges::upper_bound(keys, timestamp, {}, &Key::shown);
    return after == keys.begin() ? keys.front() : *std::prev(after);
}

void MediaReader::State::SeekTo(int64_t key) {
    av_seek_frame(format.get(), stream->index, key, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(decoder.get());
    draining = false;
    decoded.reset();
}

bool MediaReader::State::Decode() {
    for (;;) {
        const int received = avcodec_receive_frame(decoder.get(), frame.get());
        if (received >= 0) {
            decoded = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            return true;
        }
        if (received != AVERROR(EAGAIN) || draining) return false;
        if (av_read_frame(format.get(), packet.get()) < 0) {
            draining = true;
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == stream->index) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
}

bool MediaReader::State::Convert(TRasterBitmap& bitmap) {
    const int width = frame->width, height = frame->height;
    if (width <= 0 || height <= 0) return false;
    if (!PrepareScaler(scaler, width, height, AVPixelFormat(frame->format), frame->color_range == AVCOL_RANGE_JPEG,
                       AV_PIX_FMT_BGR24))
        return false;
    // The scaler may write a little beyond the end of a row, so it fills rows with room to spare.
    const int stride = FFALIGN(width * 3 + 64, 64);
    rows.resize(size_t(stride) * height);
    uint8_t* planes[4] = {rows.data()};
    int strides[4] = {stride};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides) != height) return false;
    if (bitmap.Width() != width || bitmap.Height() != height || bitmap.PixelFormat() != ra24RGB)
        bitmap.Reallocate(width, height, ra24RGB);
    for (int y = 0; y < height; ++y) std::copy_n(&rows[size_t(y) * stride], width * 3, bitmap.RowToOverwrite(y));
    return true;
}

MediaReader::MediaReader() = default;
MediaReader::~MediaReader() = default;

bool MediaReader::Open(const std::string& file_name) {
    Close();
    auto state = std::make_unique<State>();
    AVFormatContext* opened = nullptr;
    if (OpenLocalMediaFile(opened, file_name) < 0) return false;
    state->format.reset(opened);
    // Containers that stamp only some packets with their time of display, as MPEG program streams do, get the
    // others' made up, so that each frame has a time of its own and the decoder gives it the same.
    opened->flags |= AVFMT_FLAG_GENPTS;
    if (avformat_find_stream_info(opened, nullptr) < 0) return false;
    for (unsigned i = 0; i < opened->nb_streams && !state->stream; ++i)
        if (opened->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(opened->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            state->stream = opened->streams[i];
    if (!state->stream || !state->packet || !state->frame || !state->OpenDecoder() || !state->BuildIndex())
        return false;
    state->SeekTo(state->keys.front().shown);
    state_ = std::move(state);
    return true;
}

void MediaReader::Close() { state_.reset(); }
bool MediaReader::IsOpen() const { return state_ != nullptr; }
int64_t MediaReader::FrameCount() const { return state_ ? int64_t(state_->frames.size()) : 0; }
int MediaReader::Width() const { return state_ ? state_->stream->codecpar->width : 0; }
int MediaReader::Height() const { return state_ ? state_->stream->codecpar->height : 0; }

int MediaReader::RateNumerator() const {
    if (!state_) return 0;
    const AVRational rate =
        state_->stream->avg_frame_rate.num > 0 ? state_->stream->avg_frame_rate : state_->stream->r_frame_rate;
    return rate.den > 0 ? rate.num : 0;
}

int MediaReader::RateDenominator() const {
    if (!state_ || RateNumerator() == 0) return 1;
    const AVRational rate =
        state_->stream->avg_frame_rate.num > 0 ? state_->stream->avg_frame_rate : state_->stream->r_frame_rate;
    return rate.den;
}

double MediaReader::Duration() const {
    if (!state_) return 0;
    const AVStream& stream = *state_->stream;
    if (stream.duration > 0) return double(stream.duration) * av_q2d(stream.time_base);
    return state_->format->duration > 0 ? double(state_->format->duration) / AV_TIME_BASE : 0;
}

int MediaReader::SourceBitCount() const { return state_ ? BitCountOf(*state_->stream->codecpar) : 0; }

bool MediaReader::ReadFrame(int64_t index, TRasterBitmap& bitmap) {
    if (!state_ || index < 0 || index >= FrameCount()) return false;
    State& state = *state_;
    const int64_t wanted = state.frames[size_t(index)];
    const auto& key = state.KeyBefore(wanted);
    // Going on from where the decoder is saves a seek when the frame lies ahead in the same run of frames.
    bool landed = true;
    if (!state.decoded || *state.decoded >= wanted || key.shown > *state.decoded) {
        state.SeekTo(key.shown);
        landed = false;
    }
    for (;;) {
        const bool got = state.Decode();
        // A seek that went past the key frame, which the decoder then gives nothing or a later frame for, is made
        // again by the key frame's decoding time.
        if (!landed && (!got || *state.decoded > key.shown) && key.decoded < key.shown) {
            state.SeekTo(key.decoded);
            landed = true;
            continue;
        }
        if (!got) break;
        landed = true;
        if (*state.decoded < wanted) continue;
        return state.Convert(bitmap);
    }
    state.decoded.reset();
    return false;
}

}  // namespace reelpost::image

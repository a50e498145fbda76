#include "movie/flash_video.h"

#include <cmath>

#include "movie/flash_movie.h"
#include "movie/sprite.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/video_tags.h"
#include "swf/xml/attributes.h"

namespace reelpost::movie {

using namespace swf;

namespace {

constexpr uint8_t kScreenVideo = 3, kVP6 = 4, kVP6Alpha = 5, kScreenVideo2 = 6;
constexpr uint8_t kMp3Sound = 2, kNellymoserSound = 6;
constexpr int kRates[] = {5512, 11025, 22050, 44100};

struct CodecName {
    uint8_t id;
    std::string_view name;
};
constexpr CodecName kVideoCodecs[] = {{1, "JPEG"},        {2, "Sorenson H.263"},     {3, "Screen video"},
                                      {4, "On2 VP6"},     {5, "On2 VP6 with alpha"}, {6, "Screen video 2"},
                                      {7, "H.264 (AVC)"}, {12, "H.265 (HEVC)"},      {13, "AV1"}};
constexpr CodecName kSoundFormats[] = {{0, "PCM"},
                                       {1, "ADPCM"},
                                       {3, "PCM"},
                                       {4, "Nellymoser at 16 kHz"},
                                       {5, "Nellymoser at 8 kHz"},
                                       {7, "G.711 A-law"},
                                       {8, "G.711 mu-law"},
                                       {10, "AAC"},
                                       {11, "Speex"},
                                       {14, "MP3 at 8 kHz"}};

std::string NameOf(std::span<const CodecName> names, uint8_t id) {
    const auto found = std::ranges::find(names, id, &CodecName::id);
    return found != names.end() ? std::string(found->name) : "codec " + std::to_string(id);
}

/// Refuses what no player would show: video of a codec that movies do not embed, or a file without video whose
/// sound cannot be streamed either.
void CheckPlayable(TFLVData& flv) {
    const std::string file = "\"" + flv.FileName() + "\"";
    if (flv.VideoFrameCount() > 0) {
        const uint8_t codec = flv.CodecId();
        if (codec < 2 || codec > kScreenVideo2)
            throw EVideoError("The video " + file + " is " + NameOf(kVideoCodecs, codec) +
                              ", which a movie cannot embed; Sorenson H.263, Screen video and On2 VP6 can be");
        return;
    }
    if (flv.AudioFrameCount() > 0) return;
    if (const TSHeader* sound = flv.SoundHeader())
        throw EVideoError("The video " + file + " holds no video, and its sound is " +
                          NameOf(kSoundFormats, sound->Format()) + ", which a movie cannot stream");
    throw EVideoError("The video " + file + " holds no video or sound frames");
}

int SamplesPerMp3Frame(uint32_t header) {
    const int version = header >> 19 & 3, layer = header >> 17 & 3;
    if (layer == 3) return 384;
    return version == 3 || layer == 2 ? 1152 : 576;
}

}  // namespace

TFlashVideo::TFlashVideo(TFlashMovie* movie, const std::string& file_name)
    : TFlashVisualObject(movie), data_(std::make_unique<TFLVData>(file_name)) {
    if (!file_name.empty()) CheckPlayable(*data_);
}

void TFlashVideo::Assign(const TBasedSWFObject& source) {
    TFlashVisualObject::Assign(source);
    const auto* video = dynamic_cast<const TFlashVideo*>(&source);
    if (video == nullptr) throw ESWFError("Only a video can be assigned to a video");
    data_ = std::make_unique<TFLVData>(video->data_->FileName());
}

int TFlashVideo::MinVersion() const {
    switch (data_->CodecId()) {
        case 2: return 6;
        case kScreenVideo: return 7;
        case kVP6:
        case kVP6Alpha:
        case kScreenVideo2: return 8;
    }
    return 9;
}

void TFlashVideo::WriteToStream(TBitsEngine& engine) {
    TSWFDefineVideoStream tag;
    tag.CharacterId = GetCharacterId();
    tag.NumFrames = StreamFrameCount();
    tag.Width = data_->Width();
    tag.Height = data_->Height();
    tag.Codec = data_->CodecId();
    tag.WriteToStream(engine);
}

uint16_t TFlashVideo::StreamFrameCount() const {
    int frames = data_->VideoFrameCount();
    TFlashMovie* movie = Movie();
    if (movie == nullptr) return uint16_t(frames);
    // A looping placement numbers its frames on to the end of its timeline.
    const auto count = [&](const TFlashPlaceVideo* placement, int timeline_frames) {
        if (placement != nullptr && placement->GetVideo() == this && placement->Loop)
            frames = std::max(frames, timeline_frames - int{placement->StartFrame});
    };
    for (int i = 0; i < movie->VideoPlacementCount(); ++i) count(movie->GetVideoPlacement(i), movie->FrameCount);
    for (uint16_t i = 0; i < movie->Sprites().Count(); ++i) {
        const TFlashSprite& sprite = movie->Sprites().GetItem(i);
        for (int j = 0; j < sprite.VideoPlacementCount(); ++j)
            count(sprite.GetVideoPlacement(j), sprite.GetFrameCount());
    }
    return uint16_t(std::min(frames, int{UINT16_MAX}));
}

void TFlashVideo::WriteFrameData(TSWFDataObject& tag, TBitsEngine& engine) {
    const auto& frame_tag = static_cast<const TSWFVideoFrame&>(tag);
    // A looping placement numbers its frames on past the end of the file, which they repeat.
    const TVFrame& frame = data_->VideoFrame(frame_tag.FrameNum % std::max<int>(1, data_->VideoFrameCount()));
    const uint8_t codec = data_->CodecId();
    // Screen video keeps the byte that tells key frames from inter frames, each frame its own.
    if (codec == kScreenVideo || codec == kScreenVideo2) engine.WriteByte(uint8_t(frame.FrameType << 4 | codec));
    const bool vp6 = codec == kVP6 || codec == kVP6Alpha;
    // VP6 frames start with a size adjustment byte that the movie does not carry.
    const uint32_t skip = vp6 && frame.Size > 0 ? 1 : 0;
    engine.WriteBytes(data_->ReadData(frame.DataOffset + skip, frame.Size - skip));
}

void TFlashVideo::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    TFlashIDObject::ReadFromXML(node, settings);
    if (!node.Has("Depth")) return;
    if (Movie() == nullptr) throw EInvalidOperation("A video needs a movie to be placed in");
    const uint16_t depth = node.GetIntOf<uint16_t>("Depth");
    // Without a position the video stands at the stage's top left corner, as any other placement does.
    const auto coordinate = [&](std::string_view name) {
        return node.Has(name) ? ReadCoordinate(node, name, settings.XMLCoordScale) : 0;
    };
    Movie()->PlaceVideo(*this, depth).SetPosition(coordinate("X"), coordinate("Y"));
}

TFlashPlaceVideo::TFlashPlaceVideo(TFlashMovie* movie, uint16_t depth, TFlashVideo* video)
    : TFlashPlaceObject(movie, depth, video), video_(video) {}

uint16_t TFlashPlaceVideo::GetCharacterId() const { return video_ ? video_->GetCharacterId() : 0; }

void TFlashPlaceVideo::Assign(const TBasedSWFObject& source) {
    const auto* other = dynamic_cast<const TFlashPlaceVideo*>(&source);
    if (other == nullptr) throw ESWFError("Only a video placement can be assigned to a video placement");
    TFlashPlaceObject::Assign(source);
    video_ = other->video_;
    Loop = other->Loop;
    StartFrame = other->StartFrame;
    WithSound = other->WithSound;
    if (other->OnPlaceFrame) OnPlaceFrame = other->OnPlaceFrame;
    if (other->OnWriteFrame) OnWriteFrame = other->OnWriteFrame;
}

void TFlashPlaceVideo::ReadFromXML(const XmlNode& node, TXMLReadWriteSettings& settings) {
    // Positions in the element are in the movie's units.
    const int kept_scale = settings.XMLCoordScale;
    if (Movie() != nullptr) settings.XMLCoordScale = Movie()->UnitFactor();
    try {
        Tag().ReadFromXML(node, settings);
    } catch (...) {
        settings.XMLCoordScale = kept_scale;
        throw;
    }
    settings.XMLCoordScale = kept_scale;
    if (Movie() == nullptr) return;
    const uint16_t id = node.Has("IDStr")
                            ? static_cast<uint16_t>(std::max(Movie()->FindNamedId(node.GetString("IDStr")), 0))
                            : Tag().CharacterId.value_or(0);
    video_ = Movie()->Videos().GetVideo(id);
    if (video_ == nullptr) {
        if (node.Has("IDStr")) node.RejectAttribute("IDStr");
        throw EInvalidOperation("No video has the id " + std::to_string(id));
    }
    SetCharacterId(id);
}

void TFlashPlaceVideo::WriteFrame(TBitsEngine& engine, int movie_frame) {
    if (video_ == nullptr || movie_frame < StartFrame) return;
    TFLVData& flv = video_->Data();
    const uint16_t count = flv.VideoFrameCount();
    // Players keep every frame of a stream by its number, so a looping video numbers each placed frame anew; the
    // frame's picture and sound are those of the file's frame that it repeats.
    const uint16_t placed = uint16_t(movie_frame - StartFrame);
    const TVideoFrameInfo info{placed, GetCharacterId(), GetDepth()};
    if (!Loop && placed >= count) return;
    const int n = placed % std::max<int>(1, count);
    if (OnWriteFrame) return OnWriteFrame(engine, info);

    TFlashPlaceObject placement(Movie(), GetDepth(), video_);
    placement.Assign(*this);
    placement.SetCharacterId(GetCharacterId());
    if (Movie() != nullptr) placement.SetSWFVersion(Movie()->Version());
    const bool first = movie_frame == StartFrame;
    if (first) {
        placement.SetRatio(0);
        // Every placement of the movie starts its sound afresh.
        next_audio_frame_ = 0;
        seek_carry_ = 0;
        if (WithSound) WriteSoundHead(engine);
    } else {
        placement.SetMove(true);
        placement.SetRatio(placed);
    }
    if (WithSound && next_audio_frame_ < flv.AudioFrameCount()) WriteSoundBlock(engine, n);
    if (count > 0) {
        TSWFVideoFrame frame;
        frame.StreamId = GetCharacterId();
        frame.FrameNum = placed;
        frame.OnDataWrite = [this](TSWFDataObject& tag, TBitsEngine& out) { video_->WriteFrameData(tag, out); };
        frame.WriteToStream(engine);
    }
    if (OnPlaceFrame) OnPlaceFrame(engine, info, placement);
    placement.WriteToStream(engine);
}

void TFlashPlaceVideo::WriteSoundHead(TBitsEngine& engine) {
    const TSHeader& sound = video_->Data().GetSoundHeader();
    TSWFSoundStreamHead head;
    head.Playback.SoundRate = sound.RateCode();
    sound_sample_rate_ = kRates[sound.RateCode()];
    head.Playback.SoundSize = sound.Is16Bit();
    head.Playback.SoundType = sound.IsStereo();
    head.SoundCompression = sound.Format();
    head.Stream = head.Playback;
    const double frame_rate = Movie() ? Movie()->GetFPS() : 12;
    samples_per_movie_frame_ = int(std::lround(sound_sample_rate_ / std::max(frame_rate, 0.01)));
    head.SampleCount = uint16_t(samples_per_movie_frame_);
    if (sound.Format() == kMp3Sound) {
        samples_per_mp3_frame_ = SamplesPerMp3Frame(sound.Mp3Header);
        head.LatencySeek = uint16_t(samples_per_movie_frame_ % samples_per_mp3_frame_);
    }
    head.WriteToStream(engine);
}

void TFlashPlaceVideo::WriteSoundBlock(TBitsEngine& engine, int frame) {
    TFLVData& flv = video_->Data();
    const int count = flv.AudioFrameCount();
    const uint8_t format = flv.GetSoundHeader().Format();
    if (format == kMp3Sound) {
        int k = (seek_carry_ + samples_per_movie_frame_) / samples_per_mp3_frame_;
        if (k == 0 || frame == 0) ++k;
        // The last block takes what is left.
        k = std::min(k, count - next_audio_frame_);
        uint32_t length = 4;
        for (int i = 0; i < k; ++i) length += flv.AudioFrame(next_audio_frame_ + i).Size;
        WriteTagHeader(engine, tagSoundStreamBlock, length, true);
        engine.WriteWord(uint16_t(samples_per_mp3_frame_ * k));
        engine.Write<int16_t>(int16_t(seek_carry_));
        seek_carry_ = (seek_carry_ + samples_per_movie_frame_) % samples_per_mp3_frame_;
        for (int i = 0; i < k; ++i, ++next_audio_frame_) {
            const TVFrame& audio = flv.AudioFrame(next_audio_frame_);
            Bytes bytes = flv.ReadData(audio.DataOffset, audio.Size);
            bytes.resize(audio.Size, 0);
            engine.WriteBytes(bytes);
        }
        return;
    }
    if (format == kNellymoserSound) {
        Bytes data;
        while (next_audio_frame_ < count && flv.AudioFrame(next_audio_frame_).VideoIndex == uint32_t(frame)) {
            const TVFrame& audio = flv.AudioFrame(next_audio_frame_++);
            const Bytes bytes = flv.ReadData(audio.DataOffset, audio.Size);
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        WriteTagHeader(engine, tagSoundStreamBlock, int64_t(data.size()), true);
        engine.WriteBytes(data);
    }
}

}  // namespace reelpost::movie

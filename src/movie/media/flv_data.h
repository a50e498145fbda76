#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/byte_reader.h"
#include "platform/base/stream.h"

namespace reelpost::movie {

/// One frame of an FLV: where its data lies after the tag's own header byte.
struct TVFrame {
    uint32_t Size = 0;
    uint32_t DataOffset = 0;
    /// For an audio frame, the number of video frames before it.
    uint32_t VideoIndex = 0;
    /// Milliseconds.
    uint32_t TimeStamp = 0;
    /// For a video frame, its frame type: 1 key frame, 2 inter frame, 3 disposable inter frame.
    uint8_t FrameType = 0;
};

/// The audio format of the first audio tag.
struct TSHeader {
    uint8_t Flags = 0;
    /// The first MP3 frame's header, for MP3 sound.
    uint32_t Mp3Header = 0;

    uint8_t Format() const { return Flags >> 4; }
    uint8_t RateCode() const { return Flags >> 2 & 3; }
    bool Is16Bit() const { return Flags >> 1 & 1; }
    bool IsStereo() const { return Flags & 1; }
};

enum AMFType : uint8_t {
    amfNumber = 0,
    amfBoolean = 1,
    amfString = 2,
    amfObject = 3,
    amfMovieClip = 4,
    amfReference = 7,
    amfECMAArray = 8,
    amfStrictArray = 10,
    amfDate = 11,
};

/// A value of a script tag.
class TFLVCustomData {
public:
    TFLVCustomData(std::string name, uint8_t type) : Name(std::move(name)), Type(type) {}
    virtual ~TFLVCustomData() = default;
    /// 0 for values that are not numbers.
    virtual int64_t AsInteger() const { return 0; }
    virtual void ReadFromStream(ByteReader&) {}

    std::string Name;
    uint8_t Type;
};

class TFLVDataNumber : public TFLVCustomData {
public:
    using TFLVCustomData::TFLVCustomData;
    int64_t AsInteger() const override;
    void ReadFromStream(ByteReader& in) override { Value = in.Read<double>(); }
    double Value = 0;
};

class TFLVDataBoolean : public TFLVCustomData {
public:
    using TFLVCustomData::TFLVCustomData;
    int64_t AsInteger() const override { return Value; }
    void ReadFromStream(ByteReader& in) override { Value = in.Read<uint8_t>(); }
    uint8_t Value = 0;
};

class TFLVDataString : public TFLVCustomData {
public:
    using TFLVCustomData::TFLVCustomData;
    int64_t AsInteger() const override;
    void ReadFromStream(ByteReader& in) override;
    std::string Value;
};

class TFLVDataWord : public TFLVCustomData {
public:
    using TFLVCustomData::TFLVCustomData;
    int64_t AsInteger() const override { return Value; }
    void ReadFromStream(ByteReader& in) override { Value = in.Read<uint16_t>(); }
    uint16_t Value = 0;
};

class TFLVDataDate : public TFLVCustomData {
public:
    using TFLVCustomData::TFLVCustomData;
    void ReadFromStream(ByteReader& in) override;
    double Value = 0;
    int16_t TimeZone = 0;
};

class TFLVDataECMAArray : public TFLVCustomData {
public:
    TFLVDataECMAArray(std::string name, uint8_t type, int depth = 0)
        : TFLVCustomData(std::move(name), type), depth_(depth) {}
    void ReadFromStream(ByteReader& in) override;
    std::vector<std::unique_ptr<TFLVCustomData>> Values;

private:
    int depth_;
};

/// The "keyframes" object: file positions and times of the key frames.
class TFLVKeyFramesObjectData : public TFLVCustomData {
public:
    using TFLVCustomData::TFLVCustomData;
    void ReadFromStream(ByteReader& in) override;
    std::vector<uint32_t> Positions;
    std::vector<double> Times;
};

constexpr std::array<std::string_view, 20> FLVMetaNames = {
    "duration",      "lasttimestamp",   "lastkeyframetimestamp", "width",        "height",       "videodatarate",
    "audiodatarate", "framerate",       "creationdate",          "filesize",     "videosize",    "audiosize",
    "datasize",      "metadatacreator", "metadatadate",          "videocodecid", "audiocodecid", "audiodelay",
    "canseektoend",  "keyframes"};

enum FLVMetaName { fmDuration, fmLastTimeStamp, fmLastKeyFrameTimeStamp, fmWidth, fmHeight, fmFrameRate = 7 };

/// The properties of an "onMetaData" script tag.
class TFLVonMetaData : public TFLVDataECMAArray {
public:
    TFLVonMetaData() : TFLVDataECMAArray("onMetaData", amfECMAArray) {}
    /// Reads a script tag's data; false when it is not "onMetaData".
    bool ReadScriptTag(ByteReader in);
    /// The last value of that name, or null.
    const TFLVCustomData* GetProperty(int index) const;
};

/// Indexes an FLV file: its video and audio frames, the picture size and the sound format.
class TFLVData {
public:
    /// An empty name gives an empty index; a file that is not an FLV gives one too.
    explicit TFLVData(const std::string& file_name = {});
    explicit TFLVData(std::unique_ptr<TStream> stream);
    TFLVData(const TFLVData&) = delete;
    TFLVData& operator=(const TFLVData&) = delete;

    void Scan();

    uint16_t VideoFrameCount() const { return uint16_t(std::min<size_t>(video_.size(), UINT16_MAX)); }
    const TVFrame& VideoFrame(int index) const { return video_.at(index); }
    int AudioFrameCount() const { return audio_ ? int(audio_->size()) : 0; }
    /// Indexes wrap around.
    const TVFrame& AudioFrame(int index) const { return audio_->at(size_t(index) % audio_->size()); }
    TSHeader& GetSoundHeader();
    /// The format of the first audio tag, when the file has one, whether or not its audio is indexed.
    const TSHeader* SoundHeader() const { return sound_header_.get(); }
    const TFLVonMetaData* MetaData() const { return metadata_.get(); }

    /// The file's bytes at a frame.
    Bytes ReadData(uint32_t offset, uint32_t size);
    TStream* Stream() const { return stream_.get(); }

    const std::string& FileName() const { return file_name_; }
    uint8_t CodecId() const { return codec_id_; }
    uint8_t FrameType() const { return frame_type_; }
    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }
    bool HasVideo() const { return has_video_; }
    bool HasAudio() const { return has_audio_; }

private:
    void ReadPictureSize(ByteSpan data);

    std::unique_ptr<TStream> stream_;
    std::string file_name_;
    // The index grows with the file; in pieces, it never holds an old copy beside a larger new one.
    std::deque<TVFrame> video_;
    std::unique_ptr<std::deque<TVFrame>> audio_;
    uint8_t codec_id_ = 0, frame_type_ = 0;
    uint16_t width_ = 0, height_ = 0;
    std::unique_ptr<TSHeader> sound_header_;
    std::unique_ptr<TFLVonMetaData> metadata_;
    bool has_video_ = false, has_audio_ = false;
};

}  // namespace reelpost::movie

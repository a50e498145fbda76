#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/stream.h"

namespace reelpost::movie {

/// The fields of an MPEG audio frame header.
struct MPEGFrameHeader {
    std::array<uint8_t, 4> HeaderBytes{};
    /// 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1.
    uint8_t VersionId = 1;
    /// 1 Layer III, 2 Layer II, 3 Layer I.
    uint8_t LayerId = 0;
    bool Protection = false;
    uint16_t BitRateIndex = 0, SampleRateIndex = 3;
    uint8_t Padding = 0, Private = 0;
    /// 3 is mono; 4 means none.
    uint8_t Mode = 4, ModeExtension = 4;
    bool Copyright = false, Original = false;
    uint8_t Emphasis = 2;

    static bool ValidFrameHeader(const uint8_t* bytes);
    static MPEGFrameHeader SplitFrameHeader(const uint8_t* bytes);
    /// Bytes per kbit/s per kHz; a frame holds 8 times as many samples.
    int FrameSizeFactor() const;
    /// kbit/s.
    int HeaderBitRate() const;
    int HeaderSampleRate() const;
    int PaddingBytes() const;
    int FrameByteLength() const;
    int SamplesPerFrame() const;
    /// The bytes between the header and an encoder's information block.
    int SideInfoSize() const;
};

struct MPEGFirstFrame : MPEGFrameHeader {
    bool Found = false;
    /// From the end of the ID3v2 tag.
    uint32_t Position = 0;
    uint16_t Size = 0;
    bool XingEncoder = false;
};

struct MPEGVBRTag {
    bool Found = false;
    std::string Id;
    uint32_t FrameCount = 0, ByteCount = 0;
    uint8_t Scale = 0;
    std::string VendorId;
};

struct TMP3FrameInfo {
    /// From the start of the file.
    uint32_t Position = 0;
    uint16_t Size = 0;
    /// False for a frame that carries an encoder's information instead of sound.
    bool IsAudio = true;
    uint32_t Header = 0;
};

class TID3v1 {
public:
    bool LoadFromStream(TStream& stream);
    void Clear() { *this = {}; }

    bool Exists = false;
    /// 1 for ID3v1.0, 2 for ID3v1.1.
    uint8_t Version = 0;
    std::string Title, Artist, Album, Year, Comment;
    uint8_t Track = 0;
    uint8_t Genre = 255;
    uint32_t Size = 0;
};

class TID3v2 {
public:
    bool LoadFromStream(TStream& stream);
    void Clear() { *this = {}; }

    bool Exists = false;
    uint8_t Version = 0;
    /// With its header; 0 when there is no tag.
    uint32_t Size = 0;
    std::string Title, Artist, Album, Year, Genre, Comment;
    uint32_t Track = 0;
};

/// Describes an MPEG audio stream and lists its frames, skipping the ID3 tags around them.
class TMPEGaudio {
public:
    TMPEGaudio() { ClearInfo(); }

    /// Starts afresh, the frame list included.
    void ClearInfo();
    /// True when the stream could be read, also when it holds no frame.
    bool LoadFromStream(TStream& stream);

    const TMP3FrameInfo& FrameInfo(int index) const { return frames_.at(index); }
    int BitRate() const;
    int SampleRate() const { return first_.HeaderSampleRate(); }
    int FrameCount() const;
    int AudioFrameCount() const { return audio_frames_; }
    double Duration() const;

    const MPEGFirstFrame& FirstFrame() const { return first_; }
    const MPEGVBRTag& VBRTag() const { return vbr_; }
    const TID3v1& ID3v1() const { return id3v1_; }
    const TID3v2& ID3v2() const { return id3v2_; }
    uint32_t FileLength() const { return file_length_; }
    const std::vector<TMP3FrameInfo>& Frames() const { return frames_; }

private:
    bool LocateFirstFrame(const Bytes& block, uint32_t block_start);
    void DetectVBRTag(const Bytes& block, size_t position);
    void BuildFrameList(TStream& stream);

    std::vector<TMP3FrameInfo> frames_;
    uint32_t file_length_ = 0;
    MPEGVBRTag vbr_;
    MPEGFirstFrame first_;
    TID3v1 id3v1_;
    TID3v2 id3v2_;
    int audio_frames_ = 0;
};

}  // namespace reelpost::movie

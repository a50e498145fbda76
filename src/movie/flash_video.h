#pragma once

#include <functional>
#include <memory>

#include "movie/flash_object.h"
#include "movie/media/flv_data.h"
#include "swf/tags/placement_tags.h"

namespace reelpost::movie {

/// A video character: the frames of an FLV file, written as the movie's frames go by.
class TFlashVideo : public TFlashIDObject {
public:
    TFlashVideo(TFlashMovie* movie, const std::string& file_name);

    /// The copy reads its own file.
    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override;
    /// The DefineVideoStream.
    void WriteToStream(swf::TBitsEngine& engine) override;
    /// With "Depth", the video is placed there, at ("X", "Y").
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    /// The data of the VideoFrame tag whose frame number names an FLV frame.
    void WriteFrameData(swf::TSWFDataObject& tag, swf::TBitsEngine& engine);
    TFLVData& Data() { return *data_; }

private:
    std::unique_ptr<TFLVData> data_;
};

/// What the events of a video placement are told about the frame.
struct TVideoFrameInfo {
    /// Counted from the placement's start frame, before wrapping.
    uint16_t Frame = 0;
    uint16_t CharacterId = 0;
    uint16_t Depth = 0;
};

/// A video at a depth. At every movie frame from its start on it writes the FLV frame that belongs there, the FLV's
/// sound as stream blocks when asked, and a placement whose ratio selects the frame.
class TFlashPlaceVideo : public TFlashObject {
public:
    TFlashPlaceVideo(TFlashMovie* movie, uint16_t depth, TFlashVideo* video);

    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override { return 3; }
    /// A placement writes through `WriteFrame`, frame by frame; it has nothing to write on its own.
    void WriteToStream(swf::TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    TFlashVideo* GetVideo() const { return video_; }
    uint16_t GetCharacterId() const;
    void WriteFrame(swf::TBitsEngine& engine, int movie_frame);

    /// The placement that each frame's tag copies: depth, matrix, colour transform, name.
    swf::TSWFPlaceObject2 Placement;
    bool Loop = true;
    bool WithSound = false;
    std::function<void(swf::TBitsEngine& engine, const TVideoFrameInfo& info, swf::TSWFPlaceObject2& placement)>
        OnPlaceFrame;
    uint16_t StartFrame = 0;
    /// Writes the whole frame in place of the placement.
    std::function<void(swf::TBitsEngine& engine, const TVideoFrameInfo& info)> OnWriteFrame;

private:
    void WriteSoundHead(swf::TBitsEngine& engine);
    void WriteSoundBlock(swf::TBitsEngine& engine, int frame);

    TFlashVideo* video_;
    uint32_t sound_sample_rate_ = 0;
    int next_audio_frame_ = 0;
    int seek_carry_ = 0;
    int samples_per_movie_frame_ = 0;
    int samples_per_mp3_frame_ = 0;
};

/// The order in which the font and text builders sort character codes: 1 when `b` comes before `a`, 0 when they are
/// equal, -1 otherwise.
constexpr int CompareCodes(int a, int b) { return b < a ? 1 : a == b ? 0 : -1; }

}  // namespace reelpost::movie

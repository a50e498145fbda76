#pragma once

#include <functional>
#include <memory>

#include "movie/edges.h"
#include "movie/media/flv_data.h"
#include "movie/place_object.h"

namespace reelpost::movie {

struct EVideoError : Exception {
    using Exception::Exception;
};

/// A video character: the frames of an FLV file, written as the movie's frames go by.
class TFlashVideo : public TFlashVisualObject {
public:
    /// A file that a movie cannot show, for its codec or for want of frames, raises `EVideoError`.
    TFlashVideo(TFlashMovie* movie, const std::string& file_name);

    /// The visual-object part and the id; the copy reads its own file.
    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override;
    /// The DefineVideoStream.
    void WriteToStream(swf::TBitsEngine& engine) override;
    /// With "Depth", the video is placed there, at ("X", "Y"), which are then required.
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;

    /// The data of the VideoFrame tag whose frame number names an FLV frame.
    void WriteFrameData(swf::TSWFDataObject& tag, swf::TBitsEngine& engine);
    TFLVData& Data() { return *data_; }

private:
    /// The frames of the video's stream, which looping placements make more than the file's.
    uint16_t StreamFrameCount() const;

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
class TFlashPlaceVideo : public TFlashPlaceObject {
public:
    TFlashPlaceVideo(TFlashMovie* movie, uint16_t depth, TFlashVideo* video);

    /// The placement, its flags and start frame, and the events that the source has.
    void Assign(const TBasedSWFObject& source) override;
    int MinVersion() const override { return std::max(3, TFlashPlaceObject::MinVersion()); }
    /// The placement in the movie's units; "IDStr" names the video, else the element's character id does.
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;
    /// The placed video's id.
    uint16_t GetCharacterId() const override;

    TFlashVideo* GetVideo() const { return video_; }
    /// The tags of one movie frame: stream sound, the video frame and the placement that selects it.
    void WriteFrame(swf::TBitsEngine& engine, int movie_frame);

    bool Loop = true;
    bool WithSound = false;
    /// Called before each frame's placement is written, with that placement.
    std::function<void(swf::TBitsEngine& engine, const TVideoFrameInfo& info, TFlashPlaceObject& placement)>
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

#pragma once

#include "movie/action_script.h"
#include "movie/place_object.h"
#include "swf/tags/define_sprite.h"
#include "swf/tags/sound_tags.h"

namespace reelpost::movie {

class TFlashSound;
class TFlashVideo;
class TFlashPlaceVideo;

/// A movie clip built like the movie: definitions, placements and frames on a timeline of its own.
class TFlashSprite : public TFlashVisualObject {
public:
    explicit TFlashSprite(TFlashMovie* movie);
    ~TFlashSprite() override;
    TFlashSprite(const TFlashSprite&) = delete;
    TFlashSprite& operator=(const TFlashSprite&) = delete;

    /// Copies the timeline, each entry as what it is.
    void Assign(const swf::TBasedSWFObject& source) override;
    /// The highest that the timeline needs, at least 3.
    int MinVersion() const override;
    /// A sprite without frames gets one.
    void WriteToStream(swf::TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;
    void SetCharacterId(uint16_t id) override;

    swf::ObjectList& ObjectList() { return tag_.ControlTags; }
    const swf::ObjectList& ObjectList() const { return tag_.ControlTags; }
    swf::TSWFDefineSprite& Tag() { return tag_; }
    /// Inserts where the sprite's insert index says when the movie inserts, else appends.
    swf::TBasedSWFObject& AddObject(std::unique_ptr<swf::TBasedSWFObject> object);

    /// What it places must be defined before the sprite, so a character after it in the movie moves ahead.
    TFlashPlaceObject& PlaceObject(TFlashVisualObject& character, uint16_t depth);
    TFlashPlaceObject& PlaceObjectEmpty(uint16_t depth);
    /// Through a new sprite of the movie, in which the mask clips the character.
    TFlashPlaceObject& PlaceWithMask(TFlashVisualObject& character, TFlashVisualObject& mask, uint16_t depth);
    void RemoveObject(uint16_t depth, const TFlashVisualObject* character = nullptr);
    swf::TSWFStartSound& StartSound(uint16_t sound_id);
    /// The sprite's stream sound, made on first use; it is written when `StreamSound` is set.
    TFlashSound& GetBackgroundSound();
    bool StreamSound = false;
    /// Places the video from the sprite's present frame on; the placement writes a frame at every later frame.
    TFlashPlaceVideo& PlaceVideo(TFlashVideo* video, uint16_t depth);
    int VideoPlacementCount() const { return static_cast<int>(video_placements_.size()); }
    TFlashPlaceVideo* GetVideoPlacement(int index) const;
    /// Closes the frame; 0 counts as 1.
    void ShowFrame(uint16_t count = 1);

    uint16_t GetFrameCount() const { return tag_.FrameCount; }
    void SetFrameCount(uint16_t count) { tag_.FrameCount = count; }
    int CurrentFrame() const { return current_frame_; }
    /// The script of the frame under construction; the next frame takes it.
    TFlashActionScript& GetFrameActions();
    /// Run once, before the sprite is first placed; written after the sprite.
    TFlashActionScript& GetInitActions();
    uint16_t MaxDepth() const { return max_depth_; }
    /// Written with the next frame.
    std::string FrameLabel;

private:
    void MoveAheadOfSprite(const TFlashVisualObject& character);
    void RaiseDepth(uint16_t depth) { max_depth_ = std::max(max_depth_, depth); }
    bool Streams() const;
    /// The body with the video frames and sound blocks that go before each frame's end.
    void WriteWithMedia(swf::TBitsEngine& engine);

    std::unique_ptr<TFlashSound> background_sound_;
    std::vector<std::unique_ptr<TFlashPlaceVideo>> video_placements_;

    int current_frame_ = 0;
    std::unique_ptr<TFlashActionScript> frame_actions_;
    std::unique_ptr<TFlashActionScript> init_actions_;
    uint16_t max_depth_ = 0;
    swf::TSWFDefineSprite tag_;
    int insert_index_ = 0;
};

}  // namespace reelpost::movie

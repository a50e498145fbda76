#pragma once

#include "movie/edges.h"
#include "swf/tags/placement_tags.h"

namespace reelpost::movie {

/// A character put at a depth of a timeline, or a change to the one standing there.
class TFlashPlaceObject : public TFlashObject {
public:
    TFlashPlaceObject(TFlashMovie* movie, uint16_t depth, TFlashVisualObject* character = nullptr);

    /// The tag and the placed character.
    void Assign(const swf::TBasedSWFObject& source) override;
    /// That of the tag as it is written, handlers and all.
    int MinVersion() const override;
    /// A PlaceObject2 unless the placement uses what only a PlaceObject3 holds.
    void WriteToStream(swf::TBitsEngine& engine) override;
    void ReadFromXML(const XmlNode& node, swf::TXMLReadWriteSettings& settings) override;
    void SetSWFVersion(uint8_t version) override { tag_.SetSWFVersion(version); }

    swf::TSWFPlaceObject3& Tag() { return tag_; }
    TFlashVisualObject* Character() const { return character_; }
    virtual uint16_t GetCharacterId() const { return tag_.CharacterId.value_or(0); }
    void SetCharacterId(uint16_t id) { tag_.SetCharacterId(id); }

    uint16_t GetDepth() const { return tag_.Depth; }
    void SetClipDepth(uint16_t depth) { tag_.SetClipDepth(depth); }
    const std::string& GetName() const { return tag_.Name; }
    void SetName(std::string name) { tag_.SetName(std::move(name)); }
    void SetRatio(uint16_t ratio) { tag_.SetRatio(ratio); }
    bool GetMove() const { return tag_.Move; }
    void SetMove(bool move) { tag_.Move = move; }
    bool GetCacheAsBitmap() const { return tag_.CacheAsBitmap; }
    swf::TSWFColorTransform& GetColorTransform() { return tag_.GetColorTransform(); }

    void Rotate(double degrees) { tag_.GetMatrix().Rotate(degrees); }
    void SetScale(float x, float y) { tag_.GetMatrix().SetScale(x, y); }
    /// In the movie's units. A new placement at (0, 0) gets no matrix.
    void SetPosition(int x, int y);
    /// In the placed character's units.
    void SetX(int x);
    void SetY(int y);
    uint8_t BlendMode() const { return tag_.BlendMode.value_or(0); }
    void SetBlendMode(uint8_t mode);

    swf::TSWFClipActionRecord& AddClipEvent(swf::TClipEvents events);
    /// Only a placed sprite has clip events.
    swf::TSWFClipActionRecord* FindClipEvent(swf::TClipEvent event, bool create);
    /// Compiles "onClipEvent (...)" handlers into clip actions; on an error the movie's error stream gets the
    /// message, the placement keeps the actions it had and the answer is false.
    bool CompileClipEvents(TStream& source);
    bool CompileClipEventsFromString(std::string_view text);
    bool CompileClipEventsFromFile(const std::filesystem::path& file);

private:
    bool NeedsPlaceObject3() const;
    int CharacterUnitFactor() const;

    TFlashVisualObject* character_;
    swf::TSWFPlaceObject3 tag_;
};

/// A RemoveObject of the character at the depth, or without one a RemoveObject2 of whatever stands there.
std::unique_ptr<swf::TSWFObject> RemovalTag(uint16_t depth, const TFlashVisualObject* character);

}  // namespace reelpost::movie

#pragma once

#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

/// A movie clip: a character with a timeline of its own.
class TSWFDefineSprite : public TSWFObject {
public:
    TSWFDefineSprite() : TSWFObject(tagDefineSprite) {}

    /// Both append copies of the source's tags.
    void Assign(const TBasedSWFObject& source) override { Copy(source, &TBasedSWFObject::Assign); }
    void CopyFrom(const TBasedSWFObject& source) override { Copy(source, &TBasedSWFObject::CopyFrom); }
    int MinVersion() const override { return 3; }
    void MapBody(BodyMap& body) override;
    void MapXml(XmlMap& xml) override;
    void SetReadContext(const ReadContext& context) override;
    void SetSWFVersion(uint8_t version) override;
    void VisitDefinedIds(const IdVisitor& visit) override { visit(SpriteId); }
    void VisitReferencedIds(const IdVisitor& visit) override;

    /// Throws for a builder object.
    TSWFObject& GetControlTag(size_t index) const;

    uint16_t SpriteId = 0;
    uint16_t FrameCount = 0;
    ObjectList ControlTags;
    /// The body ended without an End tag, and is written so again.
    bool EndOmitted = false;

private:
    void Copy(const TBasedSWFObject& source, void (TBasedSWFObject::*copy)(const TBasedSWFObject&));
    bool HasEnded() const { return !ControlTags.empty() && CodeOf(*ControlTags.back()) == tagEnd; }

    /// That of the tags inside.
    ReadContext context_;
};

}  // namespace reelpost::swf

#include "swf/tags/define_sprite.h"

#include "swf/io/model_allowance.h"
#include "swf/io/timeline.h"
#include "swf/tags/tag_table.h"

namespace reelpost::swf {

namespace {
constexpr int kMaxNesting = 32;
}

void TSWFDefineSprite::Copy(const TBasedSWFObject& source, void (TBasedSWFObject::*copy)(const TBasedSWFObject&)) {
    TSWFObject::Assign(source);
    const auto* sprite = dynamic_cast<const TSWFDefineSprite*>(&source);
    if (sprite == nullptr || sprite == this) return;
    context_ = sprite->context_;
    SpriteId = sprite->SpriteId;
    FrameCount = sprite->FrameCount;
    EndOmitted = sprite->EndOmitted;
    for (size_t i = 0; i < sprite->ControlTags.size(); ++i) {
        const TSWFObject& tag = sprite->GetControlTag(i);
        (*ControlTags.emplace_back(CreateTagObject(tag.TagCode)).*copy)(tag);
    }
}

TSWFObject& TSWFDefineSprite::GetControlTag(size_t index) const {
    if (index >= ControlTags.size()) throw EListError::OutOfBounds(index);
    if (ControlTags[index]->ObjectLevel() != 0) throw ESWFError("The sprite holds an object that is not a tag");
    return static_cast<TSWFObject&>(*ControlTags[index]);
}

void TSWFDefineSprite::SetReadContext(const ReadContext& context) {
    if (context.Nesting >= kMaxNesting) throw ESWFError("Sprites are nested too deeply");
    context_ = {.Version = context.Version, .ParseContent = context.ParseContent, .Nesting = context.Nesting + 1};
}

void TSWFDefineSprite::SetSWFVersion(uint8_t version) {
    context_.Version = version;
    for (const auto& tag : ControlTags) tag->SetSWFVersion(version);
}

void TSWFDefineSprite::MapBody(BodyMap& body) {
    body.Value(SpriteId, FrameCount);
    TBitsEngine& engine = body.Engine();
    if (body.Reading()) {
        // Players also end the list where the body ends, as at the top level.
        ReadContext context = context_;
        int frames = 0;
        while (!engine.AtEnd() && !HasEnded()) {
            const TagHeader header = ReadTagHeader(engine);
            if (header.code == tagShowFrame) CountFrame(frames);
            ChargeGrowth<ObjectList::value_type>(ControlTags.size(), ControlTags.capacity());
            ControlTags.push_back(ReadTag(header, engine, context));
        }
        EndOmitted = !HasEnded();
        return;
    }
    for (const auto& tag : ControlTags) tag->WriteToStream(engine);
    if (!HasEnded() && !EndOmitted) engine.WriteWord(0);
}

void TSWFDefineSprite::MapXml(XmlMap& xml) {
    xml.Required("ID", SpriteId);
    // A stated count stays, for players show no frame beyond it; without one, the frames are counted.
    std::optional<uint16_t> stated_frames = FrameCount;
    xml.Optional("FrameCount", stated_frames);
    xml.IfSet("EndOmitted", EndOmitted);
    if (!xml.Reading()) {
        for (size_t i = 0; i < ControlTags.size(); ++i) WriteTagToXML(GetControlTag(i), xml.Target(), xml.Settings());
        return;
    }
    int frames = 0;
    for (const XmlNode& child : xml.Node().Children()) {
        auto tag = ReadTagFromXML(child, xml.Settings(), context_);
        if (!tag) continue;
        if (tag->StoredCode() == tagShowFrame) CountFrame(frames);
        ControlTags.push_back(std::move(tag));
    }
    FrameCount = xml.Node().Has("FrameCount") ? *stated_frames : frames;
}

void TSWFDefineSprite::VisitReferencedIds(const IdVisitor& visit) {
    for (const auto& tag : ControlTags) {
        if (tag->ObjectLevel() == 0) static_cast<TSWFObject&>(*tag).VisitReferencedIds(visit);
    }
}

}  // namespace reelpost::swf

#include "swf/tags/do_action.h"

namespace reelpost::swf {

void MapActions(XmlMap& xml, TSWFActionList& list, TSWFObject& sender, const ReadActionsHandler& handler) {
    xml.Reading() && handler ? handler(sender, xml.Node()) : MapActions(xml, list);
}

bool IsForHandler(const XmlMap& xml, const ReadActionsHandler& handler) {
    return handler && (xml.Has("CodeType", false) || xml.Has("File", false));
}

void TSWFDoAction::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto* tag = dynamic_cast<const TSWFDoAction*>(&source);
    if (tag == nullptr) return;
    CopyActionList(tag->Actions(), Actions());
    EndOmitted = tag->EndOmitted;
}

void TSWFDoAction::MapBody(BodyMap& body) {
    TBitsEngine& engine = body.Engine();
    if (!body.Reading()) {
        Actions().WriteToStream(engine);
        if (!EndOmitted) engine.WriteByte(0);
        return;
    }
    // Players also end the actions where the body ends.
    const auto ends_without_end = [&] {
        PositionRestorer restorer(engine.Stream());
        if (engine.Stream().Size() == 0) return false;
        engine.Stream().Seek(-1, soEnd);
        return engine.ReadByte() != 0;
    };
    if (ParseFlag) {
        MapActions(body, Actions(), true);
        if (engine.AtEnd()) {
            EndOmitted = ends_without_end();
            return;
        }
        // Code behind the End action, which a branch may reach, is kept as its bytes, that End first.
        EndOmitted = ends_without_end();
        Bytes rest{0};
        const Bytes after = engine.Stream().ReadToEnd();
        rest.insert(rest.end(), after.begin(), after.end() - !EndOmitted);
        Actions().push_back(std::make_shared<TSWFActionByteCode>(std::move(rest)));
        return;
    }
    // Everything is kept, also code behind an End action that a jump may reach.
    EndOmitted = ends_without_end();
    Bytes bytes = engine.Stream().ReadToEnd();
    if (!EndOmitted && !bytes.empty()) bytes.pop_back();
    Actions().push_back(std::make_shared<TSWFActionByteCode>(std::move(bytes)));
}

void TSWFDoAction::MapXml(XmlMap& xml) {
    xml.IfSet("EndOmitted", EndOmitted);
    MapActions(xml, Actions(), *this, OnReadActions);
}

void TSWFDoInitAction::Assign(const TBasedSWFObject& source) {
    TSWFDoAction::Assign(source);
    if (const auto* tag = dynamic_cast<const TSWFDoInitAction*>(&source)) SpriteID = tag->SpriteID;
}

void TSWFDoInitAction::MapBody(BodyMap& body) {
    body.Value(SpriteID);
    TSWFDoAction::MapBody(body);
}

void TSWFDoInitAction::MapXml(XmlMap& xml) {
    xml.Required("ID", SpriteID);
    TSWFDoAction::MapXml(xml);
}

}  // namespace reelpost::swf

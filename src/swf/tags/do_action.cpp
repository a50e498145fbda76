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
    if (const auto* tag = dynamic_cast<const TSWFDoAction*>(&source)) CopyActionList(tag->Actions(), Actions());
}

void TSWFDoAction::MapBody(BodyMap& body) {
    if (!body.Reading() || ParseFlag) return MapActions(body, Actions(), ParseFlag);
    // Everything is kept, also code behind an End action that a jump may reach.
    Bytes bytes = body.Engine().Stream().ReadToEnd();
    if (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    Actions().push_back(std::make_shared<TSWFActionByteCode>(std::move(bytes)));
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

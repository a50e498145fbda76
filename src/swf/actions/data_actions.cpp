#include "swf/actions/data_actions.h"

namespace reelpost::swf {

namespace {

bool ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
    const size_t position = text.find(from);
    if (position != std::string::npos) text.replace(position, from.size(), to);
    return position != std::string::npos;
}

void MapConstant(XmlMap& xml, std::string& constant) {
    std::string shown = constant;
    // A constant that holds the escapes' own text keeps its line breaks plain, or it would not read back.
    bool escaped = shown.find("#$") == std::string::npos &&
                   (ReplaceFirst(shown, "\n", "#$A") + ReplaceFirst(shown, "\r", "#$D") > 0);
    xml.IfSet("sp", escaped);
    xml.Required(XmlMap::kContent, shown);
    if (!xml.Reading()) return;
    if (xml.Node().Has("sp")) {
        ReplaceFirst(shown, "#$D", "\r");
        ReplaceFirst(shown, "#$A", "\n");
    }
    constant = shown;
}

}  // namespace

void TSWFActionGetUrl::MapBody(BodyMap& body) {
    body.String(URL);
    body.String(Target);
}

void TSWFActionGetUrl::MapXml(XmlMap& xml) {
    xml.Required("URL", URL);
    xml.Required("Target", Target);
}

void TSWFActionConstantPool::Assign(const TSWFAction& source) {
    TSWFAction::Assign(source);
    const auto* pool = dynamic_cast<const TSWFActionConstantPool*>(&source);
    if (pool != nullptr && pool != this)
        Constants.insert(Constants.end(), pool->Constants.begin(), pool->Constants.end());
}

void TSWFActionConstantPool::MapBody(BodyMap& body) {
    body.Counted<uint16_t>(Constants, [&](std::string& constant) { body.String(constant); });
}

void TSWFActionConstantPool::MapXml(XmlMap& xml) {
    xml.Items("Variable", Constants, XmlMap::Match::kAnyName, MapConstant);
}

void TSWFActionWaitForFrame::MapXml(XmlMap& xml) {
    xml.Required("Frame", Frame);
    xml.Required("SkipCount", SkipCount);
}

void TSWFActionGetURL2::MapBody(BodyMap& body) {
    // This is the order that players read; the published format gives the reverse.
    body.Flags(LoadVariablesFlag, LoadTargetFlag);
    body.Reserved(4);
    body.Bits(SendVarsMethod, 2);
}

void TSWFActionGetURL2::MapXml(XmlMap& xml) {
    constexpr std::string_view kMethods[] = {"", "GET", "POST"};
    if (xml.Has("Method", true)) xml.Word("Method", SendVarsMethod, kMethods);
    xml.Required("LoadTargetFlag", LoadTargetFlag);
    xml.Required("LoadVariablesFlag", LoadVariablesFlag);
}

void TSWFActionGotoFrame2::MapBody(BodyMap& body) {
    body.Reserved(6);
    body.Presence(SceneBias);
    body.Flags(PlayFlag);
    if (SceneBias) body.Value(*SceneBias);
}

void TSWFActionGotoFrame2::MapXml(XmlMap& xml) {
    xml.Required("PlayFlag", PlayFlag);
    xml.Optional("SceneBias", SceneBias);
}

}  // namespace reelpost::swf

#include "swf/actions/branch_actions.h"

#include "platform/base/number_text.h"

namespace reelpost::swf {

const std::shared_ptr<TSWFOffsetMarker>& BranchTarget::GetLabel() {
    if (!Label) Label = std::make_shared<TSWFOffsetMarker>();
    return Label;
}

void BranchTarget::SetDistance(int distance) {
    Distance = distance;
    IsStatic = true;
}

void BranchAction::WriteToStream(TBitsEngine& engine) {
    TSWFAction::WriteToStream(engine);
    end_position_ = engine.Position();
}

void BranchAction::WriteOffsetFields(TBitsEngine& engine) {
    int64_t origin = end_position_;
    for (BranchTarget* target : Targets()) {
        if (target == nullptr) continue;
        if (!target->IsStatic && target->Label) {
            if (!target->Label->RecordedPosition)
                throw ESWFError("The label \"" + target->Label->LabelText + "\" is not in the action list");
            const int64_t distance = *target->Label->RecordedPosition - origin;
            IsJump() ? engine.Patch<int16_t>(target->FieldPosition, distance)
                     : engine.Patch<uint16_t>(target->FieldPosition, distance);
            target->Distance = distance;
        }
        origin += target->Distance;
    }
}

void BranchAction::MapDistance(BodyMap& body, BranchTarget& target) {
    target.FieldPosition = body.Engine().Position();
    target.Distance = IsJump() ? body.As<int16_t>(target.Distance) : body.As<uint16_t>(target.Distance);
    target.IsStatic |= body.Reading();
}

void BranchAction::MapLabel(XmlMap& xml, std::string_view name, BranchTarget& target) {
    std::string text = target.Label ? target.Label->LabelText : "";
    xml.Defaulted(name, text);
    if (xml.Reading() && !text.empty()) target.GetLabel()->LabelText = text;
}

void TSWFActionDefineFunction::MapBody(BodyMap& body) {
    body.String(FunctionName);
    body.Counted<uint16_t>(Params, [&](std::string& name) { body.String(name); });
    MapDistance(body, target_);
}

void TSWFActionDefineFunction::MapXml(XmlMap& xml) {
    xml.Required("Name", FunctionName);
    MapLabel(xml, "Label", target_);
    xml.Items("Variable", Params, XmlMap::Match::kAnyName,
              [](XmlMap& item, std::string& name) { item.Required(XmlMap::kContent, name); });
}

void TSWFActionDefineFunction2::MapBody(BodyMap& body) {
    body.String(FunctionName);
    const uint16_t count = body.As<uint16_t>(Params.size());
    body.Value(RegisterCount);
    body.Flags(PreloadParent, PreloadRoot, SuppressSuper, PreloadSuper, SuppressArguments, PreloadArguments,
               SuppressThis, PreloadThis);
    body.Reserved(7);
    body.Flags(PreloadGlobal);
    body.Items(Params, count, [&](Param& param) {
        body.Value(param.Register);
        body.String(param.Name);
    });
    MapDistance(body, target_);
}

void TSWFActionDefineFunction2::MapXml(XmlMap& xml) {
    xml.Required("Name", FunctionName);
    xml.Required("RegisterCount", RegisterCount);
    MapLabel(xml, "Label", target_);
    xml.IfSet("PreloadParent", PreloadParent);
    xml.IfSet("PreloadRoot", PreloadRoot);
    xml.IfSet("SuppressSuper", SuppressSuper);
    xml.IfSet("PreloadSuper", PreloadSuper);
    xml.IfSet("SuppressArguments", SuppressArguments);
    xml.IfSet("PreloadArguments", PreloadArguments);
    xml.IfSet("SuppressThis", SuppressThis);
    xml.IfSet("PreloadThis", PreloadThis);
    xml.IfSet("PreloadGlobal", PreloadGlobal);
    xml.Items("Variable", Params, XmlMap::Match::kAnyName, [](XmlMap& item, Param& param) {
        item.Required(XmlMap::kContent, param.Name);
        item.Required("Register", param.Register);
    });
}

void TSWFActionTry::MapBody(BodyMap& body) {
    body.Reserved(5);
    body.Flags(CatchInRegister, FinallyBlock, CatchBlock);
    for (BranchTarget* target : {&target_, &catch_, &finally_}) MapDistance(body, *target);
    CatchInRegister ? body.Value(CatchRegister) : body.String(CatchName);
}

void TSWFActionTry::MapXml(XmlMap& xml) {
    if (xml.Reading()) CatchInRegister = TryStrToInt(xml.Node().GetString("Catch")).has_value();
    CatchInRegister ? xml.Required("Catch", CatchRegister) : xml.Required("Catch", CatchName);
    MapLabel(xml, "TryLabel", target_);
    CatchBlock = xml.Has("CatchLabel", CatchBlock);
    if (CatchBlock) MapLabel(xml, "CatchLabel", catch_);
    FinallyBlock = xml.Has("FinallyLabel", FinallyBlock);
    if (FinallyBlock) MapLabel(xml, "FinallyLabel", finally_);
}

}  // namespace reelpost::swf

#include "swf/abc/abc_records.h"

namespace reelpost::swf {

TSWFAS3MethodOptions& TSWFAS3Method::AddOption() {
    HasOptional = true;
    return Options.emplace_back();
}

void TSWFAS3Method::MapBody(BodyMap& body) {
    const auto index = [&](uint32_t& value) { body.Encoded(value); };
    const uint32_t count = body.EncodedCount(ParamTypes.size());
    body.Encoded(ReturnType);
    body.Items(ParamTypes, count, index);
    body.Encoded(Name);
    body.Flags(HasParamNames, SetDxns);
    body.Bits(OtherFlags, 2);
    body.Flags(HasOptional, NeedRest, NeedActivation, NeedArguments);
    if (HasOptional) {
        body.EncodedList(Options, [&](TSWFAS3MethodOptions& option) {
            body.Encoded(option.Value);
            body.Value(option.Kind);
        });
    }
    if (HasParamNames) body.Items(ParamNames, count, index);
}

void TSWFAS3Method::MapParams(XmlMap& xml) {
    size_t position = 0;
    xml.Items("Param", ParamTypes, XmlMap::Match::kThisName, [&](XmlMap& param, uint32_t& type) {
        param.Required("Type", type);
        if (param.Has("Name", HasParamNames && position < ParamNames.size())) {
            HasParamNames = true;
            ParamNames.resize(ParamTypes.size());
            param.Required("Name", ParamNames[position]);
        }
        ++position;
    });
    if (HasParamNames) ParamNames.resize(ParamTypes.size());
}

void TSWFAS3Method::MapXml(XmlMap& xml) {
    xml.Required("Name", Name);
    xml.Required("ReturnType", ReturnType);
    xml.Required("NeedArguments", NeedArguments);
    xml.Required("NeedActivation", NeedActivation);
    xml.Required("NeedRest", NeedRest);
    xml.Required("SetDxns", SetDxns);
    xml.IfSet("OtherFlags", OtherFlags);
    // The children tell of these two flags, unless there are none.
    if (xml.Reading() || ParamTypes.empty()) xml.IfSet("HasParamNames", HasParamNames);
    if (xml.Reading() || Options.empty()) xml.IfSet("HasOptional", HasOptional);
    MapParams(xml);
    xml.Items("Option", Options, XmlMap::Match::kThisName, [&](XmlMap& child, TSWFAS3MethodOptions& option) {
        HasOptional = true;
        child.Required("Kind", option.Kind);
        child.Required("Value", option.Value);
    });
}

void TSWFAS3MetadataInfo::MapBody(BodyMap& body) {
    body.Encoded(Name);
    body.EncodedList(Items, [&](TSWFAS3MetadataItem& item) { body.Encoded(item.Key, item.Value); });
}

void TSWFAS3MetadataInfo::MapXml(XmlMap& xml) {
    xml.Required("Name", Name);
    xml.Items("Item", Items, XmlMap::Match::kAnyName, [](XmlMap& child, TSWFAS3MetadataItem& item) {
        child.Required("Key", item.Key);
        child.Required("Value", item.Value);
    });
}

void TSWFAS3Trait::MapBody(BodyMap& body) {
    body.Encoded(Name);
    body.Flags(OtherFlag);
    body.Presence(TraitMetadata);
    body.Flags(IsOverride, IsFinal);
    body.Bits(TraitType, 4);
    body.Encoded(ID, SpecID);
    if (HasValue()) body.Encoded(VIndex);
    if (HasValue() && VIndex > 0) body.Value(VKind);
    if (TraitMetadata) TraitMetadata->MapBody(body);
}

void TSWFAS3Trait::MapXml(XmlMap& xml) {
    xml.Required("ID", ID);
    xml.Required("SpecID", SpecID);
    xml.Required("Name", Name);
    xml.Required("TraitType", TraitType);
    xml.IfSet("IsFinal", IsFinal);
    xml.IfSet("IsOverride", IsOverride);
    xml.IfSet("OtherFlag", OtherFlag);
    if (HasValue()) {
        xml.Required("VIndex", VIndex);
        xml.Required("VKind", VKind);
    }
    xml.ChildIf("Metadata", TraitMetadata.has_value(), [&](XmlMap& child) { Ensure(TraitMetadata).MapXml(child); });
}

void TSWFAS3InstanceItem::MapBody(BodyMap& body) {
    body.Encoded(Name, SuperName);
    body.Bits(OtherFlags, 4);
    body.Presence(ProtectedNs);
    body.Flags(ClassInterface, ClassFinal, ClassSealed);
    if (ProtectedNs) body.Encoded(*ProtectedNs);
    Interfaces.MapBody(body);
    body.Encoded(Iinit);
    MapTraits(body);
}

void TSWFAS3InstanceItem::MapXml(XmlMap& xml) {
    xml.Required("Name", Name);
    xml.Required("SuperName", SuperName);
    xml.Required("Iinit", Iinit);
    xml.IfSet("ClassFinal", ClassFinal);
    xml.IfSet("ClassInterface", ClassInterface);
    xml.Optional("ProtectedNs", ProtectedNs);
    if (xml.Reading() && ProtectedNs == 0u) ProtectedNs.reset();
    xml.IfSet("ClassSealed", ClassSealed);
    xml.IfSet("OtherFlags", OtherFlags);
    xml.ChildIf("Interfaces", !Interfaces.empty(), [&](XmlMap& child) { Interfaces.MapXml(child); });
    MapTraits(xml);
}

void TSWFAS3ClassInfo::MapBody(BodyMap& body) {
    body.Encoded(Init);
    MapTraits(body);
}

void TSWFAS3ClassInfo::MapXml(XmlMap& xml) {
    xml.Required("Init", Init);
    MapTraits(xml);
}

void TSWFAS3MethodBodyInfo::MapBody(BodyMap& body) {
    body.Encoded(Method, MaxStack, LocalCount, InitScopeDepth, MaxScopeDepth);
    const uint32_t length = body.EncodedCount(Code.size());
    body.Reading() ? void(Code = body.Engine().Stream().ReadBytes(length)) : body.Engine().WriteBytes(Code);
    body.EncodedList(Exceptions,
                     [&](TSWFAS3Exception& e) { body.Encoded(e.From, e.To, e.Target, e.ExcType, e.VarName); });
    MapTraits(body);
}

void TSWFAS3MethodBodyInfo::MapXml(XmlMap& xml) {
    xml.Required("Method", Method);
    xml.Required("MaxStack", MaxStack);
    xml.Required("LocalCount", LocalCount);
    xml.Required("InitScopeDepth", InitScopeDepth);
    xml.Required("MaxScopeDepth", MaxScopeDepth);
    xml.ChildIf("Code", true, [&](XmlMap& child) {
        child.Converted(
            XmlMap::kContent, [&] { return BytesToHex(Code); },
            [&](std::string_view text) { Code = HexToBytes(text); });
    });
    xml.Items("Exception", Exceptions, XmlMap::Match::kThisName, [](XmlMap& child, TSWFAS3Exception& exception) {
        child.Required("From", exception.From);
        child.Required("To", exception.To);
        child.Required("Target", exception.Target);
        child.Required("ExcType", exception.ExcType);
        child.Required("VarName", exception.VarName);
    });
    MapTraits(xml);
}

}  // namespace reelpost::swf

#include "swf/tags/control_tags.h"

#include <ctime>

#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "swf/io/md5.h"

namespace reelpost::swf {

namespace {

/// The local time as days since 30 December 1899.
double DayCountOfNow() {
    const time_t now = std::time(nullptr);
    tm local;
    localtime_r(&now, &local);
    return 25569 + (now + local.tm_gmtoff) / 86400.0;
}

void ParseVersion(std::string_view text, TSWFProductInfo& info) {
    const size_t point = text.find('.');
    const auto major = TryStrToInt(text.substr(0, point));
    const auto minor = point == text.npos ? std::nullopt : TryStrToInt(text.substr(point + 1, 3));
    const bool valid = major && minor && std::in_range<uint8_t>(*major) && std::in_range<uint8_t>(*minor);
    info.MajorVersion = valid ? *major : 1;
    info.MinorVersion = valid ? *minor : 0;
}

void ParseBuildNumber(std::string_view text, TSWFProductInfo& info) {
    const auto parts = Split(text, '.');
    if (parts.size() != 4) throw ESWFError("'" + std::string(text) + "' is not a build number");
    const auto part = [&](int i) -> uint32_t { return Narrow<uint16_t>(StrToInt(parts[i])); };
    info.BuildLow = part(0) << 16 | part(1);
    info.BuildHigh = part(2) << 16 | part(3);
}

uint64_t ParseDate(const std::string& text) {
    const auto date = text.size() >= 17 ? TryStrToInt64("$" + text.substr(0, 8) + text.substr(9, 8)) : std::nullopt;
    return date ? *date : std::bit_cast<uint64_t>(DayCountOfNow());
}

std::string Dotted(uint32_t first, uint32_t second) { return std::to_string(first) + "." + std::to_string(second); }

void MapAsset(XmlMap& xml, TSWFExportAssets::Asset& asset) {
    xml.Required("ID", asset.Id);
    xml.Required("Name", asset.Name);
}

}  // namespace

void TSWFProtect::MapBody(BodyMap& body) {
    if (!body.Reading() && !Password.empty()) Hash = MD5Crypt(Password);
    if (body.Reading() ? body.Engine().AtEnd() : Hash.empty() && Reserved == 0) return;
    body.Value(Reserved);
    if (!body.Reading()) return body.String(Hash);
    Hash = AsText(body.Engine().Stream().ReadToEnd());
    Hash = Hash.substr(0, Hash.find('\0'));
}

void TSWFProtect::MapXml(XmlMap& xml) {
    if (!xml.Reading() && !Password.empty()) Hash = MD5Crypt(Password);
    if (xml.Has("Hash", !Hash.empty())) {
        xml.Converted(
            "Hash", [&] { return BytesToXmlText(PercentEncode(Hash)); },
            [&](std::string_view text) { Hash = PercentDecode(XmlTextToBytes(text)); });
    } else if (xml.Has("Password", false)) {
        xml.Required("Password", Password);
    }
    xml.IfSet("Reserved", Reserved);
}

void TSWFFrameLabel::MapBody(BodyMap& body) {
    body.String(Name);
    if (body.Reading() ? body.Engine().Remaining() == 1 : NamedAnchor) NamedAnchor = body.As<uint8_t>(1) != 0;
}

void TSWFFrameLabel::MapXml(XmlMap& xml) {
    xml.Required("Name", Name);
    xml.Defaulted("isAnchor", NamedAnchor);
}

void TSWFExportAssets::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto* tag = dynamic_cast<const TSWFExportAssets*>(&source);
    if (tag != nullptr && tag != this) Assets.insert(Assets.end(), tag->Assets.begin(), tag->Assets.end());
}

void TSWFExportAssets::AddAsset(const std::string& name, uint16_t id) {
    const auto known = std::ranges::find_if(Assets, [&](const Asset& asset) { return SameText(asset.Name, name); });
    known != Assets.end() ? void(known->Id = id) : Assets.push_back({id, name});
}

void TSWFExportAssets::MapBody(BodyMap& body) {
    body.Counted<uint16_t>(Assets, [&](Asset& asset) {
        body.Value(asset.Id);
        body.String(asset.Name);
    });
}

void TSWFExportAssets::MapXml(XmlMap& xml) {
    // Class names differ by case, and one class may serve several symbols: those are never merged.
    if (!xml.Reading() || TagCode == tagSymbolClass)
        return xml.Items("Object", Assets, XmlMap::Match::kAnyName, MapAsset);
    xml.ForEachChild([&](XmlMap& child) {
        Asset asset;
        MapAsset(child, asset);
        AddAsset(asset.Name, asset.Id);
    });
}

void TSWFExportAssets::VisitReferencedIds(const IdVisitor& visit) {
    for (Asset& asset : Assets) {
        // A symbol class for id 0 is that of the main timeline.
        if (asset.Id != 0 || TagCode != tagSymbolClass) visit(asset.Id);
    }
}

void TSWFImportAssets::Assign(const TBasedSWFObject& source) {
    TSWFExportAssets::Assign(source);
    if (const auto* tag = dynamic_cast<const TSWFImportAssets*>(&source)) URL = tag->URL;
}

void TSWFImportAssets::MapBody(BodyMap& body) {
    body.String(URL);
    if (TagCode == tagImportAssets2) body.Reserved(16, 0x0100);
    TSWFExportAssets::MapBody(body);
}

void TSWFImportAssets::MapXml(XmlMap& xml) {
    xml.Required("URL", URL);
    TSWFExportAssets::MapXml(xml);
}

void TSWFScriptLimits::MapXml(XmlMap& xml) {
    xml.Required("MaxRecursionDepth", MaxRecursionDepth);
    xml.Required("ScriptTimeoutSeconds", ScriptTimeoutSeconds);
}

void TSWFSetTabIndex::MapXml(XmlMap& xml) {
    xml.Required("Depth", Depth);
    xml.Required("TabIndex", TabIndex);
}

void TSWFFileAttributes::MapBody(BodyMap& body) {
    body.Reserved(1);
    body.Flags(UseDirectBlit, UseGPU, HasMetadata, ActionScript3);
    body.Reserved(2);
    body.Flags(UseNetwork);
    body.Reserved(24);
}

void TSWFFileAttributes::MapXml(XmlMap& xml) {
    xml.Required("HasMetadata", HasMetadata);
    xml.Required("UseNetwork", UseNetwork);
    if (xml.Has("ActionScript3", ActionScript3)) xml.Required("ActionScript3", ActionScript3);
    xml.IfSet("UseDirectBlit", UseDirectBlit);
    xml.IfSet("UseGPU", UseGPU);
}

void TSWFMetadata::MapXml(XmlMap& xml) {
    if (xml.Reading() && xml.Node().Children().empty()) return;
    xml.Child(xml.Reading() ? xml.Node().Children().front().Name() : "Value",
              [&](XmlMap& value) { value.CData(Metadata); });
}

void TSWFProductInfo::MapXml(XmlMap& xml) {
    xml.Required("ProductId", ProductId);
    xml.Required("Edition", Edition);
    std::string version = Dotted(MajorVersion, MinorVersion);
    std::string build = Dotted(BuildLow >> 16, BuildLow & 0xFFFF) + "." + Dotted(BuildHigh >> 16, BuildHigh & 0xFFFF);
    std::string date = IntToHex(CompileDate, 16).insert(8, ":");
    xml.Defaulted("Version", version);
    xml.Required("BuildNumber", build);
    xml.Defaulted("Date", date);
    if (!xml.Reading()) return;
    ParseVersion(version, *this);
    ParseBuildNumber(build, *this);
    CompileDate = ParseDate(date);
}

void TSWFDefineScalingGrid::MapBody(BodyMap& body) {
    body.Value(CharacterId);
    body.Rect(Splitter);
}

void TSWFDefineScalingGrid::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    xml.Rect(Splitter);
}

void TSWFDefineSceneAndFrameLabelData::MapBody(BodyMap& body) {
    for (auto* list : {&Scenes, &FrameLabels}) {
        body.EncodedList(*list, [&](NamedFrame& entry) {
            body.Encoded(entry.Frame);
            body.String(entry.Name);
        });
    }
}

void TSWFDefineSceneAndFrameLabelData::MapXml(XmlMap& xml) {
    const auto map_scene = [](XmlMap& child, NamedFrame& scene) {
        child.Required("Name", scene.Name);
        child.IfSet("Offset", scene.Frame);
    };
    const auto map_label = [](XmlMap& child, NamedFrame& label) {
        child.Required("FrameNum", label.Frame);
        child.Required("Label", label.Name);
    };
    if (xml.Reading())
        return xml.ForEachChild([&](XmlMap& child) {
            child.Node().Name() == "Scene" ? map_scene(child, Scenes.emplace_back())
                                           : map_label(child, FrameLabels.emplace_back());
        });
    xml.Items("Scene", Scenes, XmlMap::Match::kThisName, map_scene);
    xml.Items("Frame", FrameLabels, XmlMap::Match::kThisName, map_label);
}

void TSWFDefineBinaryData::MapBody(BodyMap& body) {
    body.Value(CharacterId);
    body.Reserved(32);
    MapData(body);
}

void TSWFDefineBinaryData::MapXml(XmlMap& xml) {
    xml.Required("ID", CharacterId);
    xml.Data(DataKind::kOther, *this);
}

}  // namespace reelpost::swf

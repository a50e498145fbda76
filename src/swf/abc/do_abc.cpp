#include "swf/abc/do_abc.h"

#include "platform/base/number_text.h"
#include "platform/base/text.h"

namespace reelpost::swf {

namespace {

/// Whether the element has a single child with text. The sections of a parsed block have none.
bool WrapsText(const XmlNode& node) {
    return node.Children().size() == 1 && !Trim(node.Children().front().Text()).empty();
}

}  // namespace

void TSWFDoABC::CopyFrom(const TBasedSWFObject& source) {
    Assign(source);
    Detach();
}

std::string TSWFDoABC::GetVersionText() const {
    const auto bytes_of = [](uint16_t word) { return std::to_string(word >> 8) + "." + std::to_string(word & 0xFF); };
    return bytes_of(VersionHigh) + "." + bytes_of(VersionLow);
}

void TSWFDoABC::SetVersionText(std::string_view text) {
    const auto parts = Split(text, '.');
    const auto part = [&](int i) { return StrToInt(parts[i]) & 0xFF; };
    const bool valid = parts.size() == 4 &&
                       std::ranges::all_of(parts, [](std::string_view p) { return TryStrToInt(p).has_value(); }) &&
                       part(3) == 0;
    VersionHigh = valid ? part(0) << 8 | part(1) : 0x2E00;
    VersionLow = valid ? part(2) << 8 : 0x1000;
}

void TSWFDoABC::MapBody(BodyMap& body) {
    LazyInitialize = body.As<uint32_t>(LazyInitialize) & 1;
    body.String(Name);
    VersionLow = body.As<uint8_t>(VersionLow >> 8) << 8;
    body.Value(VersionHigh);
    if (body.Reading() && !ParseFlag) return ReadRest(body.Engine().Stream());
    MapBlock(body);
}

void TSWFDoABC::MapBlock(BodyMap& body) {
    if (!body.Reading() && DataSize() > 0) return WriteData(body.Engine());
    ConstantPool.MapBody(body);
    body.EncodedList(Methods, RecordBody(body));
    body.EncodedList(Metadata, RecordBody(body));
    const uint32_t class_count = body.EncodedCount(Classes.size());
    body.Items(Instances, class_count, RecordBody(body));
    body.Items(Classes, class_count, RecordBody(body));
    body.EncodedList(Scripts, RecordBody(body));
    body.EncodedList(MethodBodies, RecordBody(body));
}

Bytes TSWFDoABC::BlockBytes() {
    return BytesWrittenBy([&](TBitsEngine& engine) {
        BodyMap body(engine, Direction::kWrite);
        MapBlock(body);
    });
}

void TSWFDoABC::MapXml(XmlMap& xml) {
    xml.Required("Name", Name);
    xml.Required("LazyInitializeFlag", LazyInitialize);
    xml.Converted(
        "Version", [&] { return GetVersionText(); }, [&](std::string_view text) { SetVersionText(text); });
    xml.Children(
        DataKind::kActions, [&](XmlMap& holder) { MapContent(holder); }, [&] { return BlockBytes(); },
        [&](Bytes bytes) { SetBytes(std::move(bytes)); });
}

void TSWFDoABC::MapContent(XmlMap& xml) {
    if (xml.Reading() && xml.Node().Children().empty()) return xml.Hex(*this);
    if (xml.Reading() && WrapsText(xml.Node())) return xml.ForEachChild([&](XmlMap& child) { child.Hex(*this); });
    if (!xml.Reading() && (DataSize() > 0 || xml.Settings().ActionsAsByteCode))
        return xml.Target().SetText(BytesToHex(BlockBytes()));

    const auto map_list = [&](std::string_view name, std::string_view item_name, auto& list) {
        xml.ChildIf(name, true,
                    [&](XmlMap& child) { child.Items(item_name, list, XmlMap::Match::kAnyName, kRecordXml); });
    };
    xml.ChildIf("ConstantPool", true, [&](XmlMap& child) { ConstantPool.MapXml(child); });
    map_list("Methods", "Method", Methods);
    map_list("Metadata", "MetadataInfo", Metadata);
    map_list("Instances", "Instance", Instances);
    map_list("Classes", "Class", Classes);
    map_list("Scripts", "Script", Scripts);
    map_list("MethodBodies", "MethodBody", MethodBodies);
}

}  // namespace reelpost::swf

#include "swf/tags/tag_table.h"

#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "swf/abc/do_abc.h"
#include "swf/io/model_allowance.h"
#include "swf/tags/bitmap_tags.h"
#include "swf/tags/button_tags.h"
#include "swf/tags/control_tags.h"
#include "swf/tags/define_morph_shape.h"
#include "swf/tags/define_shape.h"
#include "swf/tags/define_sprite.h"
#include "swf/tags/do_action.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/placement_tags.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/text_tags.h"
#include "swf/tags/video_tags.h"
#include "swf/xml/xml_map.h"

namespace reelpost::swf {

namespace {

constexpr int kLargestCode = 1023;

template <typename Tag>
std::unique_ptr<TSWFObject> Make() {
    return std::make_unique<Tag>();
}

struct TagKind {
    uint16_t code;
    std::string_view name;
    std::unique_ptr<TSWFObject> (*create)();
    /// What an object of the class takes; a code without a class gives a raw tag.
    size_t size = sizeof(TSWFByteCodeTag);
};

constexpr TagKind kTags[] = {
    {tagEnd, "End", Make<TSWFEnd>, sizeof(TSWFEnd)},
    {tagShowFrame, "ShowFrame", Make<TSWFShowFrame>, sizeof(TSWFShowFrame)},
    {tagDefineShape, "DefineShape", Make<TSWFDefineShape>, sizeof(TSWFDefineShape)},
    {tagPlaceObject, "PlaceObject", Make<TSWFPlaceObject>, sizeof(TSWFPlaceObject)},
    {tagRemoveObject, "RemoveObject", Make<TSWFRemoveObject>, sizeof(TSWFRemoveObject)},
    {tagDefineBits, "DefineBits", Make<TSWFDefineBits>, sizeof(TSWFDefineBits)},
    {tagDefineButton, "DefineButton", Make<TSWFDefineButton>, sizeof(TSWFDefineButton)},
    {tagJPEGTables, "JPEGTables", Make<TSWFJPEGTables>, sizeof(TSWFJPEGTables)},
    {tagSetBackgroundColor, "SetBackgroundColor", Make<TSWFSetBackgroundColor>, sizeof(TSWFSetBackgroundColor)},
    {tagDefineFont, "DefineFont", Make<TSWFDefineFont>, sizeof(TSWFDefineFont)},
    {tagDefineText, "DefineText", Make<TSWFDefineText>, sizeof(TSWFDefineText)},
    {tagDoAction, "DoAction", Make<TSWFDoAction>, sizeof(TSWFDoAction)},
    {tagDefineFontInfo, "DefineFontInfo", Make<TSWFDefineFontInfo>, sizeof(TSWFDefineFontInfo)},
    {tagDefineSound, "DefineSound", Make<TSWFDefineSound>, sizeof(TSWFDefineSound)},
    {tagStartSound, "StartSound", Make<TSWFStartSound>, sizeof(TSWFStartSound)},
    {tagDefineButtonSound, "DefineButtonSound", Make<TSWFDefineButtonSound>, sizeof(TSWFDefineButtonSound)},
    {tagSoundStreamHead, "SoundStreamHead", Make<TSWFSoundStreamHead>, sizeof(TSWFSoundStreamHead)},
    {tagSoundStreamBlock, "SoundStreamBlock", Make<TSWFSoundStreamBlock>, sizeof(TSWFSoundStreamBlock)},
    {tagDefineBitsLossless, "DefineBitsLossless", Make<TSWFDefineBitsLossless>, sizeof(TSWFDefineBitsLossless)},
    {tagDefineBitsJPEG2, "DefineBitsJPEG2", Make<TSWFDefineBitsJPEG2>, sizeof(TSWFDefineBitsJPEG2)},
    {tagDefineShape2, "DefineShape2", Make<TSWFDefineShape2>, sizeof(TSWFDefineShape2)},
    {tagDefineButtonCxform, "DefineButtonCxform", Make<TSWFDefineButtonCxform>, sizeof(TSWFDefineButtonCxform)},
    {tagProtect, "Protect", Make<TSWFProtect>, sizeof(TSWFProtect)},
    {tagPlaceObject2, "PlaceObject2", Make<TSWFPlaceObject2>, sizeof(TSWFPlaceObject2)},
    {tagRemoveObject2, "RemoveObject2", Make<TSWFRemoveObject2>, sizeof(TSWFRemoveObject2)},
    {tagDefineShape3, "DefineShape3", Make<TSWFDefineShape3>, sizeof(TSWFDefineShape3)},
    {tagDefineText2, "DefineText2", Make<TSWFDefineText2>, sizeof(TSWFDefineText2)},
    {tagDefineButton2, "DefineButton2", Make<TSWFDefineButton2>, sizeof(TSWFDefineButton2)},
    {tagDefineBitsJPEG3, "DefineBitsJPEG3", Make<TSWFDefineBitsJPEG3>, sizeof(TSWFDefineBitsJPEG3)},
    {tagDefineBitsLossless2, "DefineBitsLossless2", Make<TSWFDefineBitsLossless2>, sizeof(TSWFDefineBitsLossless2)},
    {tagDefineEditText, "DefineEditText", Make<TSWFDefineEditText>, sizeof(TSWFDefineEditText)},
    {tagDefineSprite, "DefineSprite", Make<TSWFDefineSprite>, sizeof(TSWFDefineSprite)},
    {tagNameCharacter, "NameCharacter", nullptr},
    {tagProductInfo, "ProductInfo", Make<TSWFProductInfo>, sizeof(TSWFProductInfo)},
    {tagFrameLabel, "FrameLabel", Make<TSWFFrameLabel>, sizeof(TSWFFrameLabel)},
    {tagSoundStreamHead2, "SoundStreamHead2", Make<TSWFSoundStreamHead2>, sizeof(TSWFSoundStreamHead2)},
    {tagDefineMorphShape, "DefineMorphShape", Make<TSWFDefineMorphShape>, sizeof(TSWFDefineMorphShape)},
    {tagDefineFont2, "DefineFont2", Make<TSWFDefineFont2>, sizeof(TSWFDefineFont2)},
    {tagExportAssets, "ExportAssets", Make<TSWFExportAssets>, sizeof(TSWFExportAssets)},
    {tagImportAssets, "ImportAssets", Make<TSWFImportAssets>, sizeof(TSWFImportAssets)},
    {tagEnableDebugger, "EnableDebugger", Make<TSWFEnableDebugger>, sizeof(TSWFEnableDebugger)},
    {tagDoInitAction, "DoInitAction", Make<TSWFDoInitAction>, sizeof(TSWFDoInitAction)},
    {tagDefineVideoStream, "DefineVideoStream", Make<TSWFDefineVideoStream>, sizeof(TSWFDefineVideoStream)},
    {tagVideoFrame, "VideoFrame", Make<TSWFVideoFrame>, sizeof(TSWFVideoFrame)},
    {tagDefineFontInfo2, "DefineFontInfo2", Make<TSWFDefineFontInfo2>, sizeof(TSWFDefineFontInfo2)},
    {tagEnableDebugger2, "EnableDebugger2", Make<TSWFEnableDebugger2>, sizeof(TSWFEnableDebugger2)},
    {tagScriptLimits, "ScriptLimits", Make<TSWFScriptLimits>, sizeof(TSWFScriptLimits)},
    {tagSetTabIndex, "SetTabIndex", Make<TSWFSetTabIndex>, sizeof(TSWFSetTabIndex)},
    {tagFileAttributes, "FileAttributes", Make<TSWFFileAttributes>, sizeof(TSWFFileAttributes)},
    {tagPlaceObject3, "PlaceObject3", Make<TSWFPlaceObject3>, sizeof(TSWFPlaceObject3)},
    {tagImportAssets2, "ImportAssets2", Make<TSWFImportAssets2>, sizeof(TSWFImportAssets2)},
    {tagDefineFontAlignZones, "DefineFontAlignZones", Make<TSWFDefineFontAlignZones>, sizeof(TSWFDefineFontAlignZones)},
    {tagCSMTextSettings, "CSMTextSettings", Make<TSWFCSMTextSettings>, sizeof(TSWFCSMTextSettings)},
    {tagDefineFont3, "DefineFont3", Make<TSWFDefineFont3>, sizeof(TSWFDefineFont3)},
    {tagSymbolClass, "SymbolClass", Make<TSWFSymbolClass>, sizeof(TSWFSymbolClass)},
    {tagMetadata, "Metadata", Make<TSWFMetadata>, sizeof(TSWFMetadata)},
    {tagDefineScalingGrid, "DefineScalingGrid", Make<TSWFDefineScalingGrid>, sizeof(TSWFDefineScalingGrid)},
    {tagDoABC, "DoABC", Make<TSWFDoABC>, sizeof(TSWFDoABC)},
    {tagDefineShape4, "DefineShape4", Make<TSWFDefineShape4>, sizeof(TSWFDefineShape4)},
    {tagDefineMorphShape2, "DefineMorphShape2", Make<TSWFDefineMorphShape2>, sizeof(TSWFDefineMorphShape2)},
    {tagDefineSceneAndFrameLabelData, "DefineSceneAndFrameLabelData", Make<TSWFDefineSceneAndFrameLabelData>,
     sizeof(TSWFDefineSceneAndFrameLabelData)},
    {tagDefineBinaryData, "DefineBinaryData", Make<TSWFDefineBinaryData>, sizeof(TSWFDefineBinaryData)},
    {tagDefineFontName, "DefineFontName", Make<TSWFDefineFontName>, sizeof(TSWFDefineFontName)},
    {tagStartSound2, "StartSound2", Make<TSWFStartSound2>, sizeof(TSWFStartSound2)},
    {TSWFByteCodeTag::kCode, "Error Tag", nullptr},
};

const TagKind* FindKind(uint16_t code) {
    const TagKind* kind = std::ranges::lower_bound(kTags, code, {}, &TagKind::code);
    return kind != std::end(kTags) && kind->code == code ? kind : nullptr;
}

bool HoldsOnlyData(const XmlNode& node) {
    return node.Name().starts_with("tag") && node.Children().empty() &&
           node.Attributes().size() == (node.Has("File") ? 1 : 0);
}

}  // namespace

std::string TagName(uint16_t code) {
    const TagKind* kind = FindKind(code);
    return kind != nullptr ? std::string(kind->name) : "Unknown " + std::to_string(code);
}

int TagIdByName(std::string_view name) {
    int code = name.starts_with("tag") ? TryStrToInt(name.substr(3)).value_or(-1) : -1;
    for (const TagKind& kind : kTags) {
        if (SameText(kind.name, name)) code = kind.code;
    }
    return code < 0 || code > kLargestCode || code == TSWFByteCodeTag::kCode ? -1 : code;
}

bool HasTagClass(uint16_t code) {
    const TagKind* kind = FindKind(code);
    return kind != nullptr && kind->create != nullptr;
}

int64_t TagObjectCost(uint16_t code) {
    const TagKind* kind = FindKind(code);
    // The allocator keeps a word of its own beside each object.
    return int64_t((kind != nullptr ? kind->size : sizeof(TSWFByteCodeTag)) + sizeof(void*));
}

std::unique_ptr<TSWFObject> CreateTagObject(uint16_t code) {
    return HasTagClass(code) ? FindKind(code)->create() : std::make_unique<TSWFByteCodeTag>(code, "Uniknow tag");
}

TagHeader ReadTagHeader(TBitsEngine& engine) {
    const uint16_t word = engine.ReadWord();
    const bool is_long = (word & 63) == 63;
    return {static_cast<uint16_t>(word >> 6), is_long ? engine.ReadDWord() : word & 63, is_long};
}

std::unique_ptr<TSWFObject> ReadTag(const TagHeader& header, TBitsEngine& engine, ReadContext& context) {
    auto tag = CreateTagObject(header.code);
    // Objects differ much in size from one kind of tag to another.
    ChargeModel(TagObjectCost(header.code));
    tag->BodyLength = header.length;
    // An empty body leaves a tag as it was made, except that empty tables must not gain markers.
    if (header.length == 0 && header.code != tagJPEGTables) return tag;
    tag->SetReadContext(context);
    // The bytes that objects are made of are charged before those are; the bytes that data shares with the body of
    // its movie are not charged at all, for they take no memory of their own. The tags of a sprite are charged each.
    const bool data = dynamic_cast<const TSWFDataObject*>(tag.get()) != nullptr;
    const bool charged_first = !data && header.code != tagDefineSprite;
    const int64_t shared_before = SharedBody::BytesShared();
    if (charged_first) ChargeModel(header.length);
    tag->ReadFromStream(engine);
    const int64_t shared = SharedBody::BytesShared() - shared_before;
    if (data || charged_first) ChargeModel((data ? header.length : 0) - shared);
    if (header.code == tagSoundStreamHead || header.code == tagSoundStreamHead2) {
        context.StreamSoundFormat = static_cast<TSWFSoundStreamHead&>(*tag).SoundCompression;
    }
    return tag;
}

std::unique_ptr<TSWFObject> ReadTagFromXML(const XmlNode& node, TXMLReadWriteSettings& settings,
                                           const ReadContext& context,
                                           const std::function<void(TSWFObject& tag)>& prepare) {
    const int code = TagIdByName(node.Name());
    if (code < 0) return nullptr;
    auto tag = HoldsOnlyData(node) ? std::make_unique<TSWFByteCodeTag>(code) : CreateTagObject(code);
    ChargeModel(TagObjectCost(uint16_t(code)));
    tag->SetReadContext(context);
    if (prepare) prepare(*tag);
    tag->ReadFromXML(node, settings);
    return tag;
}

void WriteTagToXML(TSWFObject& tag, XmlNode& parent, TXMLReadWriteSettings& settings) {
    const bool is_raw = tag.TagCode == TSWFByteCodeTag::kCode;
    AddChargedChild(parent, is_raw ? "tag" + std::to_string(tag.StoredCode()) : TagName(tag.TagCode),
                    [&](XmlNode& element) { tag.WriteToXML(element, settings); });
}

}  // namespace reelpost::swf

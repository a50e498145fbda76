#pragma once

#include "swf/tag.h"
#include "swf/tags/tag_codes.h"

namespace reelpost::swf {

std::string TagName(uint16_t code);
/// A tag's name in any case, or "tag" and its code; -1 for anything else.
int TagIdByName(std::string_view name);

bool HasTagClass(uint16_t code);
/// A code without a class gives a raw tag.
std::unique_ptr<TSWFObject> CreateTagObject(uint16_t code);
/// The memory that the object `CreateTagObject` makes for `code` takes, before it reads anything.
int64_t TagObjectCost(uint16_t code);

struct TagHeader {
    uint16_t code;
    int64_t length;
    bool is_long;
};

// The steps that a movie and a sprite share.

TagHeader ReadTagHeader(TBitsEngine& engine);
/// Reads the body that follows `header`, and keeps `context` up to date for the next tag.
std::unique_ptr<TSWFObject> ReadTag(const TagHeader& header, TBitsEngine& engine, ReadContext& context);
/// None for an element that names no tag. `prepare` sees the new tag before it reads the element.
std::unique_ptr<TSWFObject> ReadTagFromXML(const XmlNode& node, TXMLReadWriteSettings& settings,
                                           const ReadContext& context,
                                           const std::function<void(TSWFObject& tag)>& prepare = {});
void WriteTagToXML(TSWFObject& tag, XmlNode& parent, TXMLReadWriteSettings& settings);

}  // namespace reelpost::swf

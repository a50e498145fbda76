#pragma once

#include "platform/base/xml_document.h"
#include "swf/io/stream_reader.h"
#include "swf/tags/tag_table.h"

namespace reelpost::swf {

/// Hexadecimal text without its blanks.
inline std::string Hex(std::string_view spaced) { return BytesToHex(HexToBytes(spaced)); }

inline std::string BodyOf(TSWFObject& tag) {
    return BytesToHex(BytesWrittenBy([&](TBitsEngine& engine) { tag.WriteTagBody(engine); }));
}

template <typename Tag = TSWFObject>
std::unique_ptr<Tag> Parse(uint16_t code, std::string_view hex,
                           ReadContext context = {.Version = 9, .ParseContent = true}) {
    TMemoryStream body(HexToBytes(hex));
    TBitsEngine engine(body);
    return std::unique_ptr<Tag>(static_cast<Tag*>(ReadTag({code, body.Size(), false}, engine, context).release()));
}

inline std::unique_ptr<TSWFObject> FromXml(std::string_view xml, TXMLReadWriteSettings settings = {}) {
    return ReadTagFromXML(ParseXml(xml), settings, {.Version = 9});
}

inline std::string ToXml(TSWFObject& tag, TXMLReadWriteSettings settings = {.ExternalKinds = {}}) {
    XmlNode parent("parent");
    WriteTagToXML(tag, parent, settings);
    return FormatXml(parent.Children().front(), {.declaration = false, .indent = false});
}

/// Loads a movie of version 9 with that body, and scans it.
inline void Load(TSWFStreamReader& movie, std::string_view hex, bool create_objects = true) {
    TMemoryStream file(HexToBytes("46575309 00000000 00 0018 0300" + std::string(hex)));
    movie.LoadFromStream(file);
    movie.ScanTags(create_objects, true);
}

}  // namespace reelpost::swf

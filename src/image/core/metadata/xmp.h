#pragma once

#include <optional>

#include "platform/base/bytes.h"

namespace reelpost::image {

/// What the body of an XMP APP1 segment starts with, its zero byte included. The packet's text follows.
constexpr std::string_view XMPNamespaceHeader{"http://ns.adobe.com/xap/1.0/\0", 29};

/// The packet inside the body of an APP1 segment, if that is an XMP one.
std::optional<ByteSpan> FindXMPPacket(ByteSpan body);
inline bool IsXMPBlock(ByteSpan body) { return FindXMPPacket(body).has_value(); }

/// False, with `packet` unchanged, for the body of any other segment.
bool ReadXMPFromAPP1(ByteSpan body, std::string& packet);

Bytes BuildXMPAPP1(std::string_view packet);

}  // namespace reelpost::image

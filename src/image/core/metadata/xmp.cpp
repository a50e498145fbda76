#include "image/core/metadata/xmp.h"

#include "platform/base/byte_writer.h"

namespace reelpost::image {

std::optional<ByteSpan> FindXMPPacket(ByteSpan body) {
    constexpr std::string_view kAnyVersion = XMPNamespaceHeader.substr(0, 24);
    const std::string_view text = AsText(body);
    if (text.size() <= XMPNamespaceHeader.size() || !text.starts_with(kAnyVersion)) return {};
    const size_t end_of_header = text.find('\0');
    if (end_of_header == std::string_view::npos) return {};
    return body.subspan(end_of_header + 1);
}

bool ReadXMPFromAPP1(ByteSpan body, std::string& packet) {
    const std::optional<ByteSpan> found = FindXMPPacket(body);
    if (found) packet = AsText(*found);
    return found.has_value();
}

Bytes BuildXMPAPP1(std::string_view packet) {
    ByteWriter out;
    out.WriteText(XMPNamespaceHeader);
    out.WriteText(packet);
    return out.Take();
}

}  // namespace reelpost::image

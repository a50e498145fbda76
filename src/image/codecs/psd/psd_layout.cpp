#include "image/codecs/psd/psd_layout.h"

#include "image/codecs/psd/psd.h"
#include "platform/base/byte_reader.h"
#include "platform/base/byte_writer.h"

namespace reelpost::image::psd {

namespace {

constexpr std::string_view kSignature = "8BPS";
constexpr uint16_t kLargeDocumentVersion = 2;
/// Of the large document format, and of 32-bit channels.
constexpr int kMostLargeDocumentChannels = 56, kFloatDepth = 32;
constexpr size_t kReservedBytes = 6;

}  // namespace

Layout LayoutOf(int mode, int depth) {
    if (mode == kBitmapMode) return depth == 1 ? Layout{ra1g, 1, false} : Layout{};
    if (depth != 8 && depth != 16) return {};
    const bool wide = depth == 16;
    switch (mode) {
        case kGreyMode:
        case kDuotoneMode: return {wide ? ra16g : ra8g, 1, true};
        case kIndexedMode: return wide ? Layout{} : Layout{ra8p, 1, false};
        case kRGBMode: return {wide ? raRGB48 : ra24RGB, 3, true};
        case kCMYKMode: return {raCMYK, 4, true};
        case kLabMode: return {raCIELab, 3, true};
        default: return {};
    }
}

std::optional<Header> ReadHeader(TStream& stream) {
    uint8_t bytes[kHeaderSize];
    if (stream.Read(bytes, kHeaderSize) != kHeaderSize) return std::nullopt;
    ByteReader in({bytes, kHeaderSize}, std::endian::big);
    if (in.ReadText(4) != kSignature) return std::nullopt;
    Header header;
    header.version = in.Read<uint16_t>();
    in.Skip(kReservedBytes);
    header.channels = in.Read<uint16_t>();
    header.height = int(std::min<uint32_t>(in.Read<uint32_t>(), INT32_MAX));
    header.width = int(std::min<uint32_t>(in.Read<uint32_t>(), INT32_MAX));
    header.depth = in.Read<uint16_t>();
    header.mode = in.Read<uint16_t>();
    const bool large = header.version == kLargeDocumentVersion;
    if ((header.version != kVersion && !large) || header.channels == 0 ||
        header.channels > (large ? kMostLargeDocumentChannels : kMostChannels) || header.depth == 0 ||
        (header.depth > 16 && header.depth != kFloatDepth) || header.mode >= 10)
        return std::nullopt;
    return header;
}

std::optional<std::string> UnreadPart(const Header& header) {
    if (header.version == kLargeDocumentVersion) return "Photoshop large document (version 2)";
    if (header.depth == kFloatDepth) return "Photoshop document of 32 bits per channel";
    return std::nullopt;
}

Bytes HeaderBytes(const Header& header) {
    ByteWriter out(std::endian::big);
    out.WriteText(kSignature);
    out.Write<uint16_t>(header.version);
    out.WriteZeros(kReservedBytes);
    out.Write<uint16_t>(header.channels);
    out.Write<uint32_t>(header.height);
    out.Write<uint32_t>(header.width);
    out.Write<uint16_t>(header.depth);
    out.Write<uint16_t>(header.mode);
    return out.Take();
}

}  // namespace reelpost::image::psd

namespace reelpost::image {

bool IsPSDStream(TStream& stream) {
    const PositionRestorer restore(stream);
    return psd::ReadHeader(stream).has_value();
}

}  // namespace reelpost::image
